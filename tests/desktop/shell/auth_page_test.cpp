/*
 * Drives the sign-in and sign-up forms against a fake server and checks what they refuse, what
 * they send, when the shell opens and what a failure leaves behind. The fixture reaches the forms
 * through the app's auth page, which is absent while the user is signed in. A test first tells the
 * server to hold, refuse or drop a request, then submits, then waits for the form or the shell to
 * settle. Signing in offline depends on an earlier online sign-in that saved the credential. The
 * rules for sign-up input are tested on their own, without widgets.
 */
#include "shell_fixture.h"

#include "desktop/controls/busy_button.h"
#include "desktop/controls/info_bar.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/auth/sign_in_form.h"
#include "desktop/pages/auth/sign_up_form.h"
#include "desktop/shell/brand_header.h"
#include "desktop/shell/nav_pane.h"
#include "core/errors.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <QComboBox>
#include <QPushButton>

namespace corvela::test {
namespace {

using desk::SignInForm;
using desk::SignUpForm;

const QString kLogIn = QStringLiteral("/api/v1/auth/log-in");
const QString kSignUp = QStringLiteral("/api/v1/auth/sign-up");

class AuthPageTest : public ShellTest {
protected:
    // Gives null when there is no auth page, so a test that has just signed out waits for it
    // before using the form.
    SignInForm *signIn() { return app->authPage() ? app->authPage()->signInForm() : nullptr; }
    SignUpForm *signUp() { return app->authPage() ? app->authPage()->signUpForm() : nullptr; }
    // Counts what reached the server, so 0 means that the form itself stopped the attempt.
    qsizetype logIns() const { return server.requestsTo(QStringLiteral("POST"), kLogIn).size(); }

    // An ASSERT in a helper ends only the helper. If the form never shows, the failure is recorded
    // and the calling test still goes on.
    void openSignUp() {
        click(find<QPushButton>(QStringLiteral("signin-create-account")));
        ASSERT_TRUE(waitUntil([this] { return signUp() && signUp()->isVisible(); }));
    }

    // The defaults pass every check of the form, so a test changes only the field it is about. A
    // new password has to be set in the confirmation too, or the mismatch becomes a second
    // problem.
    struct SignUpValues {
        QString name = QStringLiteral("Efua Owusu");
        QString shop = QStringLiteral("Bright Wash");
        QString phone = QStringLiteral("0551234567");
        QString email = QStringLiteral("efua@example.com");
        QString location = QStringLiteral("Accra - Osu");
        QString password = QStringLiteral("laundry-2026");
        QString confirm = QStringLiteral("laundry-2026");
    };

