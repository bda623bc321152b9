/*
 * Checks the shape of parsed server answers, gives paging code its stop rules, and builds request
 * options. The readers go from the outside in: the answer's data object first, then the list and
 * page fields inside it. Those that return references point into the caller's JSON, which must
 * outlive them.
 */
#include "core/network/api_payload.h"

#include "core/network/api_path.h"

namespace corvela::api {

namespace {

// Lives as long as the process because pageContent returns it by reference.
const Json kEmptyList = Json::array();

} // namespace

const Json &dataObject(const Json &answer) {
    const auto it = answer.find("data");
    if (it == answer.end() || !it->is_object())
        throw FormatError(QStringLiteral("The server's answer holds no data object."));
    return *it;
}

const Json &pageContent(const Json &data) {
    const auto it = data.find("content");
    if (it == data.end() || it->is_null()) return kEmptyList;
    if (!it->is_array()) throw FormatError(QStringLiteral("The server's list answer holds no content list."));
    return *it;
}

bool isLastPage(const Json &data) {
    const auto it = data.find("last");
    return it != data.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::int64_t> totalPages(const Json &data) { return json::readOptInt(data, "totalPages"); }

bool endOfPages(const Json &data, std::int64_t pagesFetched) {
    // With totalPages 3 and no "last", two fetched pages go on and three stop. When "last" is
    // true, totalPages is not read at all.
    return isLastPage(data) || pagesFetched >= totalPages(data).value_or(1);
}

void PageGuard::beforePage(std::int64_t page) const {
    if (page >= kMaxPages)
        throw FormatError(QStringLiteral("The server's list did not end within %1 pages.").arg(kMaxPages));
}

bool PageGuard::repeats(const Json &content) {
    // The first page has nothing to match. Two empty pages in a row do count as a repeat, and each
    // loop needs its own guard.
    if (previous_ && *previous_ == content) return true;
    previous_ = content;
    return false;
}

RequestOptions writeOptions(std::optional<Json> body, std::optional<QString> idempotencyKey) {
    RequestOptions options;
    options.body = std::move(body);
    options.idempotencyKey = std::move(idempotencyKey);
    return options;
}

RequestOptions queryOptions(Json query) {
    RequestOptions options;
    options.query = std::move(query);
    return options;
}

QCoro::Task<void> deleteById(ApiClient api, QString basePath, QString id, std::optional<QString> idempotencyKey) {
    // A refused id throws here, before any request is made.
    const QString path = basePath + QLatin1Char('/') + pathId(id);
    RequestOptions options = writeOptions(std::nullopt, std::move(idempotencyKey));
    co_await api.requestJson(QStringLiteral("DELETE"), path, std::move(options));
}

} // namespace corvela::api
