/*
 * Drives the desktop window through real clicks, key presses and dialogs against the fake shop
 * server, and checks what the shell shows and which sections, refreshes and sign-outs follow. The
 * window tests call openApp first and then sign in through the page, since the shell, its pane and
 * its controller exist only once the user is in. Anything the opening or the sign-in reads, such
 * as the refresh interval or a scripted server failure, has to be set before that step. Refreshes,
 * toasts and deletions arrive through the event loop, so the tests wait on a condition before they
 * check. The plain TEST cases cover the text functions and the controller without a window.
 */
#include "shell_fixture.h"

#include "core/data/app_data_notifier.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/nav_item.h"
#include "desktop/shell/brand_header.h"
#include "desktop/shell/nav_pane.h"
#include "desktop/shell/sign_out.h"
#include "desktop/shell/sync_status_line.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace corvela::test {

// The order of the result is that of the array below, so the lists expected for the roles have to
// follow the same order. A section added to the application has to be added to the array too, or
// it goes unnoticed here.
QStringList ShellTest::visibleNavigation() const {
    QStringList out;
    // Before sign-in there is no shell, and the answer is an empty list rather than a failed test.
    if (!shell()) return out;
    using desk::DesktopSection;
    const DesktopSection all[] = {DesktopSection::dashboard,     DesktopSection::orders,   DesktopSection::customers,
                                  DesktopSection::attendance,    DesktopSection::staff,    DesktopSection::branches,
                                  DesktopSection::reports,       DesktopSection::notifications,
                                  DesktopSection::settings};
    // An item counts only when it exists and is visible, so a pane may either leave out or hide
    // what a role cannot open.
    for (DesktopSection section : all)
        if (desk::NavItem *item = shell()->pane()->item(section); item && item->isVisible()) out << item->text();
    return out;
}