    // Types into the boxes as a user would, found by object name. Each box is cleared first, so
    // filling the form a second time after a refusal replaces the old text and does not add to it.
    void fillSignUp(const SignUpValues &v) {
        const std::pair<const char *, QString> fields[] = {
            {"signup-name", v.name},         {"signup-shop-name", v.shop},     {"signup-phone", v.phone},
            {"signup-email", v.email},       {"signup-location", v.location}, {"signup-password", v.password},
            {"signup-confirm", v.confirm}};
        for (const auto &[name, value] : fields) {
            auto *box = find<QLineEdit>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr) << name;
            box->clear();
            click(box);
            typeText(box, value);
        }
    }
};

TEST_F(AuthPageTest, SignInRefusesMissingInputAndSendsThePasswordAsTyped) {
    openApp();
    ASSERT_NE(signIn(), nullptr);
    // The phone box has the focus when the form opens.
    auto *phone = find<QLineEdit>(QStringLiteral("signin-phone"));
    ASSERT_TRUE(waitUntil([&] { return phone->hasFocus(); }));
    typeText(phone, QStringLiteral("0240000001"));
    // Return in the phone box submits while the password is still empty, which must be refused
    // before anything is sent.
    pressKey(phone, Qt::Key_Return);
    EXPECT_EQ(signIn()->error(), SignInForm::kMissingInput);
    EXPECT_EQ(find<desk::InfoBar>(QStringLiteral("signin-error"))->title(), QStringLiteral("Couldn't sign in"));
    EXPECT_EQ(logIns(), 0);

    // Only the phone is trimmed: a password of blanks goes as it is.
    submitSignIn(QStringLiteral("  0240000001 "), QStringLiteral("   "));
    // Waits for the answer as well as the request, because the error text is there only when the
    // form is no longer busy.
    ASSERT_TRUE(waitUntil([&] { return logIns() == 1 && !signIn()->busy(); }));
    const Json body = server.requestsTo(QStringLiteral("POST"), kLogIn).first().json();
    EXPECT_EQ(body["username"], "0240000001");
    EXPECT_EQ(body["password"], "   ");
    // This is the refusal of the credentials, not the message for missing input: three blanks
    // count as a password.
    EXPECT_EQ(signIn()->error(), QStringLiteral("Wrong phone number or password."));
    EXPECT_FALSE(find<desk::BusyButton>(QStringLiteral("signin-submit"))->isBusy());
    EXPECT_FALSE(authState().isLoggedIn());
}

TEST_F(AuthPageTest, SignInIsBusyWhileTheServerThinksAndOpensTheOwnersShell) {
    // Changed on the server alone, so the header can show this name only if the profile was
    // fetched.
    server.shop(tenant)->profile["shopName"] = "Osu Fresh Laundry";
    openApp();
    saveGrab(app.get(), picture(QStringLiteral("sign-in")));
    // Holding the request keeps the form busy for as long as the checks need. It has to be set
    // before submitting.
    server.holdNext(QStringLiteral("POST"), kLogIn);
    submitSignIn(ownerPhone, ownerPassword);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    auto *button = find<desk::BusyButton>(QStringLiteral("signin-submit"));
    EXPECT_TRUE(button->isBusy());
    EXPECT_FALSE(button->isEnabled());
    // Enter again while busy sends nothing more.
    pressKey(find<QLineEdit>(QStringLiteral("signin-password")), Qt::Key_Return);
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }));
    // Counted after the shell has opened, so a second request caused by the extra Enter would show
    // up here.
    EXPECT_EQ(logIns(), 1);
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_FALSE(authState().offline());
    // The full list for an owner, in the order of the pane. The offline test expects the same nine
    // entries.
    EXPECT_EQ(visibleNavigation(),
              (QStringList{"Dashboard", "Orders", "Customers", "Attendance", "Staff", "Branches", "Reports",
                           "Notifications", "Settings"}));
    // The profile was fetched before the shell opened.
    EXPECT_EQ(shell()->pane()->header()->shopName(), QStringLiteral("Osu Fresh Laundry"));
}

TEST_F(AuthPageTest, AnUnexpectedFailureEndsTheSpinAndShowsItsText) {
    // Works on a copy of the services whose client factory throws, so the sign-in fails before any
    // request can be made. The app is built here by hand because it has to be given this copy.
    DesktopServices broken = services();
    broken.client = []() -> ApiClient { throw StateError(QStringLiteral("The secure store is locked.")); };
    app = std::make_unique<DesktopApp>(nullptr, broken);
    app->resize(1280, 800);
    app->show();
    submitSignIn(ownerPhone, ownerPassword);
    ASSERT_TRUE(waitUntil([&] { return !signIn()->error().isEmpty(); }));
    // The text of the exception is shown as it is, and the form must be free for another attempt.
    EXPECT_EQ(signIn()->error(), QStringLiteral("The secure store is locked."));
    EXPECT_FALSE(signIn()->busy());
    EXPECT_FALSE(authState().isLoggedIn());
}

