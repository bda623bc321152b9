/*
 * Drives AuthState through sign-in, restore and expiry with a fixed clock and a timer that the
 * test fires by hand, so an hour passes without waiting. The fixture gives the fake timer to the
 * state and keeps a bare pointer to it. A test then moves Clock, fires the timer or calls
 * checkExpiry, and reads the login state, the number of changed signals and the time left. Tokens
 * reach the state through separate AuthTokenStore objects, which all act on the same session. The
 * last two tests leave the fixture aside for the process-wide state and the real Qt timer.
 */
#include "auth_fixture.h"

#include "core/clock.h"
#include "features/auth/data/auth_state.h"

#include <QSignalSpy>

using namespace corvela;
using namespace corvela::test;

namespace {

// Fired by the test, never by time.
class FakeExpiryTimer : public ExpiryTimer {
public:
    // A new start replaces both the time left and the callback, so a test sees only the latest
    // arming.
    void start(std::chrono::milliseconds remaining, std::function<void()> fire) override {
        left = remaining;
        fire_ = std::move(fire);
    }
    void cancel() override {
        left.reset();
        fire_ = nullptr;
    }
    bool isActive() const override { return left.has_value(); }
    // The callback is taken out and the timer cancelled before it runs, because it may start the
    // timer again; cancelling afterwards would wipe out that new start. With nothing armed, no
    // callback runs.
    void fire() {
        auto f = std::move(fire_);
        cancel();
        if (f) f();
    }

    std::optional<std::chrono::milliseconds> left;

private:
    std::function<void()> fire_;
};

class AuthStateTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        auto fake = std::make_unique<FakeExpiryTimer>();
        // Taken before the move. The state owns the timer, so this pointer is good only while the
        // state lives.
        timer = fake.get();
        state = std::make_unique<AuthState>(repository(), std::move(fake));
    }
    void TearDown() override {
        // The state was built on the fixture's repository, so it goes before the base class tears
        // down.
        state.reset();
        AuthTest::TearDown();
    }

    // Whole seconds, as token expiries are.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60, Qt::UTC);
    // Declared after the instant it copies, since members are initialised in the order of their
    // declaration.
    ScopedFixedClock clock{now};
    FakeExpiryTimer *timer = nullptr;
    std::unique_ptr<AuthState> state;
};

} // namespace

TEST_F(AuthStateTest, InitRestoresTheSessionAndTheTimerEndsItAtTheExpiry) {
    const QDateTime expiry = now.addSecs(3600);
    runTask(AuthTokenStore().writeTokens(tokenExpiringAt(expiry, owner)));
    QSignalSpy changed(state.get(), &AuthState::changed);

    runTask(state->init());
    EXPECT_TRUE(state->isLoggedIn());
    EXPECT_FALSE(state->offline());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(recorder->binds, (QList<BindCall>{{tenant, ownerPhone, std::nullopt}}));
    ASSERT_TRUE(timer->isActive());
    // The clock stands still at the start, so the whole 3,600,000 ms are left.
    EXPECT_EQ(timer->left, std::chrono::milliseconds(now.msecsTo(expiry)));

    // A coarse timer may fire a little early: the wall clock decides, and it waits on.
    Clock::setForTesting([at = expiry.addMSecs(-500)] { return at; });
    // The clock is 500 ms short of the expiry, so the callback must arm the timer for the rest
    // instead of ending the session.
    timer->fire();
    EXPECT_TRUE(state->isLoggedIn());
    EXPECT_EQ(timer->left, std::chrono::milliseconds(500));

    // The expiry instant itself already counts as expired.
    Clock::setForTesting([expiry] { return expiry; });
    timer->fire();
    EXPECT_FALSE(state->isLoggedIn());
    // One signal for the restore and one for the end; the early firing raised none.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AuthStateTest, WakingPastTheExpiryEndsTheSessionWithoutWaitingForTheTimer) {
    const QDateTime expiry = now.addSecs(3600);
    runTask(AuthTokenStore().writeTokens(tokenExpiringAt(expiry, owner)));
    runTask(state->init());
    ASSERT_TRUE(state->isLoggedIn());

    // Still before the expiry: becoming active changes nothing.
    state->checkExpiry();
    EXPECT_TRUE(state->isLoggedIn());

    // The computer slept past the expiry; the monotonic timer has not fired.
    Clock::setForTesting([at = expiry.addSecs(600)] { return at; });
    // The check reads the clock itself, so the session ends though nothing fired, and the pending
    // timer is cancelled with it.
    state->checkExpiry();
    EXPECT_FALSE(state->isLoggedIn());
    EXPECT_FALSE(timer->isActive());

    // An offline session has no expiry to check.
    state->setLoggedIn(true, true);
    // The clock is still 600 seconds past the stored token's expiry, yet the offline session
    // stays.
    state->checkExpiry();
    EXPECT_TRUE(state->isLoggedIn());
}

