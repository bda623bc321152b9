// The review step's creation against the fake shop server: failures, leaving while it
// runs, and the two faults of the create button mended.

#include "auth_fixture.h"

#include "core/data/app_data_notifier.h"
#include "db_test_support.h"
#include "features/auth/views/signup_done_view.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/drift_staff_repository.h"

using namespace corvela;
using namespace corvela::auth;
using namespace corvela::test;

namespace {

// The path is shared by the tests that count registrations and the one that holds the reply.
const QString kSignUp = QStringLiteral("/api/v1/auth/sign-up");

// Covers the time from the tap on the create button until /home opens. The tests hold or fail
// single requests to stop the creation at a chosen point, then look at the view, the local data
// and the signed-in state.
class SignupDoneTest : public AuthScreenTest {
protected:
    // The default phone registers as a new shop, while a test that needs a refusal passes a number
    // the server already knows.
    static SignupData record(const QString &phone = QStringLiteral("0205550101")) {
        ShopProfile profile;
        profile.ownerName = QStringLiteral("Kwame Mensah");
        profile.email = QStringLiteral("kwame@freshfold.com");
        profile.phone = phone;
        profile.shopName = QStringLiteral("Fresh Fold");
        profile.location = QStringLiteral("Accra - Osu");
        return SignupData(profile, QStringLiteral("pass-5678"));
    }
    // The team step is opened beneath the review so that the back button has a page to return to.
    // The result is null if another page is on top, so callers check it first.
    SignupDoneView *openReview(const SignupData &data) {
        openApp();
        nav()->open(RouteRequests::signupTeam(data));
        nav()->open(RouteRequests::signupDone(data));
        settle();
        return page<SignupDoneView>();
    }
    // The "Account Created" moment long enough to look at and tap.
    static void holdCreatedState() {
        // Copies the current timings and changes a single one, which leaves the other durations as
        // they were. Both callers do this before they open the app.
        PhoneTimings t = PhoneTimings::current();
        t.closePause = std::chrono::milliseconds(400);
        PhoneTimings::set(t);
    }
    // True once the local data belongs to a shop other than the one the fixture started with. With
    // no owner set the result is false, and the optional isn't dereferenced.
    bool isNewShopBound() const { return AppData::cacheOwner() && *AppData::cacheOwner() != tenant; }
    static std::optional<ShopProfile> localProfile() { return AppData::shop().shop(); }
};

TEST_F(SignupDoneTest, ADuplicateRegistrationShowsItsMessageAndLeavesTheButtonReady) {
    SignupDoneView *review = openReview(record(QStringLiteral("0240000001")));
    ASSERT_NE(review, nullptr);
    tap(review->createButton());
    // Checked right after the tap without any waiting: the view has to turn busy at once, before
    // the server can answer.
    EXPECT_TRUE(review->creating());
    EXPECT_TRUE(review->createButton()->busy());
    EXPECT_EQ(snackText(), QStringLiteral("Phone number or email is already registered."));
    EXPECT_FALSE(review->creating());
    EXPECT_FALSE(review->created());
    EXPECT_TRUE(review->createButton()->isEnabled());
    EXPECT_EQ(review->createButton()->text(), QStringLiteral("Create Account"));
    EXPECT_EQ(path(), QStringLiteral("/signupDone"));
    EXPECT_FALSE(authState().isLoggedIn());
    tap(review->createButton());
    // The first attempt made one request, so a count of 2 shows that the second tap really sent
    // another. It waits because the request leaves some time after the tap.
    EXPECT_TRUE(waitUntil([&] { return requestCount(QStringLiteral("POST"), kSignUp) == 2; })) << "ready to try again";
}

TEST_F(SignupDoneTest, AFailedProfileFetchAfterRegistrationStillOpensHomeWithTheTypedProfile) {
    holdCreatedState();
    const SignupData data = record();
    SignupDoneView *review = openReview(data);
    ASSERT_NE(review, nullptr);
    // Only the profile pull fails. The registration before it succeeds, so the shop exists and the
    // creation has to go on.
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"), 500);
    tap(review->createButton());
    ASSERT_TRUE(waitPatiently([&] { return review->created(); }));
    EXPECT_EQ(review->createButton()->text(), QStringLiteral("Account Created"));
    EXPECT_FALSE(review->createButton()->busy());
    // The state changes only after the pause, and the 400 ms leave time for the checks in between.
    EXPECT_FALSE(authState().isLoggedIn()) << "not before the pause";
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_FALSE(authState().offline());
    flush();
    // An empty optional never equals a profile, so this also fails when nothing was stored at all.
    EXPECT_EQ(localProfile(), data.profile);
    EXPECT_EQ(requestCount(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/branches")), 0)
        << "the pulls stop at the first failure";
    EXPECT_FALSE(SnackBar::current(nav())) << "a server failure of a pull is not reported";
}

TEST_F(SignupDoneTest, LeavingTheReviewWhileTheRequestRunsLetsItCompleteAndNothingElseHappen) {
    SignupDoneView *review = openReview(record());
    ASSERT_NE(review, nullptr);
    // With the reply held, the user leaves while the registration is still on its way.
    server.holdNext(QStringLiteral("POST"), kSignUp);
    tap(review->createButton());
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    tap(review->backButton());
    settle();
    ASSERT_EQ(path(), QStringLiteral("/signupTeam"));
    int stateChanges = 0;
    // Connected after leaving and before the release, so the counter sees only changes caused by
    // the request that completes in the background.
    QObject::connect(&authState(), &AuthState::changed, window.get(), [&stateChanges] { ++stateChanges; });
    server.releaseHeld();
    // The review is no longer on screen, so completion is read from the local data, which now
    // belongs to the new shop.
    ASSERT_TRUE(waitPatiently([&] { return isNewShopBound(); })) << "the registration and its sign-in complete";
    // The sign-in's last step saves the offline credential.
    ASSERT_TRUE(waitUntil([] { return runTask(AuthTokenStore().readOfflineCredential()).has_value(); }));
    // Something that must not happen can't be waited for; the pause gives a wrong pull or page
    // change time to show itself.
    QTest::qWait(50);
    flush();
    EXPECT_FALSE(AppData::branches().byId(QStringLiteral("BR-MAIN"))) << "no main branch";
    for (const char *pulled : {"/api/v1/shop", "/api/v1/shop/branches", "/api/v1/shop/staff"})
        EXPECT_EQ(requestCount(QStringLiteral("GET"), QString::fromLatin1(pulled)), 0) << pulled;
    EXPECT_FALSE(authState().isLoggedIn());
    EXPECT_EQ(stateChanges, 0);
    EXPECT_EQ(nav()->stackPaths(), (QStringList{"/login", "/signupTeam"})) << "nothing navigates";
}

// Fault mended: the button had an action again while "Account Created" showed, and a
// second tap registered the same shop a second time.
TEST_F(SignupDoneTest, TheCreateButtonHasNoActionOnceTheShopExists) {
    holdCreatedState();
    SignupDoneView *review = openReview(record());
    ASSERT_NE(review, nullptr);
    // Holding the staff pull keeps the creation running after the shop is registered. The tap
    // below then falls into this stretch, and the two later taps fall into the "Account Created"
    // pause.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/staff"));
    tap(review->createButton());
    ASSERT_TRUE(waitPatiently([&] { return server.heldCount() == 1; }));
    tap(review->createButton());
    server.releaseHeld();
    ASSERT_TRUE(waitPatiently([&] { return review->created(); }));
    tap(review->createButton());
    tap(review->createButton());
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    EXPECT_EQ(requestCount(QStringLiteral("POST"), kSignUp), 1);
    // The creation signs in by itself after registering, so a repeated creation would also show as
    // a second log-in.
    EXPECT_EQ(requestCount(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/log-in")), 1);
    EXPECT_TRUE(authState().isLoggedIn());
}

// Fault mended: a storage failure after the registration ended the creation with the
// shop registered and the device bound to it, but nobody signed in.
TEST_F(SignupDoneTest, AStorageFailureAfterRegistrationIsShownAndTheShopStillOpensSignedIn) {
    const SignupData data = record();
    SignupDoneView *review = openReview(data);
    ASSERT_NE(review, nullptr);
    // The signal can fire many times, but the trigger may be created only once, since a second
    // CREATE TRIGGER of the same name is an error in SQLite.
    bool refused = false;
    QObject::connect(AppData::notifier(), &AppDataNotifier::revisionChanged, window.get(), [&] {
        // Waits for the binding to the new shop, so the storage starts to fail after the
        // registration and not before it.
        if (refused || !isNewShopBound()) return;
        refused = true;
        // From here each insert into the branches table is aborted with the text "disk full",
        // which the snack bar check below looks for.
        RawDb(AppData::db().filePath())
            .exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON branches BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    });
    tap(review->createButton());
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    // Confirms that the failure was really put in place, so the landing on /home counts as a
    // recovery.
    EXPECT_TRUE(refused);
    EXPECT_TRUE(authState().isLoggedIn());
    SnackBar *bar = SnackBar::current(nav());
    ASSERT_NE(bar, nullptr);
    // Looks for the trigger's text inside the message, whatever the layers above put around it.
    EXPECT_TRUE(bar->message().contains(QStringLiteral("disk full"))) << bar->message().toStdString();
    flush();
    EXPECT_EQ(localProfile(), data.profile) << "the pulls that failed leave the typed profile";
    EXPECT_EQ(requestCount(QStringLiteral("POST"), kSignUp), 1);
}

TEST_F(SignupDoneTest, AnUnexpectedFailureOfTheRegistrationShowsItsTextAndLeavesTheButtonReady) {
    // Here the failure comes while the device is being bound, so the step stays open and nobody is
    // signed in.
    storageFailsOnBinding();
    SignupDoneView *review = openReview(record());
    ASSERT_NE(review, nullptr);
    tap(review->createButton());
    EXPECT_EQ(snackText(), QStringLiteral("The device storage is full."));
    EXPECT_FALSE(review->creating());
    EXPECT_TRUE(review->createButton()->isEnabled());
    EXPECT_EQ(path(), QStringLiteral("/signupDone"));
    EXPECT_FALSE(authState().isLoggedIn());
    tap(review->backButton());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/signupTeam")) << "and the user can go back";
}

} // namespace
