// From a blank phone window: a shop registers with its team, the sales member and the
// owner sign in online, the owner offline; at 390 and 599 px wide, real keys and taps
// only. The captured log of the whole run holds no password and no PIN, and the screens
// are grabbed to PNG on the way.

#include "auth_fixture.h"

#include "features/auth/views/auth_footer.h"
#include "features/auth/views/auth_phone_field.h"
#include "features/auth/views/login_view.h"
#include "features/auth/views/sign_up_view.h"
#include "features/auth/views/signup_business_view.h"
#include "features/auth/views/signup_done_view.h"
#include "features/auth/views/signup_team_view.h"
#include "features/auth/views/team_member_form.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/views/staff_cards.h"
#include "phone_widgets/app_drawer.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"

#include <QRegularExpression>

using namespace corvela;
using namespace corvela::auth;
using namespace corvela::test;

namespace {

// These values are typed into the forms, and the password and PINs are searched for in the
// captured log at the end. Each secret has to be distinctive, since one that turned up by chance
// in a path or a message would fail that search.
const QString kOwnerPhone = QStringLiteral("020 555 0101");
const QString kPassword = QStringLiteral("Fold&Press-2026");
const QString kManagerPin = QStringLiteral("246810");
const QString kSalesPin = QStringLiteral("135790");

// Every message Qt's own logging writes while the run lasts.
QStringList &qtMessages() {
    // The message handler is a plain function with no fixture to write to, so the list lives in a
    // static. It outlasts a single test, which is why SetUp empties it.
    static QStringList messages;
    return messages;
}
// Keeps the text alone and does not pass it on, so Qt's messages are not printed while this
// handler is installed.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message) { qtMessages() << message; }

// Runs one long story per window width, given as the test parameter: registration, sign-ins
// online, then sign-ins with the server out of reach. The steps share one device and one server,
// so their order matters: the offline part needs the credential saved by the owner's online
// sign-in, and the final check reads the log of everything before it. The helpers go through the
// visible screens, while signOut() changes the session state directly.
class AuthFlowTest : public AuthScreenTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        AuthScreenTest::SetUp();
        // Emptied before the handler goes in, so the second width does not start with messages
        // from the first.
        qtMessages().clear();
        previousHandler = qInstallMessageHandler(keepMessage);
        // "Account Created" stays long enough to grab.
        PhoneTimings t = PhoneTimings::current();
        t.closePause = std::chrono::milliseconds(300);
        // The timings are read, changed and written back as a whole, which keeps the long snack
        // bar time set by the base fixture.
        PhoneTimings::set(t);
    }
    void TearDown() override {
        // Put back before the base fixture is torn down, so messages from that teardown go to the
        // earlier handler.
        qInstallMessageHandler(previousHandler);
        AuthScreenTest::TearDown();
    }

    void grab(const char *name) {
        QCoreApplication::processEvents();
        // The width is part of the name, as in login_errors_390.png, so the two runs don't
        // overwrite each other's pictures.
        const QString file = QStringLiteral(CORVELA_PICTURES_DIR "/%1_%2.png")
                                 .arg(QString::fromLatin1(name))
                                 .arg(GetParam().width());
        EXPECT_TRUE(saveGrab(window.get(), file)) << file.toStdString();
    }
    // Taps and waits for the next screen. Callers look up that screen's page right afterwards, so
    // expected must be the path the button really leads to.
    void next(QWidget *button, const QString &expected) {
        tap(button);
        ASSERT_TRUE(landsOn(expected)) << "still on " << path().toStdString();
    }
    // Works only on the login screen and submits with Return from the password field. It does not
    // wait for the outcome, because some callers have to read the snack bar first.
    void signIn(const QString &phone, const QString &password) {
        auto *view = page<LoginView>();
        ASSERT_NE(view, nullptr);
        retype(view->phoneField(), phone);
        retype(view->passwordField(), password);
        enter(view->passwordField());
    }
    void signOut() {
        // As an expired session does: the saved credential stays on the device.
        authState().setLoggedIn(false);
        ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    }
    // Fills the form but does not add the member; that is left to the caller. moves counts steps
    // in the role list from the role selected at first, down when positive and up when negative:
    // -1 ends at manager and 1 at sales.
    void addMember(SignupTeamView *team, const QString &name, const QString &phone, const QString &pin, int moves) {
        tap(team->openFormButton());
        TeamMemberForm *form = team->memberForm();
        type(form->nameField(), name);
        for (int i = 0; i < std::abs(moves); ++i) pressKey(form->roleBox(), moves > 0 ? Qt::Key_Down : Qt::Key_Up);
        type(form->phoneField(), phone);
        // The address is made from the first word of the name in lower case, so members need
        // different first names to get different ones.
        type(form->emailField(), name.section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral("@freshfold.com"));
        type(form->pinField(), pin);
    }

    void registerShop();

    QtMessageHandler previousHandler = nullptr;
};