namespace {

using desk::DesktopSection;

// One row for each role: the labels its pane must show, in the order visibleNavigation reports
// them, and whether it may start an order.
struct RoleCase {
    const char *role;
    QStringList navigation;
    bool writesOrders;
};

// GoogleTest finds this by argument lookup and prints the role in a failure instead of the bytes
// of the struct.
void PrintTo(const RoleCase &c, std::ostream *os) { *os << c.role; }

class ShellRoleTest : public ShellTest, public ::testing::WithParamInterface<RoleCase> {};

// Each role's pane and its Ctrl+digit table, pressed on the keyboard against a real
// sign-in with that role's token.
TEST_P(ShellRoleTest, ShowsTheRolesSectionsAndMapsCtrlDigitsToThem) {
    const RoleCase &c = GetParam();
    openApp();
    signInAs(QString::fromLatin1(c.role));
    ASSERT_NE(shell(), nullptr);
    // The labels are checked against the table's own list; the digit loop further down takes its
    // order from navigationList.
    EXPECT_EQ(visibleNavigation(), c.navigation);
    EXPECT_EQ(shell()->shownSection(), DesktopSection::dashboard);
    EXPECT_EQ(shell()->pane()->width(), 256);
    saveGrab(app.get(), picture(QStringLiteral("shell-") + QString::fromLatin1(c.role)));

    const QList<DesktopSection> navigation = desk::navigationList();
    // Digits count from one and the list from zero: Ctrl+2 must open navigation.at(1). With a list
    // of six sections, Ctrl+7 to Ctrl+9 have nothing to open and the dashboard has to stay.
    for (int n = 1; n <= 9; ++n) {
        // Starting from the dashboard each time keeps the previous digit's section from passing as
        // the result of this one.
        controller()->go(DesktopSection::dashboard);
        // Qt's digit key codes are consecutive, so Key_0 + 3 is Key_3.
        press(Qt::Key(Qt::Key_0 + n), Qt::ControlModifier);
        const DesktopSection expected = n <= navigation.size() ? navigation.at(n - 1) : DesktopSection::dashboard;
        EXPECT_EQ(controller()->section(), expected) << "Ctrl+" << n;
        EXPECT_EQ(shell()->shownSection(), expected) << "Ctrl+" << n;
        const desk::NavItem *marked = shell()->pane()->item(expected);
        EXPECT_TRUE(marked && marked->isChecked()) << "Ctrl+" << n;
    }
    // A section the role may not open is refused without a word.
    controller()->go(DesktopSection::reports);
    // The std::string on the right makes this a comparison of text; two plain char pointers would
    // compare addresses.
    EXPECT_EQ(controller()->section(), c.role == std::string("owner") ? DesktopSection::reports : DesktopSection::dashboard);
    // The keypad's digits are not the section keys, nor is Ctrl+Shift.
    controller()->go(DesktopSection::dashboard);
    // The second entry is Orders in each row of the table, so a press wrongly taken as Ctrl+2
    // would move the section away from the dashboard.
    press(Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier);
    press(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller()->section(), DesktopSection::dashboard);

    // New order from the keyboard and from the pane's button.
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(controller()->section(), c.writesOrders ? DesktopSection::orders : DesktopSection::dashboard);
    // The tick counts requests over the controller's whole life, so the numbers further down build
    // on this one.
    EXPECT_EQ(controller()->newOrderTick(), c.writesOrders ? 1 : 0);
    // Customers is open to each of the four roles and differs from both the dashboard and Orders,
    // so a refused click shows as a section that did not move.
    controller()->go(DesktopSection::customers);
    click(find<QPushButton>(QStringLiteral("sidebar-new-order")));
    EXPECT_EQ(controller()->section(), c.writesOrders ? DesktopSection::orders : DesktopSection::customers);
    EXPECT_EQ(controller()->newOrderTick(), c.writesOrders ? 2 : 0);
    // The placeholder pages take no requests, so an accepted one is still pending here.
    EXPECT_EQ(controller()->newOrderPending(), c.writesOrders);

    // Ctrl+N held down: every repeat of the key asks again.
    controller()->go(DesktopSection::dashboard);
    // Key events need a receiver; the window itself stands in when no widget holds the focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : app.get();
    // One first press and two auto-repeats, with no release between them, as a held key sends
    // them. For a role that writes orders the tick goes from 2 to 5.
    for (const bool repeat : {false, true, true})
        QTest::simulateEvent(target, true, Qt::Key_N, Qt::ControlModifier, QString(), repeat);
    QTest::simulateEvent(target, false, Qt::Key_N, Qt::ControlModifier, QString(), false);
    EXPECT_EQ(controller()->newOrderTick(), c.writesOrders ? 5 : 0);
}

// The lambda at the end makes the role the suffix of the test name, so roles have to be unique and
// hold only characters GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(
    Roles, ShellRoleTest,
    ::testing::Values(
        RoleCase{"owner",
                 {"Dashboard", "Orders", "Customers", "Attendance", "Staff", "Branches", "Reports", "Notifications",
                  "Settings"},
                 true},
        RoleCase{"manager", {"Dashboard", "Orders", "Customers", "Attendance", "Staff", "Notifications", "Settings"}, true},
        RoleCase{"auditing",
                 {"Dashboard", "Orders", "Customers", "Attendance", "Staff", "Notifications", "Settings"},
                 false},
        RoleCase{"sales", {"Dashboard", "Orders", "Customers", "Attendance", "Notifications", "Settings"}, true}),
    [](const ::testing::TestParamInfo<RoleCase> &role) { return std::string(role.param.role); });

