#pragma once

#include "core/network/auth_token_store.h"
#include "features/notifications/models/shop_notice.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace corvela {

class StompClient;

struct StompLiveOptions {
    QUrl baseUrl;
    QString extraCaCertPath;
    std::chrono::milliseconds reconnectDelay{5000};
    std::chrono::milliseconds connectionTimeout{15000};
    std::chrono::milliseconds heartbeat{10000};
    // A notice is a few hundred bytes; anything near this is not one.
    qsizetype maxFrameSize = 256 * 1024;

    // The build's server address and trust setting, the fixed timings.
    static StompLiveOptions defaults();
};

// The live notification channel: one STOMP connection over a secure WebSocket for one
// access token, handing each notice that arrives to the notification centre. It retries
// on its own while the token stays usable and never reports a failure.
class StompNotificationLive {
public:
    static const QString kPath;            // "/ws/notifications"
    static const QByteArray kDestination;  // "/user/queue/notifications"

    using Options = StompLiveOptions;

    using OnNotice = std::function<void(ShopNotice)>;
    using OnCatchUp = std::function<void()>;

    explicit StompNotificationLive(AuthTokenStore tokens, Options options = Options::defaults());
    ~StompNotificationLive();
    StompNotificationLive(const StompNotificationLive &) = delete;
    StompNotificationLive &operator=(const StompNotificationLive &) = delete;

    // Closes the current client, then starts a new one for this token; returns at once.
    void connect(QString token, OnNotice onNotice, OnCatchUp onCatchUp);
    // Forgets the current client, then deactivates it. Does nothing when closed.
    void close();

    // wss (ws for a non-https base), the base's host and port, path "/ws/notifications".
    static QUrl endpointFor(const QUrl &baseUrl);

    // The current client, for tests; none when closed.
    StompClient *client() const;

private:
    struct Callbacks {
        OnNotice onNotice;
        OnCatchUp onCatchUp;
    };
    void connected(StompClient &client, const std::shared_ptr<Callbacks> &callbacks);
    void message(StompClient *client, const std::shared_ptr<Callbacks> &callbacks, const QByteArray &body);

    AuthTokenStore tokens_;
    Options options_;
    // Parent of every client, the current one and those still saying goodbye.
    std::unique_ptr<QObject> clients_;
    QPointer<StompClient> current_;
};

} // namespace corvela
