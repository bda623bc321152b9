#pragma once

#include "features/auth/data/auth_repository.h"
#include "features/auth/data/expiry_timer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <optional>

namespace corvela {

// The process-wide sign-in state that both interfaces watch: whether somebody is signed
// in, whether the session was opened offline, and the timer that ends an online session
// when its token expires.
class AuthState : public QObject {
    Q_OBJECT
public:
    explicit AuthState(QObject *parent = nullptr);
    AuthState(AuthRepository repository, std::unique_ptr<ExpiryTimer> timer, QObject *parent = nullptr);
    ~AuthState() override;

    AuthRepository &repository() { return repository_; }

    bool isLoggedIn() const { return isLoggedIn_; }
    bool offline() const { return offline_; }
    // Signing out removes the saved credential, so signing in again needs the server; the
    // sign-out questions say so while it cannot be reached (a session opened offline, or
    // the latest request found no server).
    static const QString kSignInNeedsConnection;
    bool serverOutOfReach() const;

    // Start-up: restores the session, schedules the expiry, notifies. A failing bind
    // reaches the caller.
    QCoro::Task<void> init();
    void setLoggedIn(bool value, bool offline = false);
    // Cancels the timer and stops listening for the end of the session.
    void dispose();
    // Ends an online session whose token has expired by the wall clock. The timer runs on
    // a monotonic clock that stands still while the computer sleeps, so this runs when the
    // timer fires and whenever the application becomes active.
    void checkExpiry();

signals:
    void changed();

private:
    QCoro::Task<void> scheduleExpiry();
    void invalidate();
    void armExpiry();

    AuthRepository repository_;
    std::unique_ptr<ExpiryTimer> timer_;
    QMetaObject::Connection invalidated_;
    QMetaObject::Connection activated_;
    // The expiry of the online session's token, while the timer waits for it.
    std::optional<QDateTime> expiry_;
    bool isLoggedIn_ = false;
    bool offline_ = false;
    // Drops an expiry lookup that a later schedule or sign-out overtook.
    quint64 expiryGeneration_ = 0;
};

// The one sign-in state of the process, created at first use and never replaced.
AuthState &authState();

} // namespace corvela