TEST_F(ShellTest, PagesLiveOnlyWhileTheirSectionIsShown) {
    openApp();
    signInThroughPage(ownerPhone, ownerPassword);
    click(shell()->pane()->item(DesktopSection::customers));
    // QPointer turns null when the widget is destroyed, which is how the test later sees that the
    // page was discarded.
    QPointer<QWidget> customers = shell()->currentPage();
    ASSERT_TRUE(customers);
    // A click leaves no focus mark on the item.
    EXPECT_FALSE(shell()->pane()->item(DesktopSection::customers)->hasFocus());
    // What the user typed into the page survives a revision of the data.
    auto *box = new QLineEdit(customers);
    // A child added to a parent that is already visible stays hidden until it is shown, and a
    // hidden box could not take the click or the focus.
    box->show();
    click(box);
    typeText(box, QStringLiteral("Ama Men"));
    // The text has 7 characters, so one step left puts the cursor at 6. A box that was rebuilt or
    // refilled with the same text would not keep that position.
    pressKey(box, Qt::Key_Left);
    AppData::shop().save(ShopProfile{.shopName = QStringLiteral("Osu Fresh")}, false);
    // The new name in the header proves that the revision has reached the shell; without this wait
    // the checks below could run before anything had changed.
    ASSERT_TRUE(waitUntil([&] { return shell()->pane()->header()->shopName() == QStringLiteral("Osu Fresh"); }));
    EXPECT_EQ(shell()->currentPage(), customers);
    EXPECT_EQ(box->text(), QStringLiteral("Ama Men"));
    EXPECT_EQ(box->cursorPosition(), 6);
    EXPECT_TRUE(box->hasFocus());
    // Choosing the same section keeps the page; another one discards it.
    click(shell()->pane()->item(DesktopSection::customers));
    EXPECT_EQ(shell()->currentPage(), customers);
    click(shell()->pane()->item(DesktopSection::reports));
    // Waiting allows for a deletion that is carried out later by the event loop.
    EXPECT_TRUE(waitUntil([&] { return customers.isNull(); }));
    EXPECT_EQ(shell()->shownSection(), DesktopSection::reports);
    // The shortcuts still work after the page with the focus went.
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(shell()->shownSection(), DesktopSection::dashboard);
}