TEST_F(AuthPageTest, OfflineSignInUsesTheSavedCredentialWithTheServerGone) {
    openApp();
    // This online sign-in is what saves the credential; without it the offline attempts below
    // would have nothing to check against.
    signInThroughPage(ownerPhone, ownerPassword);
    authState().setLoggedIn(false);
    ASSERT_TRUE(waitUntil([&] { return signIn() != nullptr; }));
    // Forgets the requests of the online sign-in, so that the first one seen later belongs to the
    // offline attempt.
    server.clearRequests();
    // The connection is dropped without an answer. That is what makes the app turn to the saved
    // credential, where an answer such as "wrong password" would simply be shown.
    server.closeNext(QStringLiteral("POST"), kLogIn, FakeShopServer::kAlways);
    server.closeNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"), FakeShopServer::kAlways);
    signInThroughPage(ownerPhone, ownerPassword);
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_TRUE(authState().offline());
    EXPECT_EQ(AppData::cacheOwner(), tenant);
    // An offline session does not ask for the profile before it opens.
    const QList<RecordedRequest> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    // The server is still tried first; the saved credential is used only after that attempt fails.
    EXPECT_EQ(requests.first().path, kLogIn);
    EXPECT_EQ(find<QLabel>(QStringLiteral("syncStatusText"))->text(), QStringLiteral("Offline \u00B7 saving on this PC"));

    // A wrong password offline is refused with the repository's text.
    authState().setLoggedIn(false);
    ASSERT_TRUE(waitUntil([&] { return signIn() != nullptr; }));
    // The saved credential is checked and not just found: with another password the shop stays
    // closed.
    submitSignIn(ownerPhone, QStringLiteral("not-it"));
    ASSERT_TRUE(waitUntil([&] { return !signIn()->error().isEmpty(); }));
    EXPECT_EQ(signIn()->error(),
              QStringLiteral("No connection. Use the account last logged in on this device, or log in online."));

    // With the server stopped outright, the saved credential still opens the shop.
    server.stop();
    submitSignIn(ownerPhone, ownerPassword);
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr && shell()->isVisible(); }));
    // The refused attempt before this one must not have spoiled the saved credential.
    EXPECT_TRUE(authState().offline());
    EXPECT_EQ(AppData::cacheOwner(), tenant);
    EXPECT_EQ(visibleNavigation().size(), 9);
}

TEST_F(AuthPageTest, SwitchingFormsStartsThemAfresh) {
    openApp();
    // Text is typed into each form before leaving it, so an empty box on return proves that
    // nothing was carried over.
    typeText(find<QLineEdit>(QStringLiteral("signin-phone")), QStringLiteral("0249998888"));
    openSignUp();
    ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>(QStringLiteral("signup-name"))->hasFocus(); }));
    typeText(find<QLineEdit>(QStringLiteral("signup-name")), QStringLiteral("Kofi"));
    click(find<QPushButton>(QStringLiteral("signup-back")));
    ASSERT_TRUE(waitUntil([&] { return signIn() && signIn()->isVisible(); }));
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("signin-phone"))->text().isEmpty());
    openSignUp();
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("signup-name"))->text().isEmpty());
}

