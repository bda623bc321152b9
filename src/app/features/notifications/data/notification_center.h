#pragma once

#include "core/network/api_client.h"
#include "core/network/auth_token_store.h"
#include "features/notifications/data/notification_remote.h"
#include "features/notifications/data/stomp_notification_live.h"
#include "features/notifications/models/shop_notice.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvela {

class AuthState;
class ConnectivityGate;

struct NotificationCenterOptions {
    std::chrono::milliseconds pollInterval{30000};
    std::chrono::milliseconds debounce{150};
    HttpOptions http = ApiClient::defaultOptions();
    StompLiveOptions live = StompLiveOptions::defaults();
    // The sync engine's error and its drain request; the engine's own when empty.
    std::function<std::optional<QString>()> syncError;
    std::function<void()> requestDrain;
};

// The one model of the in-app inbox: whose inbox it is (open database, bound shop,
// signed-in user), the saved inbox, the server's notices merged in by a poll and by the
// live channel, read marks stored at once and queued for the server, the user's filters,
// and a synthetic notice while the sync engine reports an error. Screens read `items`
// and `unreadCount` and listen to `changed`.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static const QString kLoadFailed;   // "Could not load saved notifications."
    static const QString kOffline;      // "Offline. Your saved notifications are available."
    static const QString kFetchFailed;  // "Could not update notifications. Try again."
    static const QString kReadFailed;   // "Could not save read status. Try again."
    static const QString kSyncTitle;    // "Sync needs attention"
    static const QString kSyncPrefix;   // "sync:"
    static const QString kStaffAccess;  // "staff.access"

    using Options = NotificationCenterOptions;

    // The process-wide instance, created at first use.
    static NotificationCenter &instance();

    explicit NotificationCenter(Options options = {}, QObject *parent = nullptr);
    ~NotificationCenter() override;

    // Does nothing when started. `session` is the sign-in state, or none.
    QCoro::Task<void> start(AuthState *session = nullptr);
    // Fetches now, without the debounce.
    QCoro::Task<void> refresh();

    QList<ShopNotice> items() const;
    int unreadCount() const;
    bool isRead(const QString &id) const;
    QCoro::Task<void> markRead(QSet<QString> ids);
    QCoro::Task<void> markAllRead();

    bool loading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }

    void stop();
    // stop(), and every listener is let go.
    void dispose();

    // "Resumed" (active) is the foreground; any other state closes the live channel.
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    bool started() const { return started_; }
    bool inForeground() const { return foreground_; }
    // The live channel, once created; for tests.
    StompNotificationLive *live() const { return live_.get(); }
    // A debounced refresh is waiting to run; for tests, which wait it out instead of
    // guessing how long it takes.
    bool refreshScheduled() const { return debounce_.isActive(); }

    static ShopNotice syncNotice(const QString &errorText);

signals:
    void changed();
    // A scope load ended (whether or not it is still the current one).
    void scopeLoadSettled();

private:
    struct Scope {
        std::optional<quint64> database; // serial of the open database object
        std::optional<QString> shop;
        std::optional<QString> user;
    };

    static quint64 openDatabaseSerial();
    bool current() const;
    bool valid(int generation) const;
    bool passesFilter(const ShopNotice &notice, bool orders, bool payments, bool system) const;
    void scheduleRefresh();
    void sessionChanged();
    void dataChanged();
    void errorChanged();
    void closeLive();
    void connectLive(const QString &token, int generation);
    // The live notice shown at once; the stored result replaces it when the save ends.
    void showLive(const ShopNotice &notice);

    static QCoro::Task<void> loadScope(QPointer<NotificationCenter> self);
    static QCoro::Task<std::optional<QString>> identity(QPointer<AuthState> session, bool hasSession,
                                                        AuthTokenStore tokens);
    static QCoro::Task<void> reloadThenRefresh(QPointer<NotificationCenter> self);
    static QCoro::Task<void> runRefresh(QPointer<NotificationCenter> self);
    static QCoro::Task<void> fetchAndSave(QPointer<NotificationCenter> self, int generation, QString user);
    static QCoro::Task<void> fetchFailed(QPointer<NotificationCenter> self, int generation, QString user,
                                         std::exception_ptr failure);
    static QCoro::Task<void> receive(QPointer<NotificationCenter> self, int generation, ShopNotice notice);
    static QCoro::Task<void> runMarkRead(QPointer<NotificationCenter> self, QSet<QString> ids);

    Options options_;
    AuthTokenStore tokens_;
    NotificationRemote remote_;
    ApiClient api_;
    std::unique_ptr<StompNotificationLive> live_;
    std::optional<QString> liveToken_;

    bool started_ = false;
    QPointer<AuthState> session_;
    bool hasSession_ = false;
    bool foreground_ = true;
    int generation_ = 0;
    Scope scope_;
    std::vector<ShopNotice> inbox_;
    QSet<QString> localRead_;
    QList<ShopNotice> liveBuffer_;
    // Saves of live notices started, so that only the latest one's result is taken.
    quint64 liveSaves_ = 0;
    std::optional<QString> syncError_;
    std::optional<int> refreshing_;
    bool loading_ = false;
    std::optional<QString> error_;
    quint64 loadSerial_ = 0;
    quint64 loadInProgress_ = 0;

    QList<QMetaObject::Connection> listeners_;
    ConnectivityGate *gate_ = nullptr;
    QTimer poll_;
    QTimer debounce_;
};

} // namespace corvela
