/*
 * Sends requests to the shop's server with the stored bearer token and turns what comes back into
 * a JSON object or an ApiError. withToken() tags each request with the tenant and user of its
 * token, and sameShop() later compares those tags with the shop and token of that moment, so data
 * loaded for one shop isn't delivered after a switch to another. The JSON road, request(), adds
 * this check, the session end and the reach flag; send() and download() add just the token. The
 * bound shop, the reach flag and the test server are shared by all clients in the process.
 */
#include "core/network/api_client.h"

#include "core/config/app_config.h"
#include "core/json/json_parse.h"
#include "core/network/default_server_for_testing.h"
#include "core/network/server_reach.h"

#include <QUrl>

namespace corvela {

const QString ApiClient::kOfflineMessage = QStringLiteral("No connection. Will sync when online.");
const QString ApiClient::kShopChangedMessage = QStringLiteral("Shop changed while loading data.");

// Held by shared_ptr and copied into each running coroutine, so the HTTP client and token store
// outlive an ApiClient destroyed in the middle of a request.
struct ApiClient::Impl {
    HttpClient http;
    AuthTokenStore tokens;
};

namespace {

const QString kAuthPrefix = QStringLiteral("/api/v1/auth/");

// Empty until setBoundShop() is called. Calling an empty std::function throws, so test it first,
// as sameShop() does.
ApiClient::BoundShop &boundShop() {
    static ApiClient::BoundShop provider;
    return provider;
}

bool &outOfReach() {
    static bool value = false;
    return value;
}

std::optional<HttpOptions> &testServer() {
    static std::optional<HttpOptions> options;
    return options;
}

Json decodeBody(const QByteArray &body) {
    // An empty body is JSON null, which request() then wraps as the "data" of an object.
    if (body.isEmpty()) return Json(nullptr);
    std::optional<Json> parsed = json::parseBounded(body);
    // Text that is not JSON (or too deep to read safely) comes back as text, which a
    // service then refuses as a format error; invalid UTF-8 is replaced so the value can
    // always be written out again.
    if (!parsed) return Json(QString::fromUtf8(body).toStdString());
    return std::move(*parsed);
}

QString queryText(const Json &value) {
    // Text is taken out as it is; dumping the JSON value would put quotes into the query.
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return json::anyToText(value);
}

// Adds the bearer token while one is usable and notes whose token the request carried.
QCoro::Task<HttpRequest> withToken(std::shared_ptr<ApiClient::Impl> impl, HttpRequest request) {
    // Read anew for each request, so a token stored since the last one is picked up.
    const std::optional<QString> token = co_await impl->tokens.readUsableAccessToken();
    request.tags.tenant = AuthTokenStore::tokenTenant(token);
    request.tags.user = AuthTokenStore::tokenUser(token);
    // An empty token sends no header at all rather than a bare "Bearer ".
    if (token && !token->isEmpty())
        request.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()});
    co_return request;
}

// The parameters are taken by value because a coroutine may run on after its caller's arguments
// are gone; a reference to impl could dangle at the first suspension.
QCoro::Task<HttpResponse> sendWithToken(std::shared_ptr<ApiClient::Impl> impl, HttpRequest request) {
    HttpRequest prepared = co_await withToken(impl, std::move(request));
    co_return co_await impl->http.send(std::move(prepared));
}

QCoro::Task<HttpResponse> downloadWithToken(std::shared_ptr<ApiClient::Impl> impl, HttpRequest request,
                                            QIODevice *sink, DownloadProgress progress) {
    HttpRequest prepared = co_await withToken(impl, std::move(request));
    co_return co_await impl->http.download(std::move(prepared), sink, std::move(progress));
}

// Whether the answer still belongs to the shop and user that are bound now.
QCoro::Task<bool> sameShop(std::shared_ptr<ApiClient::Impl> impl, RequestTags tags) {
    // Without a provider, or with no shop bound, this comparison is skipped and the token
    // comparison below decides.
    const std::optional<QString> owner = boundShop() ? boundShop()() : std::nullopt;
    if (tags.tenant && owner && *tags.tenant != *owner) co_return false;
    const std::optional<QString> token = co_await impl->tokens.readAccessToken();
    // Optionals are compared whole: if the present token yields no tenant, a tagged request counts
    // as another shop's.
    if (tags.tenant && tags.tenant != AuthTokenStore::tokenTenant(token)) co_return false;
    // A request that carried no user has nothing left to compare, so its answer is accepted.
    if (!tags.user) co_return true;
    co_return tags.user == AuthTokenStore::tokenUser(token);
}

