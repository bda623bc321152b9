/*
 * Decides when to call the given refresh: session changes, returns to the foreground and timer
 * ticks all end in refreshStep(), which starts one only if none is running and the session allows
 * it. A tick during a refresh is dropped, but a session change is remembered and served when the
 * running one ends.
 */
#include "core/data/phone_refresh_policy.h"

#include "core/async/fire_and_forget.h"

#include <exception>

namespace corvela {

PhoneRefreshPolicy::PhoneRefreshPolicy(Session session, Refresh refresh, std::chrono::milliseconds interval,
                                       QObject *parent)
    : QObject(parent), session_(std::move(session)), refresh_(std::move(refresh)) {
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &PhoneRefreshPolicy::tick);
}

PhoneRefreshPolicy::~PhoneRefreshPolicy() { timer_.stop(); }

void PhoneRefreshPolicy::start() {
    sessionChanged();
    timer_.start();
}

void PhoneRefreshPolicy::sessionChanged() {
    // A sign-in during a refresh must be followed by one for the new session.
    if (refreshing_) wantedAgain_ = true;
    refreshStep();
}

void PhoneRefreshPolicy::lifecycleChanged(Qt::ApplicationState state) {
    foreground_ = state == Qt::ApplicationActive;
    if (foreground_) refreshStep();
}

void PhoneRefreshPolicy::tick() {
    if (foreground_) refreshStep();
}

void PhoneRefreshPolicy::refreshStep() {
    if (refreshing_) return;
    if (!session_.isLoggedIn || !session_.isLoggedIn()) return;
    if (session_.offline && session_.offline()) return;
    refreshing_ = true;
    fireAndForget(runRefresh(QPointer<PhoneRefreshPolicy>(this), refresh_), QStringLiteral("Refreshing shop colours"));
}

// Static, with its own copy of the callback, so it can outlive the policy. The failure is rethrown
// only after refreshing_ is cleared; otherwise one failed refresh would block all later ones.
QCoro::Task<void> PhoneRefreshPolicy::runRefresh(QPointer<PhoneRefreshPolicy> self, Refresh refresh) {
    auto running = failureOf(refresh());
    const std::exception_ptr failure = (co_await running).error;
    if (self) {
        self->refreshing_ = false;
        if (self->wantedAgain_) {
            self->wantedAgain_ = false;
            self->refreshStep();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace corvela