TEST_F(ShellTest, ASectionTheRoleLostShowsTheDashboardUntilTheNextChoice) {
    openApp();
    signInThroughPage(ownerPhone, ownerPassword);
    // Branches is the sixth entry of the owner's list, and the sales role does not have it.
    press(Qt::Key_6, Qt::ControlModifier);
    ASSERT_EQ(shell()->shownSection(), DesktopSection::branches);
    AppData::setStaffSessionFacts(QStringLiteral("7"), QStringLiteral("sales"));
    app->rebuild();
    // The controller keeps the section that was chosen while the shell falls back to the
    // dashboard, so the two values differ on purpose here.
    EXPECT_EQ(controller()->section(), DesktopSection::branches);
    EXPECT_EQ(shell()->shownSection(), DesktopSection::dashboard);
    EXPECT_TRUE(shell()->pane()->item(DesktopSection::dashboard)->isChecked());
    EXPECT_FALSE(shell()->pane()->item(DesktopSection::branches)->isVisible());
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

TEST_F(ShellTest, HeaderNamesTheShopOrYourShop) {
    openApp();
    // The failure is set before sign-in because the first refresh follows it at once, and it holds
    // for every request so that a second try cannot bring the name in.
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"), 500, Json::object(), FakeShopServer::kAlways);
    signInThroughPage(ownerPhone, ownerPassword);
    // With a stored profile the header would have a real name to show, and the check below would
    // not reach the fallback.
    ASSERT_FALSE(appdata::currentShop().has_value());
    EXPECT_EQ(shell()->pane()->header()->shopName(), QStringLiteral("Your shop"));
}

TEST(ShellController, HandsNewOrdersAndOrdersToTheOrdersPage) {
    // This test has no fixture to clear the application data, so it does so itself before the
    // controller is made.
    AppData::resetForTesting();
    desk::ShellController controller;
    // An Orders page as the Orders page takes the requests: on start and on each change.
    int formsOpened = 0;
    QStringList selected;
    auto ordersPage = [&] {
        if (controller.takeNewOrderRequest()) ++formsOpened;
        if (const auto id = controller.focusOrder()) {
            selected << *id;
            controller.clearFocusOrder();
        }
    };
    // Taking the request uses it up, so one start of a new order opens one form however many
    // places ask afterwards.
    QObject::connect(&controller, &desk::ShellController::newOrderTickChanged, [&] {
        if (controller.takeNewOrderRequest()) ++formsOpened;
    });
    QObject::connect(&controller, &desk::ShellController::focusOrderChanged, [&](const std::optional<QString> &id) {
        // The signal also carries an empty value, which is no order to select and is skipped.
        if (id) {
            selected << *id;
            controller.clearFocusOrder();
        }
    });
    controller.startNewOrder();
    EXPECT_EQ(formsOpened, 1);
    EXPECT_EQ(controller.section(), DesktopSection::orders);
    // The listener has already taken the request, so a second taker must get nothing.
    EXPECT_FALSE(controller.takeNewOrderRequest());
    controller.openOrder(QStringLiteral("TR-1A2B3C4D"));
    // Opening the same order again has to reach the page again, so the list ends with the id
    // twice.
    controller.openOrder(QStringLiteral("TR-1A2B3C4D"));
    EXPECT_EQ(selected, (QStringList{"TR-1A2B3C4D", "TR-1A2B3C4D"}));

    // From another section with no Orders page listening: the page takes it when it starts.
    desk::ShellController later;
    // No signal of this controller is connected, so the request has to wait inside it until
    // takeNewOrderRequest is called, and then be handed out once.
    later.go(DesktopSection::customers);
    later.startNewOrder();
    EXPECT_TRUE(later.newOrderPending());
    EXPECT_TRUE(later.takeNewOrderRequest());
    EXPECT_FALSE(later.takeNewOrderRequest());
    Q_UNUSED(ordersPage);
}

TEST(ShellBadge, CountsUpToNinetyNine) {
    // 99 is the last count shown as it is; from 100 on the text stays at 99+, and zero gives an
    // empty text.
    const std::pair<int, const char *> cases[] = {{0, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {150, "99+"}};
    for (const auto &[count, text] : cases) EXPECT_EQ(desk::NavItem::badgeText(count), QString::fromLatin1(text)) << count;
}

TEST_F(ShellTest, NotificationsBadgeFollowsTheUnreadCount) {
    Json &notices = server.shop(tenant)->notifications;
    // 150 unread entries go well past the point where the badge stops counting.
    for (int i = 0; i < 150; ++i) {
        Json n = Json::object();
        n["id"] = "N-" + std::to_string(i);
        n["category"] = "order";
        n["type"] = "order.created";
        n["title"] = "New order";
        n["message"] = "An order came in.";
        n["createdAt"] = "2026-12-14T09:00:00.000Z";
        n["readAt"] = nullptr;
        n["revision"] = 1;
        notices.push_back(n);
    }
    openApp();
    // openApp creates the center through services(), so it cannot be started any earlier.
    runTask(center->start(&authState()));
    desk::NavItem *item = nullptr;
    signInThroughPage(ownerPhone, ownerPassword);
    item = shell()->pane()->item(DesktopSection::notifications);
    // 100 unread are enough for the capped text; the badge is then compared with the center's own
    // count, not with 150.
    ASSERT_TRUE(waitUntil([&] { return center->unreadCount() >= 100; }));
    EXPECT_EQ(item->badge(), center->unreadCount());
    EXPECT_EQ(desk::NavItem::badgeText(item->badge()), QStringLiteral("99+"));
    runTask(center->markAllRead());
    ASSERT_TRUE(waitUntil([&] { return item->badge() == 0; }));
}

TEST(ShellSyncStatus, FirstMatchingConditionWins) {
    using K = desk::SyncStatus::Kind;
    // The four flags are in the order in which evaluate takes them.
    struct Case {
        bool offline, needsReview, syncing, refreshing;
        K kind;
        const char *text;
        bool highlighted;
    };
    // Being offline alone needs nothing of the user; a change to review does, offline too.
    const Case cases[] = {
        {true, false, true, true, K::offline, "Offline \u00B7 saving on this PC", true},
        {true, true, true, true, K::attention, "Changes need attention", true},
        {false, true, true, true, K::attention, "Changes need attention", true},
        {false, false, true, false, K::syncing, "Syncing\u2026", false},
        {false, false, false, true, K::syncing, "Syncing\u2026", false},
        {false, false, false, false, K::saved, "All changes saved", false},
    };
    // The table shows the precedence: a change to review beats offline, offline beats syncing or
    // refreshing, and with no flag set everything is saved. So offline with both kinds of work
    // running still reads as offline.
    for (const Case &c : cases) {
        const auto s = desk::SyncStatus::evaluate(c.offline, c.needsReview, c.syncing, c.refreshing);
        EXPECT_EQ(s.kind, c.kind) << c.text;
        // The texts hold a middle dot and an ellipsis, which are more than one byte each in UTF-8.
        EXPECT_EQ(s.text, QString::fromUtf8(c.text));
        EXPECT_EQ(s.highlighted, c.highlighted) << c.text;
    }
    EXPECT_EQ(desk::SyncStatus::tooltip(std::nullopt), QStringLiteral("Press F5 to refresh"));
    // 03:35 UTC is 09:05 in the tests' time zone.
    const QDateTime at(QDate(2026, 12, 14), QTime(3, 35), Qt::UTC);
    EXPECT_EQ(desk::SyncStatus::tooltip(at), QStringLiteral("Last refreshed 09:05 \u00B7 F5 to refresh"));
}

TEST_F(ShellTest, StatusLineFollowsTheSyncEngineAndTheRefresher) {
    openApp();
    signInThroughPage(ownerPhone, ownerPassword);
    auto *text = find<QLabel>(QStringLiteral("syncStatusText"));
    auto *line = find<desk::SyncStatusLine>(QStringLiteral("syncStatus"));
    EXPECT_EQ(text->text(), QStringLiteral("All changes saved"));
    EXPECT_TRUE(line->toolTip().startsWith(QStringLiteral("Last refreshed ")));
    // Holding the answer keeps the refresh running for as long as the test needs to read the line;
    // otherwise the pass could end first.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders"));
    press(Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(text->text(), QStringLiteral("Syncing\u2026"));
    server.releaseHeld();
    // The pass has to end before the error is recorded, so that the change of text comes from the
    // error alone.
    ASSERT_TRUE(waitUntil([&] { return !DesktopRefresh::instance().busy(); }));
    OpLogSync::recordError(QStringLiteral("Sync paused: disk full"));
    EXPECT_EQ(text->text(), QStringLiteral("Changes need attention"));
}

// Counts the refresh passes that start.
struct PassCounter {
    int passes = 0;
    // It starts as false, so a counter made during a running pass would count that pass at its
    // next signal. Make it while the refresher is idle.
    bool wasBusy = false;
    QMetaObject::Connection connection;
    PassCounter() {
        // The lambda keeps a pointer to this object, so a counter has to stay where it was made
        // until its destructor disconnects.
        connection = QObject::connect(&DesktopRefresh::instance(), &DesktopRefresh::changed, [this] {
            const bool busy = DesktopRefresh::instance().busy();
            // Only the step from idle to busy counts: signals reading busy, busy, idle, busy make
            // two passes.
            if (busy && !wasBusy) ++passes;
            wasBusy = busy;
        });
    }
    ~PassCounter() { QObject::disconnect(connection); }
};

TEST_F(ShellTest, RefreshesOnOpeningAndOnTheTimerOnlyOnline) {
    // services() copies the interval while openApp runs, so a later change would not reach the
    // shell.
    refreshInterval = std::chrono::milliseconds(20);
    openApp();
    {
        PassCounter counter;
        signInThroughPage(ownerPhone, ownerPassword);
        int ticks = 0;
        const auto ticking = QObject::connect(shell()->refreshTimer(), &QTimer::timeout, [&] { ++ticks; });
        // Opening the shell accounts for one pass; a second one shows that the timer starts passes
        // too.
        EXPECT_TRUE(waitUntil([&] { return ticks >= 3 && counter.passes >= 2; }));
        QObject::disconnect(ticking);
        // At 20 ms a new pass could begin as soon as one ends, so the timer stops before the wait
        // for idle.
        shell()->refreshTimer()->stop();
        ASSERT_TRUE(waitUntil([] { return !DesktopRefresh::instance().busy(); }));
    }
    // Offline: once on opening, never on the timer, again on F5.
    authState().setLoggedIn(false);
    ASSERT_TRUE(waitUntil([&] { return app->authPage() != nullptr; }));
    // With log-in connections closed, signing in has to rely on the credential saved by the online
    // sign-in. The login state was dropped directly above because a real sign-out would have
    // removed that credential.
    server.closeNext(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/log-in"), FakeShopServer::kAlways);
    PassCounter counter;
    signInThroughPage(ownerPhone, ownerPassword);
    ASSERT_TRUE(authState().offline());
    int ticks = 0;
    const auto ticking = QObject::connect(shell()->refreshTimer(), &QTimer::timeout, [&] { ++ticks; });
    // Three ticks without a new pass show that the timer runs but asks for nothing while offline.
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3 && !DesktopRefresh::instance().busy(); }));
    QObject::disconnect(ticking);
    EXPECT_EQ(counter.passes, 1);
    press(Qt::Key_F5);
    // There is no wait here: the pass has to start while the key press is being handled.
    EXPECT_EQ(counter.passes, 2);
}

// Queued changes replace the plain reassurance, and the offline sentence comes last when both
// apply.
TEST(ShellSignOut, MessageCountsTheQueuedChanges) {
    EXPECT_EQ(desk::signOutMessage(0), QStringLiteral("You can sign back in at any time."));
    EXPECT_EQ(desk::signOutMessage(1), QStringLiteral("1 change have not reached the server yet. They stay on this "
                                                      "computer and sync after you sign in again."));
    EXPECT_EQ(desk::signOutMessage(3), QStringLiteral("3 changes have not reached the server yet. They stay on this "
                                                      "computer and sync after you sign in again."));
    // Signing out removes the saved credential: without the server there is no signing in.
    EXPECT_EQ(desk::signOutMessage(0, true),
              QStringLiteral("You are offline: signing in again will need an internet connection."));
    EXPECT_EQ(desk::signOutMessage(1, true),
              QStringLiteral("1 change have not reached the server yet. They stay on this computer and sync after you "
                             "sign in again. You are offline: signing in again will need an internet connection."));
}

TEST_F(ShellTest, SignOutWhileTheServerCannotBeReachedSaysSigningInNeedsTheConnection) {
    openApp();
    signInThroughPage(ownerPhone, ownerPassword);
    ASSERT_TRUE(waitUntil([] { return !DesktopRefresh::instance().busy(); }));
    // Nothing is queued: what the question says follows the server's reach alone.
    const auto askedAfterRefresh = [&]() -> QString {
        // Made before F5 is pressed, so the wait below ends with this refresh and not with an
        // earlier one.
        PassCounter counter;
        // Back in the window after the question before (offscreen windows do not take the
        // activation back by themselves).
        QApplication::setActiveWindow(app.get());
        press(Qt::Key_F5);
        // GoogleTest's fatal assertions need a function returning void, so a step that fails here
        // returns a text that cannot match the expected message.
        if (!waitUntil([&] { return counter.passes == 1 && !DesktopRefresh::instance().busy(); })) return QStringLiteral("no refresh");
        click(find(QStringLiteral("nav-sign-out")));
        if (!waitUntil([] { return openDialog() != nullptr; })) return QStringLiteral("no question");
        return openDialog()->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text();
    };
    EXPECT_EQ(askedAfterRefresh(), QStringLiteral("You can sign back in at any time."));
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));

    server.stop();
    // The sign-in itself was online; the refresh inside the helper is what finds the server gone
    // and changes the question.
    EXPECT_EQ(askedAfterRefresh(), desk::signOutMessage(0, true));
    saveGrab(app.get(), picture(QStringLiteral("sign-out-offline")));
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    ASSERT_TRUE(server.restart());
    EXPECT_TRUE(authState().isLoggedIn());
}

