#pragma once

// Readers of the server's answer envelope shared by the remote services. A payload of
// the wrong shape is a FormatError, never an ApiError.

#include "core/json/json_read.h"
#include "core/network/api_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace corvela::api {

// answer["data"], which must be an object.
const Json &dataObject(const Json &answer);

// data["content"] of a list answer: an empty list when missing or null.
const Json &pageContent(const Json &data);

// Whether data["last"] is true.
bool isLastPage(const Json &data);

// data["totalPages"], truncated; none when missing or null. TypeError when not a number.
std::optional<std::int64_t> totalPages(const Json &data);

// The common stop rule of a page loop: "last" is true, or the pages fetched so far have
// reached "totalPages" (taken as 1 when absent).
bool endOfPages(const Json &data, std::int64_t pagesFetched);

// Keeps a page loop finite whatever the server says of its last page: a loop stops with a
// FormatError before it asks for more than kMaxPages pages, and ends without the page
// when a page repeats the one before it (a server that ignores the page number).
class PageGuard {
public:
    static constexpr std::int64_t kMaxPages = 500;

    // Call before asking for the page numbered `page` (from 0).
    void beforePage(std::int64_t page) const;
    // Whether this page's content equals the previous page's; remembers it otherwise.
    bool repeats(const Json &content);

private:
    std::optional<Json> previous_;
};

// The options of a write: its body (none for a delete) and its idempotency key.
RequestOptions writeOptions(std::optional<Json> body, std::optional<QString> idempotencyKey);
RequestOptions queryOptions(Json query);

// DELETE <basePath>/<id> with its idempotency key; the id is encoded for the path.
QCoro::Task<void> deleteById(ApiClient api, QString basePath, QString id, std::optional<QString> idempotencyKey);

} // namespace corvela::api