TEST_F(AuthStateTest, InitWithAnExpiredTokenStaysSignedOut) {
    runTask(AuthTokenStore().writeTokens(tokenExpiringAt(now.addSecs(-1), owner)));
    runTask(state->init());
    EXPECT_FALSE(state->isLoggedIn());
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(recorder->binds.isEmpty());
}

TEST_F(AuthStateTest, SigningInOnlineWithATokenPastItsExpirySignsOutAtOnce) {
    runTask(AuthTokenStore().writeTokens(tokenExpiringAt(now.addSecs(-1), owner)));
    QSignalSpy changed(state.get(), &AuthState::changed);
    // The sign-in takes effect first and the stored expiry is looked at after it, which gives two
    // signals; the wait lets the sign-out arrive.
    state->setLoggedIn(true);
    ASSERT_TRUE(waitUntil([&] { return !state->isLoggedIn(); }));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AuthStateTest, AnOfflineSessionHasNoTimerAndEndsWhenTheSessionIsInvalidated) {
    QSignalSpy changed(state.get(), &AuthState::changed);
    state->setLoggedIn(true, true);
    state->setLoggedIn(true, true);
    EXPECT_TRUE(state->isLoggedIn());
    EXPECT_TRUE(state->offline());
    EXPECT_EQ(changed.count(), 1) << "the same state again notifies nobody";
    EXPECT_FALSE(timer->isActive());

    // Sent through another store object: the invalidation signal is static, so the state hears it
    // whichever object raised it.
    runTask(AuthTokenStore().invalidateSession());
    EXPECT_FALSE(state->isLoggedIn());
    EXPECT_FALSE(state->offline());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AuthStateTest, ARefusedTokenOrASignOutEndsAnOnlineSession) {
    ASSERT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok());
    state->setLoggedIn(true);
    // Waiting for the armed timer first is what makes the later inactive check prove a
    // cancellation.
    ASSERT_TRUE(waitUntil([&] { return timer->isActive(); }));

    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders"), 401);
    apiErrorOf(client().requestJson(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders")));
    EXPECT_FALSE(state->isLoggedIn());
    EXPECT_FALSE(timer->isActive());

    state->setLoggedIn(true, true);
    runTask(state->repository().logout());
    EXPECT_FALSE(state->isLoggedIn());
}

TEST_F(AuthStateTest, DisposeStopsListening) {
    state->setLoggedIn(true, true);
    state->dispose();
    // Clearing the store raises the invalidation signal that ends an offline session elsewhere;
    // after dispose it must change nothing.
    runTask(AuthTokenStore().clear());
    EXPECT_TRUE(state->isLoggedIn());
}

// The quit disposes of the state while the start-up still restores the session.
TEST_F(AuthStateTest, ARestoreStillUnderWayWhenDisposedArmsNoTimer) {
    runTask(AuthTokenStore().writeTokens(tokenExpiringAt(now.addSecs(3600), owner)));
    // The task is held while dispose runs. Its token is good for another hour, so an undisturbed
    // restore would arm the timer.
    auto restoring = state->init();
    state->dispose();
    runTask(std::move(restoring));
    EXPECT_FALSE(timer->isActive());
}

TEST(AuthStateInstance, IsOneForTheProcess) {
    EXPECT_EQ(&authState(), &authState());
    EXPECT_FALSE(authState().offline());
}

TEST(QtExpiryTimer, FiresOnceAndNotAfterCancel) {
    QtExpiryTimer timer;
    int fired = 0;
    // Even a zero delay fires from the event loop and not inside start, so the timer is still
    // active on the next line.
    timer.start(std::chrono::milliseconds(0), [&] { ++fired; });
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    EXPECT_FALSE(timer.isActive());

    timer.start(std::chrono::milliseconds(0), [&] { ++fired; });
    timer.cancel();
    bool passed = false;
    // That something did not happen cannot be waited for, so a 20 ms timer gives a callback that
    // outlived the cancel time to show itself.
    QTimer::singleShot(20, [&] { passed = true; });
    ASSERT_TRUE(waitUntil([&] { return passed; }));
    EXPECT_EQ(fired, 1);
}
