/*
 * Keeps one current STOMP client and turns the frames it receives into callbacks. Each connect()
 * replaces the client, and the handlers compare the client that called them with the current one,
 * so a replaced client can no longer deliver anything. A readable body goes to the notice
 * callback; an unreadable one, like every fresh connection, asks for a catch-up instead.
 */
#include "features/notifications/data/stomp_notification_live.h"

#include "core/config/app_config.h"
#include "core/json/json_read.h"
#include "core/network/tls_trust.h"
#include "core/stomp/stomp_client.h"

#include <QObject>

#include <exception>

namespace corvela {

namespace {

// A notice nests two levels; the parser recurses, so refuse deep text before parsing it.
constexpr int kMaxNesting = 32;

// Brackets inside strings do not count, and a backslash hides the quote after it, so [{"a":"]"}]
// reaches depth 2. Balance is not checked here; that is left to the parser.
bool nestingWithin(const QByteArray &text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<ShopNotice> readNotice(const QByteArray &body) {
    if (!nestingWithin(body, kMaxNesting)) return std::nullopt;
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value
    // and is caught by the next test.
    const Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    try {
        return ShopNotice::fromJson(parsed);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Before every attempt: a token that is no longer the stored, usable one ends the client.
QCoro::Task<void> checkToken(AuthTokenStore tokens, QString token, QPointer<StompClient> client) {
    const std::optional<QString> usable = co_await tokens.readUsableAccessToken();
    // With no usable token the optional is empty, which also differs from the token and ends the
    // client. The pointer is tested because the client may have been deleted during the wait.
    if (usable != token && client) client->deactivate();
}

QByteArray bearer(const QString &token) { return QByteArrayLiteral("Bearer ") + token.toUtf8(); }

} // namespace

const QString StompNotificationLive::kPath = QStringLiteral("/ws/notifications");
const QByteArray StompNotificationLive::kDestination = QByteArrayLiteral("/user/queue/notifications");

StompLiveOptions StompLiveOptions::defaults() {
    StompLiveOptions options;
    options.baseUrl = QUrl(AppConfig::serverBaseUrl());
    options.extraCaCertPath = AppConfig::extraCaCertPath();
    return options;
}

StompNotificationLive::StompNotificationLive(AuthTokenStore tokens, Options options)
    : tokens_(std::move(tokens)), options_(std::move(options)), clients_(std::make_unique<QObject>()) {}

StompNotificationLive::~StompNotificationLive() = default;

// Any path, query or user info of the base is dropped. A port such as 8443 is carried over, and a
// base without one gives -1, which leaves the port unset.
QUrl StompNotificationLive::endpointFor(const QUrl &baseUrl) {
    QUrl url;
    url.setScheme(baseUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? QStringLiteral("wss")
                                                                                            : QStringLiteral("ws"));
    url.setHost(baseUrl.host());
    url.setPort(baseUrl.port());
    url.setPath(kPath);
    return url;
}

void StompNotificationLive::connect(QString token, OnNotice onNotice, OnCatchUp onCatchUp) {
    close();
    // Each client gets its own set, shared by its connect and message handlers.
    auto callbacks = std::make_shared<Callbacks>(Callbacks{std::move(onNotice), std::move(onCatchUp)});

    StompClientConfig config;
    config.url = endpointFor(options_.baseUrl);
    config.handshakeHeaders = {{QByteArrayLiteral("Authorization"), bearer(token)}};
    config.connectHeaders = {{QByteArrayLiteral("Authorization"), bearer(token)}};
    config.reconnectDelay = options_.reconnectDelay;
    config.heartbeatOutgoing = options_.heartbeat;
    // In STOMP's heartbeat negotiation a zero means that none are wanted from the other side.
    config.heartbeatIncoming = std::chrono::milliseconds(0);
    config.connectionTimeout = options_.connectionTimeout;
    config.tls = trustedTlsConfiguration(options_.extraCaCertPath, config.url.host());
    config.maxFrameSize = options_.maxFrameSize;
    // Works on copies of the token store and the token, so the check stays tied to the token this
    // client was made for.
    config.beforeConnect = [tokens = tokens_, token](QPointer<StompClient> client) {
        return checkToken(tokens, token, std::move(client));
    };
    config.onConnect = [this, callbacks](StompClient &client, const StompFrame &) { connected(client, callbacks); };

    auto *client = new StompClient(std::move(config), clients_.get());
    // A deactivated client lives on under its parent until it reports finished, and deleting it
    // later avoids destroying it inside its own signal.
    QObject::connect(client, &StompClient::finished, client, &QObject::deleteLater);
    // Set before activation, because connected() shuts down a client that is not the current one.
    current_ = client;
    client->activate();
}

StompClient *StompNotificationLive::client() const { return current_; }

void StompNotificationLive::close() {
    // The member is cleared before deactivating, so whatever the client still delivers while it
    // winds down fails the comparison in message().
    StompClient *client = current_;
    current_ = nullptr;
    if (client) client->deactivate();
}

void StompNotificationLive::connected(StompClient &client, const std::shared_ptr<Callbacks> &callbacks) {
    if (&client != current_) {
        client.deactivate();
        return;
    }
    StompClient *raw = &client;
    // Subscribing comes before the catch-up, so notices that arrive during that fetch have a live
    // path as well.
    client.subscribe(kDestination, [this, raw, callbacks](const StompFrame &frame) { message(raw, callbacks, frame.body); });
    // Whatever came while disconnected is fetched by the centre.
    const OnCatchUp catchUp = callbacks->onCatchUp;
    if (catchUp) catchUp();
}

void StompNotificationLive::message(StompClient *client, const std::shared_ptr<Callbacks> &callbacks,
                                    const QByteArray &body) {
    // An empty body is ignored without a catch-up, unlike one that cannot be read.
    if (client != current_ || body.isEmpty()) return;
    std::optional<ShopNotice> notice = readNotice(body);
    if (notice) {
        // The callback may itself call close() or connect(), so a local copy keeps the function
        // alive while it runs.
        const OnNotice onNotice = callbacks->onNotice;
        if (onNotice) onNotice(std::move(*notice));
    } else {
        const OnCatchUp catchUp = callbacks->onCatchUp;
        if (catchUp) catchUp();
    }
}

} // namespace corvela