void AuthFlowTest::registerShop() {
    auto *login = page<LoginView>();
    ASSERT_NE(login, nullptr);
    // Tapped with nothing filled in, to bring up the messages under the fields for the picture.
    tap(login->loginButton());
    ASSERT_TRUE(login->phoneField()->error());
    grab("login_errors");
    tap(login->forgotButton());
    ASSERT_TRUE(waitUntil([&] { return findByName<QWidget>(window.get(), QStringLiteral("recoveryDialog")); }));
    grab("login_recovery");
    // Declines the recovery dialog, which leaves the login screen in place for the way to sign-up.
    ASSERT_TRUE(answerPhoneDialog(window.get(), false));
    next(login->footer()->actionButton(), QStringLiteral("/signup"));

    auto *account = page<SignUpView>();
    type(account->nameField(), QStringLiteral("Kwame Mensah"));
    type(account->emailField(), QStringLiteral("kwame@freshfold.com"));
    type(account->passwordField(), kPassword);
    type(account->confirmField(), kPassword);
    grab("signup_account");
    next(account->continueButton(), QStringLiteral("/signupBusiness"));

    auto *business = page<SignupBusinessView>();
    type(business->shopNameField(), QStringLiteral("Fresh Fold Laundry"));
    type(business->phoneField(), kOwnerPhone);
    type(business->locationField(), QStringLiteral("Accra - Osu"));
    grab("signup_business");
    next(business->continueButton(), QStringLiteral("/signupTeam"));

    auto *team = page<SignupTeamView>();
    addMember(team, QStringLiteral("Ama Owusu"), QStringLiteral("0241112222"), kManagerPin, -1);
    // The first member is added with the button. The second stays in the open form, so both ways
    // of joining the team are covered.
    tap(team->memberForm()->addButton());
    addMember(team, QStringLiteral("Yaw Boateng"), QStringLiteral("0243334444"), kSalesPin, 1);
    settle();
    team->scrollArea()->ensureWidgetVisible(team->memberForm()->addButton(), 0, 24);
    grab("signup_team_form");
    // "Continue" straight from the filled form: the member it holds is registered too.
    ASSERT_EQ(team->team().size(), 1);
    next(team->continueButton(), QStringLiteral("/signupDone"));

    auto *review = page<SignupDoneView>();
    // One member from the list and one taken from the form make two.
    EXPECT_EQ(review->rowValue(QStringLiteral("Team")), QStringLiteral("2 members"));
    // The review puts the country code in front of the number exactly as typed, with its leading 0
    // and blanks; the server is later checked for the number without the code.
    EXPECT_EQ(review->rowValue(QStringLiteral("Phone")), QStringLiteral("+233 020 555 0101"));
    grab("signup_review");
    tap(review->createButton());
    // The created state lasts only for the pause set in SetUp, after which home opens by itself,
    // so the picture is taken at once.
    ASSERT_TRUE(waitPatiently([&] { return review->created(); }));
    grab("signup_created");
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
}

