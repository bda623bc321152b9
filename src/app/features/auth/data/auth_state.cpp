#include "features/auth/data/auth_state.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/network/auth_token_store.h"

#include <QPointer>

namespace corvela {

AuthState::AuthState(QObject *parent)
    : AuthState(AuthRepository(), std::make_unique<QtExpiryTimer>(), parent) {}

AuthState::AuthState(AuthRepository repository, std::unique_ptr<ExpiryTimer> timer, QObject *parent)
    : QObject(parent), repository_(std::move(repository)), timer_(std::move(timer)) {
    invalidated_ = connect(&AuthTokenStore::sessionInvalidated(), &SessionCounter::changed, this,
                           [this] { invalidate(); });
}

AuthState::~AuthState() { dispose(); }

QCoro::Task<void> AuthState::init() {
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
    offline_ = value && offline;
    fireAndForget(scheduleExpiry(), QStringLiteral("Scheduling the session expiry"));
    emit changed();
}

void AuthState::dispose() {
    ++expiryGeneration_;
    if (timer_) timer_->cancel();
    disconnect(invalidated_);
}

QCoro::Task<void> AuthState::scheduleExpiry() {
    timer_->cancel();
    const quint64 generation = ++expiryGeneration_;
    // Offline sessions never expire by timer.
    if (!isLoggedIn_ || offline_) co_return;

    QPointer<AuthState> self(this);
    const std::optional<QDateTime> expiry = co_await repository_.sessionExpiry();
    if (!self || generation != expiryGeneration_ || !isLoggedIn_ || offline_) co_return;

    const QDateTime now = Clock::now();
    if (expiry && *expiry > now) {
        timer_->start(std::chrono::milliseconds(now.msecsTo(*expiry)), [this] { invalidate(); });
        co_return;
    }
    setLoggedIn(false);
}

void AuthState::invalidate() { setLoggedIn(false); }

AuthState &authState() {
    // Never destroyed: it outlives every window and the event loop.
    static AuthState *const state = new AuthState();
    return *state;
}

} // namespace corvela