// The number makes the id and the name distinct, so branches queued one after another do not
// collide.
Branch aBranch(qint64 n) {
    Branch b;
    b.id = QStringLiteral("BR-Q%1").arg(n);
    b.name = QStringLiteral("Branch %1").arg(n);
    b.address = QStringLiteral("Accra");
    return b;
}

TEST_F(ShellTest, SignOutAsksWithTheQueuedCountAndTheChangesSyncAfterSigningInAgain) {
    openApp();
    signInThroughPage(ownerPhone, ownerPassword);
    // The engine is not running, so what is queued stays queued.
    for (int queued : {0, 1, 3}) {
        // Each round tops up what is already queued: the round for 3 starts at 1 and adds two. The
        // count doubles as the branch number, giving BR-Q0, BR-Q1 and BR-Q2.
        while (runTask(AppData::db().opCount()) < queued) {
            AppData::branches().add(aBranch(runTask(AppData::db().opCount())));
            // The add has to be written out before the loop reads the count again, or the same
            // number could be used twice.
            runTask(AppData::flush());
        }
        click(find(QStringLiteral("nav-sign-out")));
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; })) << queued;
        QDialog *dialog = openDialog();
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Sign out?"));
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(), desk::signOutMessage(queued));
        // The dialog keeps the shell's shortcuts out.
        press(Qt::Key_3, Qt::ControlModifier);
        // Ctrl+3 would have opened Customers for the owner.
        EXPECT_EQ(controller()->section(), DesktopSection::dashboard);
        if (queued == 1) saveGrab(app.get(), picture(QStringLiteral("sign-out")));
        // The last round leaves its dialog open, and the answer after the loop is given to that
        // one.
        if (queued < 3) {
            ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
            ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
            EXPECT_TRUE(authState().isLoggedIn());
        }
    }
    ASSERT_TRUE(answerDialog(QStringLiteral("Sign out")));
    ASSERT_TRUE(waitUntil([&] { return app->authPage() != nullptr; }));
    EXPECT_FALSE(authState().isLoggedIn());
    // Signed out, the page wears the built-in colours again.
    EXPECT_EQ(app->theme()->brand().primary, QColor(QStringLiteral("#B84E2F")));
    EXPECT_FALSE(runTask(AuthTokenStore().readAccessToken()).has_value());

    // The engine starts only now, so the three branches can reach the server only from a queue
    // that outlived the sign-out.
    OpLogSync::start();
    signInThroughPage(ownerPhone, ownerPassword);
    ASSERT_TRUE(waitUntil([&] { return server.shop(tenant)->branches.size() >= 3; }));
    // An empty queue shows that the changes were also settled locally, not just received by the
    // server.
    ASSERT_TRUE(waitUntil([] { return runTask(AppData::db().opCount()) == 0; }));
}