TEST_P(AuthFlowTest, AShopRegistersWithItsTeamAndItsPeopleSignInOnlineAndOffline) {
    openApp(GetParam());
    settle();
    ASSERT_EQ(path(), QStringLiteral("/login"));
    registerShop();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_FALSE(authState().offline());

    // What the server received, and what the device keeps.
    const auto signUps = server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/sign-up"));
    // Exactly one request: the shop must not be registered twice.
    ASSERT_EQ(signUps.size(), 1);
    const Json body = signUps.first().json();
    EXPECT_EQ(body.value("phoneNumber", std::string()), kOwnerPhone.toStdString());
    // The body is const, so the key has to be known to exist before it is indexed.
    ASSERT_TRUE(body.contains("team") && body["team"].size() == 2);
    EXPECT_EQ(body["team"][0].value("role", std::string()), "manager");
    EXPECT_EQ(body["team"][0].value("tempPin", std::string()), kManagerPin.toStdString());
    EXPECT_EQ(body["team"][1].value("role", std::string()), "sales");
    EXPECT_EQ(body["team"][1].value("tempPin", std::string()), kSalesPin.toStdString());
    flush();
    const std::optional<Branch> main = AppData::branches().byId(QStringLiteral("BR-MAIN"));
    ASSERT_TRUE(main);
    for (const OpLogEntry &op : ops()) EXPECT_NE(op.domain, QStringLiteral("branches")) << "stored without an operation";
    QStringList pulled;
    for (const StaffMember &m : AppData::staff().members()) pulled << m.name;
    // Sorted because the order in which the staff arrive is not part of the check.
    pulled.sort();
    EXPECT_EQ(pulled, (QStringList{"Ama Owusu", "Yaw Boateng"})) << "the server's staff were pulled";
    // At least one, as more than one screen or step may ask for the staff.
    EXPECT_GE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/staff")).size(), 1);
    // The team arrives as new hires, as members added on the Staff page do: their cards
    // show the same tiles.
    nav()->open(RouteRequest::to(paths::kStaffManagement));
    settle();
    // Cards of an earlier build wait hidden for their deletion.
    QList<StaffCard *> cards = window->findChildren<StaffCard *>();
    cards.removeIf([](const StaffCard *card) { return card->isHidden(); });
    ASSERT_EQ(cards.size(), 2);
    for (StaffCard *card : cards) {
        QStringList tiles;
        for (auto *tile : card->findChildren<QFrame *>(QStringLiteral("staffMetricTile")))
            for (auto *label : tile->findChildren<ElidedLabel *>()) tiles << label->text();
        // Captions and values are read tile by tile, so the list fixes both: a dash for an
        // efficiency not yet known and 0h for the hours.
        EXPECT_EQ(tiles, (QStringList{"EFFICIENCY", "\u2014", "HOURS", "0h"})) << card->memberId().toStdString();
    }
    grab("signup_team_staff_cards");
    nav()->pop();
    settle();

    // The sales member signs in with their PIN and gets the sales drawer.
    signOut();
    signIn(QStringLiteral("0243334444"), kSalesPin);
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    EXPECT_EQ(AppData::staffRoleName(), QStringLiteral("sales"));
    AppDrawer *drawer = AppDrawer::openOver(nav()->currentPage());
    const QStringList entries = drawer->entryLabels();
    EXPECT_FALSE(entries.contains(QStringLiteral("Branch Management"))) << entries.join(", ").toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("Staff Management")));
    // An entry the sales role keeps; it also shows that the two missing ones are not missing
    // merely because the list is empty.
    EXPECT_TRUE(entries.contains(QStringLiteral("Attendance")));
    drawer->close();

    // The owner: a wrong password, then the right one.
    signOut();
    // Differs from the right password in its last character only. It is searched for in the log as
    // well, since a refused password must not be written there either.
    signIn(kOwnerPhone, QStringLiteral("Fold&Press-2025"));
    // Reading the snack bar also dismisses it, so a later read can't pick up this message again.
    EXPECT_EQ(snackText(), QStringLiteral("Wrong phone number or password."));
    EXPECT_EQ(path(), QStringLiteral("/login"));
    auto *login = page<LoginView>();
    // Only the password is typed again; the phone number is still in its field after the refusal.
    retype(login->passwordField(), kPassword);
    tap(login->loginButton());
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    EXPECT_FALSE(authState().offline());
    EXPECT_FALSE(AppData::cacheUser()) << "an owner session";

    // The server stops: the owner's saved credential opens the shop offline.
    signOut();
    serverUnreachable();
    // The earlier sign-ins have already fetched the profile, so the later count is compared with
    // this one and not with zero.
    const int profileFetches = requestCount(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"));
    countAtSignIn(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"));
    signIn(kOwnerPhone, kPassword);
    // Read before the landing is checked, as the message is what tells an offline sign-in from an
    // online one here.
    EXPECT_EQ(snackText(), QStringLiteral("Offline mode \u2014 changes will sync later."));
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_TRUE(authState().offline());
    EXPECT_EQ(countedAtSignIn(), profileFetches) << "no profile request offline";

    // A phone never signed in on this device is refused.
    signOut();
    // The number and PIN are right and the server knows them, but this member has not signed in on
    // this device, so there is nothing to check them against offline.
    signIn(QStringLiteral("0241112222"), kManagerPin);
    EXPECT_EQ(snackText(),
              QStringLiteral("No connection. Use the account last logged in on this device, or log in online."));
    EXPECT_EQ(path(), QStringLiteral("/login"));

    // The whole run's debug log: no password, no PIN, and every route a bare path.
    const QString everything = log.all() + QLatin1Char('\n') + qtMessages().join(QLatin1Char('\n'));
    // Guards the search below, since an empty log would hold no secrets either. The run tries to
    // sign in five times, so more than three mentions are to be expected.
    EXPECT_GT(log.all().count(QStringLiteral("/api/v1/auth/log-in")), 3) << "the requests were logged";
    for (const QString &secret : {kPassword, kManagerPin, kSalesPin, QStringLiteral("Fold&Press-2025")})
        EXPECT_FALSE(everything.contains(secret)) << secret.toStdString();
    // Anchored at both ends, with only word characters after the slash: /login passes, while a
    // query, a second segment or appended arguments would not match.
    static const QRegularExpression bare(QStringLiteral(
        "^\\[NAV\\] (Pushed \u2192 /\\w+|Popped \u2190 /\\w+ \\(back to (/\\w+|none)\\)|Replaced /\\w+ \u2192 /\\w+|"
        "Removed \u2715 /\\w+)$"));
    const QStringList nav = log.navLines();
    // Without a minimum the loop would pass on an empty list.
    EXPECT_GT(nav.size(), 10);
    for (const QString &line : nav) EXPECT_TRUE(bare.match(line).hasMatch()) << line.toStdString();
}

// Names each run after its width. The names must differ within the suite, so two sizes of the same
// width could not be listed here.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, AuthFlowTest, ::testing::Values(kPhoneSmall, kPhoneWide),
                         [](const auto &size) { return std::to_string(size.param.width()); });

} // namespace
