/*
 * Drives PhoneRefreshPolicy through session changes, lifecycle changes and timer ticks, counting
 * how many refreshes it starts. Each fake refresh suspends as soon as it starts and ends only when
 * the test calls finish(), so a test decides exactly what happens while one is running. The policy
 * reads the session through callbacks into SessionFlags, and both helpers are declared before the
 * policy so that they outlive it.
 */
#include "core/data/phone_refresh_policy.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace corvela;
using namespace std::chrono_literals;

namespace {

// Refreshes that stay running until the test lets them end.
struct Refreshes {
    int started = 0;
    bool fail = false;
    std::vector<std::coroutine_handle<>> held;

    struct Hold {
        Refreshes *r;
        bool await_ready() const noexcept { return false; }
        // Parks the coroutine and returns control to whoever started the refresh; nothing but
        // finish() resumes it.
        void await_suspend(std::coroutine_handle<> h) { r->held.push_back(h); }
        void await_resume() const noexcept {}
    };
    static QCoro::Task<void> run(Refreshes *r) {
        ++r->started;
        co_await Hold{r};
        // Read after resumption, so fail may be set at any time before finish().
        if (r->fail) throw std::runtime_error("colours unavailable");
    }
    void finish() {
        // The list is emptied before resuming because a resumed refresh can lead the policy to
        // start another at once, which appends to held. That new one stays parked until the next
        // finish().
        for (auto h : std::exchange(held, {})) h.resume();
    }
    PhoneRefreshPolicy::Refresh refresh() {
        return [this] { return run(this); };
    }
};

struct SessionFlags {
    bool loggedIn = true;
    bool offline = false;
    PhoneRefreshPolicy::Session session() {
        return {[this] { return loggedIn; }, [this] { return offline; }};
    }
};

// Runs the event loop for the whole span so that timers can fire; a plain sleep would deliver no
// ticks.
void spin(std::chrono::milliseconds span) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < span.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(PhoneRefreshPolicy, NeverRefreshesSignedOutOrOffline) {
    for (const bool offlineSession : {false, true}) {
        SCOPED_TRACE(offlineSession ? "offline session" : "signed out");
        SessionFlags flags;
        // False gives logged out and online; true gives logged in but offline, so each pass has a
        // single reason to refuse.
        flags.loggedIn = offlineSession;
        flags.offline = offlineSession;
        Refreshes r;
        PhoneRefreshPolicy policy(flags.session(), r.refresh(), 2ms);
        policy.start();
        policy.lifecycleChanged(Qt::ApplicationInactive);
        policy.lifecycleChanged(Qt::ApplicationActive);
        policy.sessionChanged();
        spin(30ms);
        EXPECT_EQ(r.started, 0);
    }
}

TEST(PhoneRefreshPolicy, ASessionChangeDuringARefreshIsFollowedByExactlyOneMore) {
    SessionFlags flags;
    Refreshes r;
    // An hour's interval keeps ticks out of the count.
    PhoneRefreshPolicy policy(flags.session(), r.refresh(), 1h);
    policy.start();
    EXPECT_EQ(r.started, 1);
    policy.sessionChanged();
    policy.sessionChanged();
    policy.lifecycleChanged(Qt::ApplicationActive);
    EXPECT_EQ(r.started, 1); // never two at once
    // Three requests came in during the first refresh, yet finishing it starts one more, not
    // three.
    r.finish();
    EXPECT_EQ(r.started, 2);
    EXPECT_TRUE(policy.refreshing());
    r.finish();
    EXPECT_EQ(r.started, 2);
    EXPECT_FALSE(policy.refreshing());
}

TEST(PhoneRefreshPolicy, BackgroundTicksDoNothingAndResumingRefreshesAtOnce) {
    SessionFlags flags;
    Refreshes r;
    PhoneRefreshPolicy policy(flags.session(), r.refresh(), 2ms);
    policy.start();
    r.finish();
    ASSERT_EQ(r.started, 1);
    policy.lifecycleChanged(Qt::ApplicationHidden);
    EXPECT_FALSE(policy.inForeground());
    // Long enough for about fifteen 2 ms ticks.
    spin(30ms);
    EXPECT_EQ(r.started, 1);
    policy.lifecycleChanged(Qt::ApplicationActive);
    EXPECT_EQ(r.started, 2);
    r.finish();
    // In the foreground the ticks refresh again.
    EXPECT_TRUE(test::waitUntil([&] { return r.started >= 3; }));
    r.finish();
}

TEST(PhoneRefreshPolicy, AFailedRefreshFreesTheNextAndADisposedPolicyStartsNoMore) {
    SessionFlags flags;
    Refreshes r;
    r.fail = true;
    auto policy = std::make_unique<PhoneRefreshPolicy>(flags.session(), r.refresh(), 1h);
    policy->start();
    r.finish();
    EXPECT_FALSE(policy->refreshing());
    policy->sessionChanged();
    EXPECT_EQ(r.started, 2);
    policy->sessionChanged(); // wanted again, but the root goes away first
    policy.reset();
    // Resumes the refresh that was parked when the policy was destroyed; the pending request must
    // not start a third.
    r.finish();
    EXPECT_EQ(r.started, 2);
}

} // namespace