TEST_F(ShellTest, AFailedSignOutSaysWhyAndKeepsTheUserSignedIn) {
    openApp();
    signInThroughPage(ownerPhone, ownerPassword);
    // Closing the database makes the count of queued changes fail, so the sign-out stops before
    // there is a question to ask. The teardown checks for a closed database and does not close it
    // again.
    runTask(AppData::db().close());
    click(find(QStringLiteral("nav-sign-out")));
    QWidget *toast = waitForToast(app.get());
    ASSERT_NE(toast, nullptr);
    // The cast is unchecked and relies on waitForToast returning an InfoBar.
    EXPECT_EQ(static_cast<desk::InfoBar *>(toast)->severity(), desk::InfoBarSeverity::Error);
    EXPECT_FALSE(static_cast<desk::InfoBar *>(toast)->message().isEmpty());
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_NE(shell(), nullptr);
}

TEST_F(ShellTest, AFailedLogoutSaysWhyAndKeepsTheUserSignedIn) {
    openApp();
    signInThroughPage(ownerPhone, ownerPassword);
    // Set after sign-in, which needs clients of its own. The next one requested throws, so here
    // the failure comes after the question has been answered.
    clientsLeft = 0;
    click(find(QStringLiteral("nav-sign-out")));
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    ASSERT_TRUE(answerDialog(QStringLiteral("Sign out")));
    QWidget *toast = waitForToast(app.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(static_cast<desk::InfoBar *>(toast)->severity(), desk::InfoBarSeverity::Error);
    EXPECT_EQ(static_cast<desk::InfoBar *>(toast)->message(), QStringLiteral("The secure store is locked."));
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_NE(shell(), nullptr);
    // The saved token has to outlast the failure, or the user would appear signed in without a
    // credential.
    EXPECT_TRUE(runTask(AuthTokenStore().readAccessToken()).has_value());
}

} // namespace
} // namespace corvela::test
