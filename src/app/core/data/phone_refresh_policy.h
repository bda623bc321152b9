#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace corvela {

// When the phone root refreshes the shop's colours: on every change of the sign-in
// state, on a return to the foreground, and every 30 s while in the foreground; never
// signed out, never in an offline session, never two at once. Holds no widget: the
// root forwards its lifecycle and sign-in notifications.
class PhoneRefreshPolicy : public QObject {
    Q_OBJECT
public:
    struct Session {
        std::function<bool()> isLoggedIn;
        std::function<bool()> offline;
    };
    using Refresh = std::function<QCoro::Task<void>()>;

    static constexpr std::chrono::milliseconds kInterval{30000};

    PhoneRefreshPolicy(Session session, Refresh refresh, std::chrono::milliseconds interval = kInterval,
                       QObject *parent = nullptr);
    // Disposal: the timer stops and a refresh that ends later starts no other.
    ~PhoneRefreshPolicy() override;

    // Set-up: one session-change step, then the periodic timer.
    void start();
    void sessionChanged();
    // The application is in the foreground exactly while it is active ("resumed").
    void lifecycleChanged(Qt::ApplicationState state);

    bool inForeground() const { return foreground_; }
    bool refreshing() const { return refreshing_; }

private:
    void tick();
    void refreshStep();
    static QCoro::Task<void> runRefresh(QPointer<PhoneRefreshPolicy> self, Refresh refresh);

    Session session_;
    Refresh refresh_;
    QTimer timer_;
    bool refreshing_ = false;
    bool wantedAgain_ = false;
    bool foreground_ = true;
};

} // namespace corvela