TEST(SignUpValidation, ChecksInOrderAndShowsTheFirstFailure) {
    using desk::SignUpInput;
    // The phone and the password sit right at their limits, seven and eight characters, so one
    // character less in either must fail. The e-mail is left empty to show that it is optional.
    const SignUpInput good{QStringLiteral("Efua"), QStringLiteral("Bright Wash"), QStringLiteral("0551234"),
                           QString(), QString(), QStringLiteral("Other"), QStringLiteral("12345678"),
                           QStringLiteral("12345678")};
    struct Case {
        const char *what;
        std::function<void(SignUpInput &)> change;
        const char *message; // null: passes
    };
    // Cases with two faults fix the order of the checks: with name and shop both empty the name is
    // reported, with phone and password both empty the phone. The lengths are taken after
    // trimming, so "  055123  " counts as six and fails, while " 0551234 " counts as seven and
    // passes. The short password is set in both boxes, so its length is the only fault.
    const Case cases[] = {
        {"good input", [](SignUpInput &) {}, nullptr},
        {"blank name", [](SignUpInput &i) { i.name = QStringLiteral("  "); }, "Enter your name."},
        {"name before shop", [](SignUpInput &i) { i.name.clear(); i.shopName.clear(); }, "Enter your name."},
        {"blank shop", [](SignUpInput &i) { i.shopName = QStringLiteral(" "); }, "Enter your shop name."},
        {"six digits after trimming", [](SignUpInput &i) { i.phone = QStringLiteral("  055123  "); },
         "Enter a valid phone number."},
        {"seven characters", [](SignUpInput &i) { i.phone = QStringLiteral(" 0551234 "); }, nullptr},
        {"e-mail without at", [](SignUpInput &i) { i.email = QStringLiteral("efua.example.com"); },
         "Enter a valid email or leave it empty."},
        {"blank e-mail", [](SignUpInput &i) { i.email = QStringLiteral("   "); }, nullptr},
        {"seven-character password that matches",
         [](SignUpInput &i) { i.password = i.confirmation = QStringLiteral("1234567"); },
         "Use a password of at least 8 characters."},
        {"confirmation differs", [](SignUpInput &i) { i.confirmation = QStringLiteral("12345679"); },
         "The passwords don't match."},
        {"phone before password", [](SignUpInput &i) { i.phone.clear(); i.password.clear(); },
         "Enter a valid phone number."},
    };
    for (const Case &c : cases) {
        // Each case changes its own copy, so no change leaks into the next one.
        SignUpInput input = good;
        c.change(input);
        const std::optional<QString> problem = desk::signUpValidationError(input);
        // A case without a message expects no problem at all, and the case's name is added to the
        // output when it fails.
        if (c.message) EXPECT_EQ(problem, QString::fromUtf8(c.message)) << c.what;
        else EXPECT_EQ(problem, std::nullopt) << c.what;
    }
}

TEST_F(AuthPageTest, SignUpShowsProblemsInItsBarAndSendsNothing) {
    openApp();
    openSignUp();
    SignUpValues v;
    // Seven characters, one too few, and the same in both boxes so that the length is the only
    // problem.
    v.password = v.confirm = QStringLiteral("short12");
    fillSignUp(v);
    pressKey(find<QLineEdit>(QStringLiteral("signup-confirm")), Qt::Key_Return);
    EXPECT_EQ(signUp()->error(), QStringLiteral("Use a password of at least 8 characters."));
    EXPECT_EQ(find<desk::InfoBar>(QStringLiteral("signup-error"))->title(), QStringLiteral("Check your details"));
    EXPECT_FALSE(signUp()->busy());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("POST"), kSignUp).isEmpty());
    saveGrab(app.get(), picture(QStringLiteral("sign-up-error")));

    // The server's refusal shows in the same bar and ends the busy state.
    v = SignUpValues();
    // This number already belongs to the fixture's shop. The rest of the form is valid, so the
    // request gets past the form's own checks and the server is the one to refuse it.
    v.phone = ownerPhone;
    fillSignUp(v);
    click(find<QPushButton>(QStringLiteral("signup-submit")));
    ASSERT_TRUE(waitUntil([&] { return !signUp()->busy() && !signUp()->error().isEmpty(); }));
    EXPECT_EQ(signUp()->error(), QStringLiteral("Phone number or email is already registered."));
    // Going back must be possible again once the refusal has arrived.
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("signup-back"))->isEnabled());
}

