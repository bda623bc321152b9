#pragma once

#include "core/json/json_read.h"
#include "core/network/api_error.h"
#include "core/network/auth_token_store.h"
#include "core/network/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

struct RequestOptions {
    std::optional<Json> body;
    // Sent as "Idempotency-Key" when given.
    std::optional<QString> idempotencyKey;
    // An object of parameter names to text or numbers; values go as their decimal text.
    std::optional<Json> query;
};

// The one road to the shop's server: base address, bearer token, idempotency keys, the
// answer envelope, the check that an answer still belongs to the bound shop and user,
// the end of the session on a refused token, and every failure as ApiError.
class ApiClient {
public:
    static const QString kOfflineMessage;
    static const QString kShopChangedMessage;

    // The build's server address and extra CA certificate, 30 s time-outs.
    ApiClient();
    explicit ApiClient(HttpOptions options, AuthTokenStore tokens = {});

    static HttpOptions defaultOptions();

    // The decoded answer as an object; a non-object answer comes as {data, status}.
    // Throws ApiError for server and network failures; other errors pass unchanged.
    QCoro::Task<Json> requestJson(QString method, QString path, RequestOptions options = {});

    QCoro::Task<bool> hasOnlineSession();

    // The configured HTTP client behind the token step, for raw downloads. Throws
    // HttpFailure; mapError turns it into an ApiError.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // send() with the body of a 2xx answer written to `sink` as it arrives, for files too
    // large to hold; the answer's body stays empty. `sink` must outlive the task.
    QCoro::Task<HttpResponse> download(HttpRequest request, QIODevice *sink, DownloadProgress progress = {});

    // Cancels every request of this client that is still running.
    void cancelAll();
    // Whether a request still running has reached the network whole.
    bool sentUnanswered() const;
    // See HttpClient::bodiesTaken.
    QCoro::Task<void> bodiesTaken() const;

    static ApiError mapError(const HttpFailure &failure);

    // The shop bound locally (none when no shop is), which the shop check compares with
    // the tenant a request was sent for. Installed where the application starts; without
    // one no shop counts as bound.
    using BoundShop = std::function<std::optional<QString>()>;
    static void setBoundShop(BoundShop boundShop);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace corvela
