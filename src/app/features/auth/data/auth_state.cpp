/*
 * Keeps the sign-in flags and ends an online session at its token's expiry. init and setLoggedIn
 * set the flags, then scheduleExpiry looks up the expiry and armExpiry starts the timer; the timer
 * and the application's activation both lead to checkExpiry, which signs out or arms again.
 * Because the lookup is awaited, expiryGeneration_ tells a result that is still wanted from one
 * overtaken by a later schedule or by dispose.
 */
#include "features/auth/data/auth_state.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/network/server_reach.h"
#include "core/network/auth_token_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

namespace corvela {

AuthState::AuthState(QObject *parent)
    : AuthState(AuthRepository(), std::make_unique<QtExpiryTimer>(), parent) {}

AuthState::AuthState(AuthRepository repository, std::unique_ptr<ExpiryTimer> timer, QObject *parent)
    : QObject(parent), repository_(std::move(repository)), timer_(std::move(timer)) {
    invalidated_ = connect(&AuthTokenStore::sessionInvalidated(), &SessionCounter::changed, this,
                           [this] { invalidate(); });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        activated_ = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive) checkExpiry();
        });
}

AuthState::~AuthState() { dispose(); }

const QString AuthState::kSignInNeedsConnection =
    QStringLiteral("You are offline: signing in again will need an internet connection.");

bool AuthState::serverOutOfReach() const { return offline_ || corvela::serverOutOfReach(); }

QCoro::Task<void> AuthState::init() {
    // The object may be destroyed during either await, so the guarded pointer is tested before a
    // member is touched again.
    QPointer<AuthState> self(this);
    const bool restored = co_await repository_.restoreSession();
    if (!self) co_return;
    isLoggedIn_ = restored;
    co_await scheduleExpiry();
    if (!self) co_return;
    emit changed();
}

void AuthState::setLoggedIn(bool value, bool offline) {
    if (value == isLoggedIn_ && offline == offline_) return;
    isLoggedIn_ = value;
    // A signed-out state is never offline: setLoggedIn(false, true) stores false in both flags.
    offline_ = value && offline;
    fireAndForget(scheduleExpiry(), QStringLiteral("Scheduling the session expiry"));
    emit changed();
}

void AuthState::dispose() {
    // An expiry lookup still awaited finds its number outdated and stops without arming the timer
    // or signing out.
    ++expiryGeneration_;
    if (timer_) timer_->cancel();
    expiry_.reset();
    // The closed connection tests as false, which is how armExpiry sees that dispose has run.
    disconnect(invalidated_);
    disconnect(activated_);
}

QCoro::Task<void> AuthState::scheduleExpiry() {
    timer_->cancel();
    expiry_.reset();
    const quint64 generation = ++expiryGeneration_;
    // Offline sessions never expire by timer.
    if (!isLoggedIn_ || offline_) co_return;

    QPointer<AuthState> self(this);
    const std::optional<QDateTime> expiry = co_await repository_.sessionExpiry();
    if (!self || generation != expiryGeneration_ || !isLoggedIn_ || offline_) co_return;

    if (expiry && *expiry > Clock::now()) {
        expiry_ = expiry;
        armExpiry();
        co_return;
    }
    // A missing expiry and one already passed both end the session; one equal to now counts as
    // passed.
    setLoggedIn(false);
}

void AuthState::armExpiry() {
    // Disposed (the quit let go of the session's end): a restore or sign-in still under
    // way arms no timer after it.
    if (!invalidated_) return;
    timer_->start(std::chrono::milliseconds(Clock::now().msecsTo(*expiry_)), [this] { checkExpiry(); });
}

void AuthState::checkExpiry() {
    if (!expiry_ || !isLoggedIn_ || offline_) return;
    if (*expiry_ <= Clock::now()) {
        setLoggedIn(false);
        return;
    }
    // Early (a coarse timer may fire a little before its time) or woken after a clock change.
    armExpiry();
}

void AuthState::invalidate() { setLoggedIn(false); }

AuthState &authState() {
    // Never destroyed: it outlives every window and the event loop.
    static AuthState *const state = new AuthState();
    return *state;
}

} // namespace corvela
