// Acceptance, accounts: a shop signs up with its team, signs out and in again (at both
// phone widths); each role's phone; and a change queued at sign-out that is sent once the
// owner is back.

#include "accept_fixture.h"

#include "features/auth/views/auth_footer.h"
#include "features/auth/views/sign_up_view.h"
#include "features/auth/views/signup_business_view.h"
#include "features/auth/views/signup_done_view.h"
#include "features/auth/views/signup_team_view.h"
#include "features/auth/views/team_member_form.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/home/views/full_width_button.h"
#include "features/home/views/main_home_buttons.h"
#include "features/settings/views/appearance_view.h"
#include "features/settings/views/business_profile_view.h"
#include "features/staff/data/drift_staff_repository.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"

using namespace corvela;
using namespace corvela::auth;
using namespace corvela::test;

namespace {

// Typed with its spaces on the business step and given in the same form to logIn, so signing in is
// tried with exactly the text used to sign up.
const QString kShopPhone = QStringLiteral("020 555 0101");
const QString kPassword = QStringLiteral("Fold&Press-2026");

// Runs its one flow once for each window size in the instantiation below; the QSize parameter goes
// straight to start(). The helpers work through the screens' own fields and buttons, so the
// sign-up data has to travel from step to step as a person would carry it.
class SignUpFlowTest : public AcceptTest, public ::testing::WithParamInterface<QSize> {
protected:
    void type(AuthTextField *field, const QString &text) { retype(field->edit(), text); }
    // Taps and then waits for the expected path, so that the next page<...>() lookup does not run
    // while the old screen still shows. The message names the path the app stayed on.
    void next(QWidget *button, const QString &expected) {
        tap(button);
        ASSERT_TRUE(landsOn(expected)) << "still on " << path().toStdString();
    }
    // Fills in one member and adds it. `moves` picks the role by key presses from the one the box
    // shows: 1 presses Down once, -1 presses Up once, and 0 leaves it alone. The sign decides the
    // key and std::abs the number of presses.
    void addMember(SignupTeamView *team, const QString &name, const QString &phone, const QString &pin, int moves) {
        // The form may still be open from an earlier member; the opening button is tapped only
        // when it is closed.
        if (!team->formOpen()) tap(team->openFormButton());
        TeamMemberForm *form = team->memberForm();
        type(form->nameField(), name);
        for (int i = 0; i < std::abs(moves); ++i) pressKey(form->roleBox(), moves > 0 ? Qt::Key_Down : Qt::Key_Up);
        type(form->phoneField(), phone);
        type(form->emailField(), name.section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral("@freshfold.com"));
        type(form->pinField(), pin);
        tap(form->addButton());
    }
};

// Flow 1.
TEST_P(SignUpFlowTest, AShopSignsUpWithItsTeamSignsOutAndSignsInAgain) {
    start(GetParam());
    auto *login = page<LoginView>();
    ASSERT_NE(login, nullptr);
    grab(QStringLiteral("1-login"));
    next(login->footer()->actionButton(), QStringLiteral("/signup"));

    auto *account = page<SignUpView>();
    ASSERT_NE(account, nullptr);
    type(account->nameField(), QStringLiteral("Kwame Mensah"));
    type(account->emailField(), QStringLiteral("kwame@freshfold.com"));
    type(account->passwordField(), kPassword);
    type(account->confirmField(), kPassword);
    next(account->continueButton(), QStringLiteral("/signupBusiness"));

    auto *business = page<SignupBusinessView>();
    type(business->shopNameField(), QStringLiteral("Fresh Fold Laundry"));
    type(business->phoneField(), kShopPhone);
    type(business->locationField(), QStringLiteral("Accra - Osu"));
    next(business->continueButton(), QStringLiteral("/signupTeam"));

    auto *team = page<SignupTeamView>();
    // The two members move the role box in opposite directions, one step up and one step down, so
    // both arrow keys get used.
    addMember(team, QStringLiteral("Ama Owusu"), QStringLiteral("0241112222"), QStringLiteral("246810"), -1);
    addMember(team, QStringLiteral("Yaw Boateng"), QStringLiteral("0243334444"), QStringLiteral("135790"), 1);
    // Checked before going on, because the "2 members" row on the last step depends on both having
    // been taken by the form.
    ASSERT_EQ(team->team().size(), 2);
    grab(QStringLiteral("1-team"));
    next(team->continueButton(), QStringLiteral("/signupDone"));

    auto *review = page<SignupDoneView>();
    EXPECT_EQ(review->rowValue(QStringLiteral("Team")), QStringLiteral("2 members"));
    tap(review->createButton());
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    EXPECT_TRUE(authState().isLoggedIn());
    // One tap on the create button must make one request. The same count is taken again at the end
    // of the test.
    ASSERT_EQ(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/sign-up")).size(), 1);
    // The members reach the device's staff list some time after home is shown, so the size is
    // polled rather than read once.
    ASSERT_TRUE(eventually([] { return AppData::staff().members().size() == 2; })) << "the team was pulled";
    grab(QStringLiteral("1-home"));

    // signOut() hands back the text of the question it was asked, which lets the test check the
    // wording after the dialog has gone.
    const QString asked = signOut();
    EXPECT_TRUE(asked.contains(QStringLiteral("Log out?"))) << asked.toStdString();
    EXPECT_FALSE(authState().isLoggedIn());

    logIn(kShopPhone, kPassword);
    // A fatal assertion inside logIn() ends only that helper, so the test has to look for it here
    // and stop by itself.
    if (HasFatalFailure()) return;
    EXPECT_FALSE(authState().offline());
    EXPECT_FALSE(AppData::cacheUser()) << "an owner session";
    // No step above adds a branch, so this one has to come with the shop and still be there after
    // signing in again.
    EXPECT_TRUE(AppData::branches().byId(QStringLiteral("BR-MAIN")));
    QStringList names;
    for (const StaffMember &m : AppData::staff().members()) names << m.name;
    // Sorted so that the comparison tests which members are there and not the order the list gives
    // them in.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Ama Owusu", "Yaw Boateng"})) << "the shop's data is there again";
    // Still one: neither signing out nor signing in may post the sign-up a second time.
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/sign-up")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, SignUpFlowTest, ::testing::Values(kPhoneSmall, kPhoneWide), widthName);

// Takes no size parameter, so its tests name the window size themselves when they call start().
class AccountFlowTest : public AcceptTest {};

// Flow 4: what each role's phone offers.
TEST_F(AccountFlowTest, EachRolesPhoneShowsItsDrawerButtonsAndSettings) {
    const QString attendance = QStringLiteral("Attendance"), analytics = QStringLiteral("Analytics"),
                  settings = QStringLiteral("Settings"), staff = QStringLiteral("Staff Management"),
                  branches = QStringLiteral("Branch Management");
    // One person's phone and what it must offer. The drawer list is compared as a whole, so a
    // missing entry, an extra one or a changed order fails the test.
    struct Case {
        QString role; // empty for the owner
        QString phone;
        QStringList drawer;
        bool createsOrders;
    };
    // Each step down the roles drops something: the manager loses the branches, auditing also
    // cannot create orders, and sales may create them but has no staff entry.
    const Case cases[] = {
        {QString(), owner.phone, {branches, staff, attendance, analytics, settings}, true},
        {QStringLiteral("manager"), QStringLiteral("0241000001"), {staff, attendance, analytics, settings}, true},
        {QStringLiteral("auditing"), QStringLiteral("0241000002"), {staff, attendance, analytics, settings}, false},
        {QStringLiteral("sales"), QStringLiteral("0241000003"), {attendance, analytics, settings}, true},
    };
    const QString pin = QStringLiteral("112233");
    // The staff users must be on the server before anyone tries to log in. The owner's case has an
    // empty role and is skipped, as that account comes from the fixture.
    for (const Case &c : cases)
        if (!c.role.isEmpty()) server.addStaffUser(tenant, c.phone, pin, c.role);
    start(kPhoneSmall);
    for (const Case &c : cases) {
        const std::string who = c.role.isEmpty() ? "owner" : c.role.toStdString();
        SCOPED_TRACE(who);
        logIn(c.phone, c.role.isEmpty() ? owner.password : pin);
        if (HasFatalFailure()) return;
        // A session without a staff role reads as an empty string here, which is how the owner's
        // case is written, so one comparison serves all four.
        EXPECT_EQ(AppData::staffRoleName().value_or(QString()), c.role);

        HomeView *home = homeView();
        ASSERT_NE(home, nullptr);
        // The button object is there for each role; what differs is whether it shows.
        EXPECT_EQ(home->buttons()->createButton()->isVisible(), c.createsOrders);
        AppDrawer *drawer = openDrawer();
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->entryLabels(), c.drawer);
        grab(QStringLiteral("4-drawer-") + QString::fromStdString(who));
        drawer->close();
        // Delivers pending deleteLater() requests now, so that a widget already given up is not
        // found by a later lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Settings: the owner edits; staff read the profile and the colours only.
        openFromDrawer(settings, QStringLiteral("/settings"));
        auto *hub = page<SettingsView>();
        ASSERT_NE(hub, nullptr);
        // A tile that was not built and one that is hidden both count as not offered.
        // isVisibleTo() asks about the tile relative to the hub, whatever the state of the windows
        // above it.
        EXPECT_EQ(hub->tile(QStringLiteral("Attendance Settings")) != nullptr &&
                      hub->tile(QStringLiteral("Attendance Settings"))->isVisibleTo(hub),
                  c.role.isEmpty());
        openSetting(QStringLiteral("Business Profile"), QStringLiteral("/businessProfile"));
        auto *profile = page<BusinessProfileView>();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->editButton() != nullptr, c.role.isEmpty());
        // Back to the settings hub, from where the next tile is opened.
        nav()->pop();
        settle();
        openSetting(QStringLiteral("Appearance"), QStringLiteral("/appearance"));
        auto *colours = page<AppearanceView>();
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(colours->applyButton() != nullptr, c.role.isEmpty());
        if (!c.role.isEmpty()) {
            EXPECT_EQ(colours->subtitle(), QStringLiteral("Your shop owner chooses the colors for the team."));
        }
        nav()->pop();
        settle();

        // Leaves the phone signed out, which the next pass of the loop needs for its own logIn().
        signOut();
        if (HasFatalFailure()) return;
    }
}

// Flow 9: a change still queued at sign-out is kept, and sent once the owner is back.
TEST_F(AccountFlowTest, AChangeQueuedAtSignOutIsSentAfterSigningInAgain) {
    start(kPhoneSmall);
    logInOwner();
    if (HasFatalFailure()) return;
    // The server goes away: the new customer stays queued on the device.
    server.stop();
    Customer kept;
    kept.id = QStringLiteral("CUS-KEPT0001");
    kept.name = QStringLiteral("Efua Kept");
    kept.phone = QStringLiteral("0244999000");
    AppData::customers().add(kept);
    flush();
    // Exactly one, since the count goes into the sign-out question that is checked below.
    ASSERT_EQ(queued(QStringLiteral("customers"), QStringLiteral("create")), 1);
    const QString asked = signOut();
    EXPECT_TRUE(asked.contains(SettingsView::logoutMessage(1))) << asked.toStdString();
    EXPECT_EQ(queued(QStringLiteral("customers"), QStringLiteral("create")), 1) << "kept on the device";
    ASSERT_TRUE(server.restart());
    // The server is back but nobody is signed in, so the customer must not have been sent yet.
    // Without this check the later count of 1 would not show that signing in caused it.
    EXPECT_EQ(countOnServer(shop().customers, kept.id), 0);

    logInOwner();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(eventually([&] { return countOnServer(shop().customers, kept.id) == 1; }))
        << "sent after signing in again";
    EXPECT_TRUE(eventually([] { return queued(QStringLiteral("customers")) == 0; }));
    // Counted again once the queue is empty, so that a second send of the same customer would show
    // up as 2.
    EXPECT_EQ(countOnServer(shop().customers, kept.id), 1);
}


// The settings screen is left while sign-out waits for a change on its way to the server:
// the sign-out still ends at the sign-in screen, signed out.
TEST_F(AccountFlowTest, SignOutFinishesAfterTheSettingsScreenWasLeft) {
    start(kPhoneSmall);
    logInOwner();
    if (HasFatalFailure()) return;
    // Nothing else may be on its way to the server, or the later wait for one held request would
    // not be about this customer alone.
    ASSERT_TRUE(quiet());
    openFromDrawer(QStringLiteral("Settings"), QStringLiteral("/settings"));
    auto *settings = page<SettingsView>();
    ASSERT_NE(settings, nullptr);
    // The hold has to be set before the customer is added and flushed, or the request could pass
    // before it is caught.
    server.holdNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/customers"));
    Customer sent;
    sent.id = QStringLiteral("CUS-SENT0001");
    sent.name = QStringLiteral("Efua Sent");
    sent.phone = QStringLiteral("0244999111");
    AppData::customers().add(sent);
    flush();
    ASSERT_TRUE(eventually([&] { return server.heldCount() == 1; }));
    tap(settings->logoutButton());
    ASSERT_TRUE(eventually([&] { return dialogShown(); }));
    ASSERT_TRUE(answer(true));
    // Sign-out now waits for the held send; the user goes back meanwhile.
    QCoreApplication::processEvents();
    // Still signed in after the question was answered with yes: this shows that sign-out is really
    // waiting, and that the test is not just watching one that had already ended.
    ASSERT_TRUE(authState().isLoggedIn());
    click(findByName<QAbstractButton>(settings, QStringLiteral("backButton")));
    ASSERT_TRUE(landsOn(QStringLiteral("/home")));
    // The screen must be gone before the held request is let go, so that the rest of the sign-out
    // runs without it. `settings` must not be used from here on.
    ASSERT_TRUE(eventually([&] { return page<SettingsView>() == nullptr; }));
    server.releaseHeld();
    EXPECT_TRUE(eventually([&] { return !authState().isLoggedIn() && path() == QStringLiteral("/login"); }))
        << "still on " << path().toStdString();
}

} // namespace
