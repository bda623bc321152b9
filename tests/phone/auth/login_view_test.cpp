// The sign-in screen against the fake shop server, with real keys and taps.

#include "auth_fixture.h"

#include "core/config/app_config.h"
#include "features/auth/views/auth_footer.h"
#include "features/auth/views/auth_phone_field.h"
#include "features/auth/views/login_view.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <QClipboard>
#include <QLabel>
#include <QGuiApplication>
#include <QPushButton>

using namespace corvela;
using namespace corvela::auth;
using namespace corvela::test;

namespace {

// Tests that expect a sign-in to reach /home type this pair unchanged, so both values have to
// match what the fake server accepts.
const QString kSeededOwnerPhone = QStringLiteral("0240000001");
const QString kOwnerPassword = QStringLiteral("pass-1234");

// Drives the view through keys and taps and then reads the server's own request log, so a check on
// a sent value holds for what really left the app and not merely for what the screen shows.
class LoginViewTest : public AuthScreenTest {
protected:
    // EXPECT_NE stands here because gtest's ASSERT macros return without a value and don't compile
    // in a function that returns a pointer. The result can therefore be null, and each test
    // repeats the check with ASSERT_NE before it uses the view.
    LoginView *openLogin() {
        openApp();
        settle();
        auto *view = page<LoginView>();
        EXPECT_NE(view, nullptr);
        return view;
    }
    void fill(LoginView *view, const QString &phone, const QString &password) {
        retype(view->phoneField(), phone);
        retype(view->passwordField(), password);
    }
    // Reads the newest log-in request, so after several attempts it describes the last one. The
    // empty check matters because back() on an empty list is undefined.
    Json lastLogInBody() const {
        const auto sent = server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/log-in"));
        return sent.isEmpty() ? Json() : sent.back().json();
    }
};

TEST_F(LoginViewTest, TheTwoRulesAreCheckedTogetherWhenASignInStartsAndStopItBeforeAnythingIsSent) {
    LoginView *view = openLogin();
    ASSERT_NE(view, nullptr);
    struct Case {
        QString phone, password, phoneMessage, passwordMessage;
    };
    const QString noPhone = QStringLiteral("Please enter your phone number");
    const QString shortPassword = QStringLiteral("Password must be at least 6 characters");
    // An empty message means that the field must show no error. Four blanks count as a missing
    // phone, while a password is measured by length alone: "12345" and five blanks both stop at 5
    // of 6 characters.
    const Case cases[] = {
        {QString(), kOwnerPassword, noPhone, QString()},
        {QStringLiteral("    "), QString(), noPhone, shortPassword},
        {kSeededOwnerPhone, QStringLiteral("12345"), QString(), shortPassword},
        {kSeededOwnerPhone, QStringLiteral("     "), QString(), shortPassword},
    };
    // Both inputs break their rules, an empty phone and a password of 3 characters, so the absence
    // of errors shows that typing alone triggers no check.
    fill(view, QString(), QStringLiteral("123"));
    EXPECT_FALSE(view->phoneField()->error() || view->passwordField()->error()) << "nothing is checked while typing";
    // One view serves all the cases, so old errors have to go as well: the second case shows a
    // phone message that the third expects to be gone.
    for (const Case &c : cases) {
        fill(view, c.phone, c.password);
        tap(view->loginButton());
        EXPECT_EQ(messageOf(view->phoneField()), c.phoneMessage) << c.phone.toStdString();
        EXPECT_EQ(messageOf(view->passwordField()), c.passwordMessage) << c.password.toStdString();
        EXPECT_FALSE(view->busy());
    }
    // Four taps on the button have gone before, so zero requests shows that every refusal came
    // from the form itself.
    EXPECT_EQ(requestCount(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/log-in")), 0);

    // Six blanks and a six-digit staff PIN pass the rule, and go to the server as typed.
    for (const QString &password : {QStringLiteral("      "), QStringLiteral("123456")}) {
        // Both passwords are exactly 6 characters long and so meet the minimum. Neither is the
        // owner's password, which is why the answer is the server's refusal and not a message
        // under the field.
        fill(view, kSeededOwnerPhone, password);
        tap(view->loginButton());
        EXPECT_FALSE(view->passwordField()->error());
        EXPECT_EQ(snackText(), QStringLiteral("Wrong phone number or password."));
        // Read after the snack bar has shown the server's answer, when the request of this round
        // is already in the log.
        EXPECT_EQ(lastLogInBody().value("password", std::string()), password.toStdString());
    }
}

TEST_F(LoginViewTest, ThePhoneIsSentTrimmedWithoutACountryCodeAndThePasswordExactlyAsTyped) {
    LoginView *view = openLogin();
    ASSERT_NE(view, nullptr);
    // The phone has two blanks at each end, and the password grows from 9 to 10 characters with
    // its trailing blank.
    fill(view, QStringLiteral("  0240000001  "), kOwnerPassword + QLatin1Char(' '));
    tap(view->loginButton());
    // The refusal is evidence in itself: had the view trimmed the password, it would be the
    // owner's correct one and the sign-in would succeed.
    EXPECT_EQ(snackText(), QStringLiteral("Wrong phone number or password."));
    EXPECT_EQ(lastLogInBody().value("username", std::string()), "0240000001");
    EXPECT_EQ(lastLogInBody().value("password", std::string()), "pass-1234 ") << "the trailing blank is sent";
    EXPECT_FALSE(view->busy());
    // Trimming applies to the value that is sent; the text in the field stays untouched.
    EXPECT_EQ(view->phoneField()->text(), QStringLiteral("  0240000001  ")) << "a failed sign-in keeps the inputs";
    EXPECT_EQ(view->passwordField()->text(), kOwnerPassword + QLatin1Char(' '));
    EXPECT_EQ(path(), QStringLiteral("/login"));
    EXPECT_FALSE(authState().isLoggedIn());
}

TEST_F(LoginViewTest, TheKeyboardsDonePressedTwiceSignsInOnceAndLandsHomeWithTheServersProfile) {
    LoginView *view = openLogin();
    ASSERT_NE(view, nullptr);
    // The server's name is set before the sign-in, so finding "Fresh Fold" on the device at the
    // end shows that it came from the pull.
    shop().profile["shopName"] = "Fresh Fold";
    shop().profile["phoneNumber"] = kSeededOwnerPhone.toStdString();
    // Holding the reply keeps the sign-in unfinished, which gives the second key press and the tap
    // a moment to arrive while the view is busy.
    server.holdNext(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/log-in"));
    // Counted at the moment of sign-in because the home screen requests the same path afterwards,
    // and a total taken at the end would mix the two.
    countAtSignIn(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"));
    fill(view, kSeededOwnerPhone, kOwnerPassword);
    enter(view->passwordField());
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(view->busy());
    EXPECT_TRUE(view->loginButton()->busy());
    enter(view->passwordField());
    tap(view->loginButton());
    // A wrong second request would need a moment to arrive; without this pause the count could be
    // read too early and pass by luck.
    QTest::qWait(20);
    EXPECT_EQ(requestCount(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/log-in")), 1);
    server.releaseHeld();
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    EXPECT_EQ(nav()->stackPaths(), QStringList{QStringLiteral("/home")}) << "the stack is replaced";
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_FALSE(authState().offline());
    // Counted again after landing, since a press that was put off instead of dropped would send
    // its request only once the first sign-in had finished.
    EXPECT_EQ(requestCount(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/log-in")), 1);
    EXPECT_EQ(countedAtSignIn(), 1) << "the sign-in pulls the profile once; the home screen then asks on its own";
    // The profile may reach local storage after the page has changed, so this waits. With no
    // profile stored yet, value_or gives an empty name and the wait simply goes on.
    EXPECT_TRUE(waitUntil([] { return AppData::shop().shop().value_or(ShopProfile()).shopName == QStringLiteral("Fresh Fold"); }));
}

TEST_F(LoginViewTest, TheProfilePullNeitherOverwritesAQueuedLocalChangeNorStopsTheSignInWhenItFails) {
    // The device and the server get different shop names, so the name read after the sign-in tells
    // which side won.
    ShopProfile local;
    local.shopName = QStringLiteral("Typed here");
    local.phone = kSeededOwnerPhone;
    AppData::shop().save(local, true);
    flush();
    shop().profile["shopName"] = "From the server";
    LoginView *view = openLogin();
    ASSERT_NE(view, nullptr);
    // The queued change's own drain reads the server's profile too, before it sends it.
    countAtSignIn(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"));
    fill(view, kSeededOwnerPhone, kOwnerPassword);
    tap(view->loginButton());
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    EXPECT_EQ(countedAtSignIn(), 1);
    flush();
    EXPECT_EQ(AppData::shop().shop().value_or(ShopProfile()).shopName, QStringLiteral("Typed here")) << "a queued change wins";

    // Clearing the state alone takes the app back to /login, so the second half runs in the same
    // app after a first successful sign-in.
    authState().setLoggedIn(false);
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    // Armed only after the return to /login, so the first sign-in's own fetches can't use up the
    // failure.
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"), 500);
    // The page is looked up again because the earlier view was replaced by /home and its pointer
    // must not be used any more.
    view = page<LoginView>();
    ASSERT_NE(view, nullptr);
    fill(view, kSeededOwnerPhone, kOwnerPassword);
    tap(view->loginButton());
    ASSERT_TRUE(landsOn(QStringLiteral("/home"))) << "a failed fetch is not reported";
    EXPECT_TRUE(authState().isLoggedIn());
}

TEST_F(LoginViewTest, WithoutAConnectionAPhoneNeverSignedInHereIsRefusedAndTheScreenStays) {
    LoginView *view = openLogin();
    ASSERT_NE(view, nullptr);
    // The connection goes after the screen has opened. Phone and password are the pair that works
    // online, so the refusal comes from the missing connection and not from wrong input.
    serverUnreachable();
    fill(view, kSeededOwnerPhone, kOwnerPassword);
    tap(view->loginButton());
    EXPECT_EQ(snackText(),
              QStringLiteral("No connection. Use the account last logged in on this device, or log in online."));
    EXPECT_FALSE(view->busy());
    EXPECT_EQ(path(), QStringLiteral("/login"));
    EXPECT_FALSE(authState().isLoggedIn());
}

TEST_F(LoginViewTest, AnUnexpectedFailureShowsItsTextAndLeavesTheScreenUsable) {
    // Set up before the app opens, so the first sign-in attempt already meets the failure.
    storageFailsOnBinding();
    LoginView *view = openLogin();
    ASSERT_NE(view, nullptr);
    fill(view, kSeededOwnerPhone, kOwnerPassword);
    tap(view->loginButton());
    EXPECT_EQ(snackText(), QStringLiteral("The device storage is full."));
    EXPECT_FALSE(view->busy());
    EXPECT_FALSE(view->loginButton()->busy());
    EXPECT_FALSE(authState().isLoggedIn());

    // An empty factory ends the simulated failure. The next tap uses the same view without
    // retyping, which shows that neither a leftover busy state nor lost inputs block a retry.
    auth::AuthServices::setRepositoryFactory({});
    tap(view->loginButton());
    EXPECT_TRUE(landsOn(QStringLiteral("/home"))) << "and the next try goes through";
}

TEST_F(LoginViewTest, TheRecoveryDialogCopiesTheSupportAddressAndCloses) {
    LoginView *view = openLogin();
    ASSERT_NE(view, nullptr);
    // A known text on the clipboard makes an unwanted copy by "Close" visible.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Opening the app may already have sent requests, so the end compares with this count and not
    // with zero.
    const qsizetype sentBefore = server.requests().size();
    tap(view->forgotButton());
    auto *dialog = findByName<PhoneAlertDialog>(window.get(), QStringLiteral("recoveryDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    const QString support = AppConfig::supportEmail();
    EXPECT_EQ(findByName<QLabel>(dialog, QStringLiteral("dialogTitle"))->text(), QStringLiteral("Recover access"));
    EXPECT_EQ(findByName<QLabel>(dialog, QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Staff: ask your shop owner to reset your PIN in your staff profile. Owners: support "
                             "must verify shop ownership before resetting your password. Contact ") +
                  support + QLatin1Char('.'));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Copy support email"));
    click(dialog->cancelButton());
    // The dialog is searched for by name instead of asked through the old pointer, which may
    // dangle once the dialog has closed.
    EXPECT_TRUE(waitUntil([&] { return !findByName<PhoneAlertDialog>(window.get(), QStringLiteral("recoveryDialog")); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "\"Close\" copies nothing";

    tap(view->forgotButton());
    // The second opening needs its own lookup, as the first dialog is gone by now.
    dialog = findByName<PhoneAlertDialog>(window.get(), QStringLiteral("recoveryDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    click(dialog->confirmButton());
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == support; }));
    EXPECT_TRUE(waitUntil([&] { return !findByName<PhoneAlertDialog>(window.get(), QStringLiteral("recoveryDialog")); }));
    EXPECT_EQ(server.requests().size(), sentBefore) << "nothing is sent";
    EXPECT_EQ(path(), QStringLiteral("/login"));
}

TEST_F(LoginViewTest, SignUpPushesTheFirstSignUpStep) {
    LoginView *view = openLogin();
    ASSERT_NE(view, nullptr);
    tap(view->footer()->actionButton());
    settle();
    // The login page stays beneath the new one, so going back returns to it. The extra parentheses
    // keep the macro from splitting the list at its comma.
    EXPECT_EQ(nav()->stackPaths(), (QStringList{QStringLiteral("/login"), QStringLiteral("/signup")}));
}

} // namespace