TEST_F(AuthPageTest, SignUpCreatesTheShopItsMainBranchAndProfileAndOpensTheShell) {
    openApp();
    openSignUp();
    SignUpValues v;
    // An e-mail that was left out is sent as an empty string, as the body is checked for below.
    v.email = QString();
    fillSignUp(v);
    auto *type = find<QComboBox>(QStringLiteral("signup-business-type"));
    EXPECT_EQ(type->currentText(), QStringLiteral("Laundry & Dry Cleaning"));
    type->setCurrentText(QStringLiteral("Wash & Fold"));
    // Held so that the form can be examined between sending and the answer.
    server.holdNext(QStringLiteral("POST"), kSignUp);
    pressKey(find<QLineEdit>(QStringLiteral("signup-confirm")), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(signUp()->busy());
    // The way back is closed while the request is under way, so the form cannot be left before the
    // answer comes.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("signup-back"))->isEnabled());
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }));

    const Json body = server.requestsTo(QStringLiteral("POST"), kSignUp).first().json();
    EXPECT_EQ(body["email"], "");
    EXPECT_EQ(body["businessType"], "Wash & Fold");
    EXPECT_EQ(body["ownerName"], "Efua Owusu");
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_FALSE(authState().offline());
    // The local data must now belong to the new shop and not to the one the fixture created.
    const QString newTenant = *AppData::cacheOwner();
    EXPECT_NE(newTenant, tenant);
    // The main branch and the profile must be in the local store by the time the shell opens.
    ASSERT_TRUE(AppData::branches().byId(QStringLiteral("BR-MAIN")).has_value());
    ASSERT_TRUE(appdata::currentShop().has_value());
    EXPECT_EQ(appdata::currentShop()->shopName, QStringLiteral("Bright Wash"));
    EXPECT_EQ(shell()->pane()->header()->shopName(), QStringLiteral("Bright Wash"));
    // Nothing of this was queued for the server: it came from there.
    EXPECT_EQ(runTask(AppData::db().opCount()), 0);
}

// Failures that are no answer of the server: before the shop exists the bar says what
// went wrong and the form is free again; once it exists the user is signed in whatever
// the pulls after it do.
TEST_F(AuthPageTest, SignUpSurvivesFailuresThatAreNoServerAnswer) {
    openApp();
    openSignUp();
    fillSignUp(SignUpValues());
    // Sets how many API clients can still be made. With none, the sign-up fails before its
    // request, so the server must not have seen a POST.
    clientsLeft = 0;
    click(find<QPushButton>(QStringLiteral("signup-submit")));
    ASSERT_TRUE(waitUntil([&] { return !signUp()->error().isEmpty(); }));
    EXPECT_EQ(signUp()->error(), QStringLiteral("The secure store is locked."));
    EXPECT_FALSE(signUp()->busy());
    EXPECT_FALSE(find<desk::BusyButton>(QStringLiteral("signup-submit"))->isBusy());
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("signup-back"))->isEnabled());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("POST"), kSignUp).isEmpty());
    EXPECT_FALSE(authState().isLoggedIn());

    // The sign-up's own client works; the profile and branch pulls after it cannot start.
    clientsLeft = 1;
    // The form is submitted again without being filled anew, so the typed values must have
    // outlived the failure.
    click(find<QPushButton>(QStringLiteral("signup-submit")));
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }));
    EXPECT_TRUE(authState().isLoggedIn());
    // One request over both attempts: the first never got as far as sending.
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), kSignUp).size(), 1);
    // The later pulls could not run, so the branch and the profile must have been stored by the
    // sign-up itself.
    EXPECT_TRUE(AppData::branches().byId(QStringLiteral("BR-MAIN")).has_value());
    ASSERT_TRUE(appdata::currentShop().has_value());
    EXPECT_EQ(appdata::currentShop()->shopName, QStringLiteral("Bright Wash"));
}

TEST_F(AuthPageTest, AFailedProfileFetchAfterSignUpKeepsTheTypedProfile) {
    openApp();
    openSignUp();
    fillSignUp(SignUpValues());
    // Unlike the test before, the server does answer here, but with an error. It hits only the
    // profile fetch, so the sign-up goes through.
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"), 500);
    click(find<QPushButton>(QStringLiteral("signup-submit")));
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }));
    ASSERT_TRUE(appdata::currentShop().has_value());
    // These are the typed values, kept because no profile came from the server to take their
    // place.
    EXPECT_EQ(appdata::currentShop()->ownerName, QStringLiteral("Efua Owusu"));
    EXPECT_EQ(appdata::currentShop()->location, QStringLiteral("Accra - Osu"));
    // No tax rate was typed, so the kept profile must hold 0.
    EXPECT_EQ(appdata::currentShop()->taxRate, 0);
}

} // namespace
} // namespace corvela::test