QCoro::Task<Json> request(std::shared_ptr<ApiClient::Impl> impl, QString method, QString path,
                          RequestOptions options) {
    HttpRequest http;
    http.method = method;
    http.path = path;
    if (options.query && options.query->is_object())
        for (const auto &[name, value] : options.query->items())
            http.query.append({QString::fromStdString(name), queryText(value)});
    if (options.body) http.body = QByteArray::fromStdString(options.body->dump());
    if (options.idempotencyKey)
        http.headers.append({QByteArrayLiteral("Idempotency-Key"), options.idempotencyKey->toUtf8()});

    // Paths under this prefix skip the shop check and never end the session, so a 401 to a sign-in
    // attempt just comes back as an error.
    const bool authPath = path.startsWith(kAuthPrefix);
    // co_await is not allowed inside a catch block, so the failure is copied out and handled after
    // it.
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await sendWithToken(impl, std::move(http));
    } catch (const HttpFailure &f) {
        failure.emplace(f);
    }

    if (failure) {
        if (!authPath && !co_await sameShop(impl, failure->tags()))
            throw ApiError(ApiError::kShopChanged, ApiClient::kShopChangedMessage);
        // Only a refused token ends the session: a request sent without one (while signed
        // out, say) may be answered after the next sign-in, which it must not end.
        const bool carriedToken = failure->tags().tenant || failure->tags().user;
        // The awaited check stands last, so the token is read again just for a 401 to a request
        // that carried one.
        if (!authPath && carriedToken && failure->response() && failure->response()->status == 401 &&
            co_await sameShop(impl, failure->tags()))
            co_await impl->tokens.invalidateSession();
        ApiError error = ApiClient::mapError(*failure);
        // Set before the throw, and cleared by a failure of another kind, such as an error status
        // from a server that did answer.
        outOfReach() = error.code() == ApiError::kOffline;
        throw error;
    }
    // Cleared before the shop check: even an answer for a former shop shows that the server was
    // reached.
    outOfReach() = false;

    if (!authPath && !co_await sameShop(impl, response->tags))
        throw ApiError(ApiError::kShopChanged, ApiClient::kShopChangedMessage);
    Json decoded = decodeBody(response->body);
    // An object passes through untouched. A body of [1,2] with status 200 becomes {"data": [1,2],
    // "status": 200}.
    if (decoded.is_object()) co_return decoded;
    Json wrapped = Json::object();
    wrapped["data"] = std::move(decoded);
    wrapped["status"] = response->status > 0 ? response->status : 200;
    co_return wrapped;
}

} // namespace

bool serverOutOfReach() { return outOfReach(); }
void forgetServerReachForTesting() { outOfReach() = false; }

// Options are read when a client is constructed, so this affects clients made by the default
// constructor afterwards, not existing ones.
void setDefaultServerForTesting(std::optional<HttpOptions> options) { testServer() = std::move(options); }

HttpOptions ApiClient::defaultOptions() {
    if (testServer()) return *testServer();
    HttpOptions options;
    options.baseUrl = QUrl(AppConfig::serverBaseUrl());
    options.extraCaCertPath = AppConfig::extraCaCertPath();
    return options;
}

ApiClient::ApiClient() : ApiClient(defaultOptions()) {}

void ApiClient::setBoundShop(BoundShop provider) { boundShop() = std::move(provider); }

ApiClient::ApiClient(HttpOptions options, AuthTokenStore tokens)
    : impl_(std::make_shared<Impl>(Impl{HttpClient(std::move(options)), std::move(tokens)})) {}

// Not a coroutine itself: it hands a copy of impl_ to one, so the returned task doesn't depend on
// this object staying alive.
QCoro::Task<Json> ApiClient::requestJson(QString method, QString path, RequestOptions options) {
    return request(impl_, std::move(method), std::move(path), std::move(options));
}

QCoro::Task<bool> ApiClient::hasOnlineSession() { return impl_->tokens.isLoggedIn(); }

// Leaves out the shop check, the decoding and the session end; a caller who needs them has to use
// requestJson().
QCoro::Task<HttpResponse> ApiClient::send(HttpRequest request) {
    return sendWithToken(impl_, std::move(request));
}

QCoro::Task<HttpResponse> ApiClient::download(HttpRequest request, QIODevice *sink, DownloadProgress progress) {
    return downloadWithToken(impl_, std::move(request), sink, std::move(progress));
}

void ApiClient::cancelAll() { impl_->http.cancelAll(); }
bool ApiClient::sentUnanswered() const { return impl_->http.sentUnanswered(); }
QCoro::Task<void> ApiClient::bodiesTaken() const { return impl_->http.bodiesTaken(); }

ApiError ApiClient::mapError(const HttpFailure &failure) {
    using Kind = HttpFailure::Kind;
    const Kind kind = failure.kind();
    const std::optional<HttpResponse> &answer = failure.response();
    // These kinds count as offline even if part of an answer is present; an unknown failure does
    // so just when it has none.
    if (kind == Kind::connectTimeout || kind == Kind::receiveTimeout || kind == Kind::connectionError ||
        (kind == Kind::unknown && !answer))
        return ApiError(ApiError::kOffline, kOfflineMessage);

    const bool hasStatus = answer && answer->status > 0;
    // 400 fills in when no status arrived, and hasStatus stays false so that it can be told from a
    // real 400.
    const int code = hasStatus ? answer->status : 400;
    const QString ownText = failure.message().isEmpty() ? QStringLiteral("Request failed") : failure.message();
    const Json body = answer ? decodeBody(answer->body) : Json(nullptr);
    if (!body.is_object()) return ApiError(code, ownText, {}, hasStatus);

    const auto message = body.find("message");
    // A JSON null message counts as missing.
    const bool hasMessage = message != body.end() && !message->is_null();
    const auto data = body.find("data");
    // An object under "data" is read as field errors, one per member. Without a message the text
    // is then "Invalid request", not the failure's own; a "data" of another type is passed over.
    if (data != body.end() && data->is_object()) {
        FieldErrors fields;
        for (const auto &[name, value] : data->items())
            fields.emplace_back(QString::fromStdString(name), json::anyToText(value));
        return ApiError(code, hasMessage ? json::anyToText(*message) : QStringLiteral("Invalid request"),
                        std::move(fields), hasStatus);
    }
    return ApiError(code, hasMessage ? json::anyToText(*message) : ownText, {}, hasStatus);
}

} // namespace corvela
