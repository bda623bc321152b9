// Every phone route, and the sheets and dialogs that matter, grabbed at 390 and 599 px wide
// into one folder, so that a person can look at them side by side: the same margins, type
// sizes and controls everywhere.

#include "accept_fixture.h"

#include "desktop/controls/date_picker.h"
#include "features/auth/views/signup_team_view.h"
#include "features/auth/views/team_member_form.h"
#include "desktop/desktop_theme.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/analytics/views/analytics_view.h"
#include "features/analytics/views/revenue_trends_chart.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/customers/views/quick_create_customer_sheet.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/views/order_details.h"
#include "features/orders/views/payment_sheet.h"
#include "features/orders/views/status_picker_sheet.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "phone_widgets/phone_button.h"
#include "features/customers/views/customer_card_list.h"
#include "features/customers/views/customers_view.h"
#include "features/home/views/bottom_nav_bar.h"
#include "features/home/views/full_width_button.h"
#include "features/home/views/main_home_buttons.h"
#include "phone_widgets/notification_bell.h"
#include "features/home/views/navigation_cubit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QToolTip>

using namespace corvela;
using namespace corvela::test;

namespace {

// A shop with one order, branch, member and customer on the device and the server.
class ShopScreensTest : public AcceptTest {
protected:
    // Returns equal values on each call, so the seeded order, the routes and the review screen all
    // speak of the same customer id without sharing an object.
    static Customer customer() {
        Customer c;
        c.id = QStringLiteral("CUS-AMA00001");
        c.name = QStringLiteral("Ama Mensah");
        c.phone = QStringLiteral("0244000111");
        c.address = QStringLiteral("Osu, Accra");
        return c;
    }
    // Fills the three records the caller passes in, so that routes can be opened with them later.
    // The order, branch, member, shop profile and attendance rules are put on the device and also
    // in the server's data, so that a pull does not find the two sides different. Needs a
    // signed-in session, and the caller must check HasFatalFailure() afterwards.
    void seedShop(Order &o, Branch &b, StaffMember &m) {
        // Waits for running traffic to end first, so that a sync from signing in does not cross
        // with the records written here.
        ASSERT_TRUE(quiet());
        const ShopProfile p = shopProfile(0.15);
        shop().profile = p.toJson();
        AppData::shop().save(p, false);
        AttendanceSettings rules;
        rules.shiftStart = QStringLiteral("08:00");
        rules.shiftEnd = QStringLiteral("18:00");
        // The save is a task here, and runTask sees it through before the same rules are given to
        // the server.
        runTask(AppData::attendanceSettings().save(rules, false));
        shop().attendanceSettings = rules.toJson();
        AppData::customers().add(customer(), false);
        o = order(QStringLiteral("TR-SCREEN01"), 120, customer().id);
        o.customer = customer();
        OrderItem second;
        second.name = QStringLiteral("Duvet Cover");
        second.price = 45;
        o.items << second;
        // Nothing here adds up the items, so the total is set by hand to match them: 120 from the
        // order helper plus 45 for the duvet cover makes 165.
        o.amount = 165;
        // The order goes to the device, and then to the server, only after its customer, second
        // item and amount are in place, so both get the same finished record.
        holdOrder(o);
        shop().orders.push_back(o.toJson());
        b.id = QStringLiteral("BR-OSU00001");
        b.name = QStringLiteral("Osu");
        b.status = BranchStatus::active;
        holdBranch(b);
        shop().branches.push_back(b.toJson());
        m.id = QStringLiteral("ST-AMA00001");
        m.name = QStringLiteral("Ama Owusu");
        m.role = StaffRole::sales;
        m.phone = QStringLiteral("0244000222");
        m.email = QStringLiteral("ama@freshfold.com");
        m.workLocation = QStringLiteral("Main Branch");
        holdMember(m);
        serveMember(m);
        flush();
    }
    // The owner signed in on a small phone to a shop seeded as above.
    void openSeededShop(Order &o, Branch &b, StaffMember &m) {
        start(kPhoneSmall);
        logInOwner();
        // Without a session there is no shop to seed. The failure stays recorded, so callers can
        // find it with HasFatalFailure() after this returns.
        if (HasFatalFailure()) return;
        seedShop(o, b, m);
    }
    // A screen reached one way from another: the way (a drawer entry, a settings tile),
    // its path, its screen and its title.
    struct Reached {
        // `screen` is the full class name with its namespace, passed on to expectScreen. It tells
        // apart screens that share a title, such as the two called "Notifications".
        QString way, path;
        const char *screen;
        QString title;
    };
    // Opens each screen its way, checks it, and leaves it by its back button to backTo.
    void visitEach(const std::function<void(const QString &, const QString &)> &open, const QString &backTo,
                   std::initializer_list<Reached> screens) {
        // The screens form a chain: each must be left for backTo, because the next one is opened
        // from there. A fatal failure in open or in leaving therefore ends the whole visit, as the
        // remaining taps would land on the wrong screen.
        for (const Reached &r : screens) {
            open(r.way, r.path);
            if (HasFatalFailure()) return;
            expectScreen(r.way, r.screen, r.title);
            leaveByBack(backTo);
            if (HasFatalFailure()) return;
        }
    }
    // Looks for a sheet of the wanted type among the window's children and polls, as the sheet may
    // be built some time after the tap. Gives null when no such sheet exists, so callers test the
    // result.
    template <typename T> T *shownSheet() {
        T *found = nullptr;
        eventually([&] { return (found = window->findChild<T *>()) && found->isVisible(); });
        return found;
    }
};

// The picture run, made once for each phone width. shoot() opens and checks a route and hands over
// to save(); back() takes the screen off again, so most routes start from the same place.
class AllScreensTest : public ShopScreensTest, public ::testing::WithParamInterface<QSize> {
protected:
    // Opens the route over what is shown, lets its loading end, checks that its own
    // screen with its title is what a person sees, and grabs it.
    void shoot(const QString &name, const RouteRequest &request, const char *screen, const QString &title,
               bool replace = false) {
        if (replace) nav()->go(request);
        else nav()->open(request);
        settle();
        // Screens start background tasks that nobody waits for. The picture is taken when none of
        // them is running, so that it does not show a half-loaded list.
        eventually([] { return forgottenTasksRunning() == 0; });
        // Lets the results of those tasks reach the widgets before the screen is checked.
        QCoreApplication::processEvents();
        expectScreen(name, screen, title);
        save(name);
    }
    // Grabs whatever the window shows, without checking which screen it is; shoot() does that
    // first. The width is part of the file name, so "home" at 390 wide becomes screen-home-390.png
    // and the two sizes do not overwrite each other.
    void save(const QString &name) {
        QCoreApplication::processEvents();
        const QString file =
            QStringLiteral(CORVELA_PICTURES_DIR "/screen-%1-%2.png").arg(name).arg(GetParam().width());
        EXPECT_TRUE(saveGrab(window.get(), file)) << file.toStdString();
        // Qt reads a single "&" in many control texts as the mark of a shortcut letter and does
        // not draw it, which would spoil a text such as "Data & Export". The list names the texts
        // concerned and has to be empty.
        const QStringList mnemonics = mnemonicTexts(window.get());
        EXPECT_TRUE(mnemonics.isEmpty()) << name.toStdString() << ": " << mnemonics.join(QStringLiteral(" | ")).toStdString();
    }
    // Takes off the screen that shoot() laid on top. Pointers got from page<...>() for that screen
    // must not be used afterwards.
    void back() {
        nav()->pop();
        settle();
    }
};

TEST_P(AllScreensTest, EveryRouteAndTheSheetsThatMatter) {
    start(GetParam());
    // Signed out: sign-in and the sign-up steps.
    save(QStringLiteral("login"));
    // The later sign-up steps take the data gathered so far as an argument, so a filled-in draft
    // lets each be opened directly without typing through the earlier ones.
    ShopProfile draft;
    draft.ownerName = QStringLiteral("Kwame Mensah");
    draft.email = QStringLiteral("kwame@freshfold.com");
    draft.phone = QStringLiteral("020 555 0101");
    draft.shopName = QStringLiteral("Fresh Fold Laundry");
    draft.location = QStringLiteral("Accra - Osu");
    const SignupData data(draft, QStringLiteral("pass-1234"));
    shoot(QStringLiteral("signup"), RouteRequests::signup(),
          "corvela::auth::SignUpView", QStringLiteral("Create Account"));
    shoot(QStringLiteral("signupBusiness"), RouteRequests::signupBusiness(data),
          "corvela::auth::SignupBusinessView", QStringLiteral("Business Details"));
    shoot(QStringLiteral("signupTeam"), RouteRequests::signupTeam(data),
          "corvela::auth::SignupTeamView", QStringLiteral("Add Your Team"));
    shoot(QStringLiteral("signupDone"), RouteRequests::signupDone(data),
          "corvela::auth::SignupDoneView", QStringLiteral("You're All Set"));
    // The four sign-up steps were opened one over the other without back(); going to the login
    // route leaves them all before the owner signs in.
    nav()->go(RouteRequests::login());
    settle();

    logInOwner();
    if (HasFatalFailure()) return;
    Order o;
    Branch b;
    StaffMember m;
    seedShop(o, b, m);
    // Home is pictured only once the seeded order has reached its recent cards, as the seeding
    // finishes before the screen has caught up.
    eventually([&] { return forgottenTasksRunning() == 0 && homeView() && !homeView()->recentCards().isEmpty(); });
    save(QStringLiteral("home"));
    AppDrawer *drawer = openDrawer();
    ASSERT_NE(drawer, nullptr);
    save(QStringLiteral("home-drawer"));
    drawer->close();
    // Carries out pending deleteLater() requests, so that nothing left over from the drawer is in
    // the way of the next screens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    shoot(QStringLiteral("allOrders"), RouteRequests::allOrders(),
          "corvela::AllOrdersView", QStringLiteral("All Orders"));
    back();
    shoot(QStringLiteral("orderDetails"), RouteRequests::orderDetails(o),
          "corvela::OrderDetails", QStringLiteral("Order Details"));
    auto *details = page<OrderDetails>();
    ASSERT_NE(details, nullptr);
    // The sheets of this screen are opened by its own controls, found by object name, since they
    // have no route that shoot() could open.
    click(findByName<QPushButton>(details, QStringLiteral("recordPayment")));
    if (auto *sheet = shownSheet<PaymentSheet>()) {
        save(QStringLiteral("orderDetails-payment-sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        // Waits until the sheet is out of sight; otherwise it could still cover the status pill
        // that is clicked next.
        eventually([&] { return !sheet->isVisible(); });
    }
    click(findByName<QWidget>(details, QStringLiteral("statusPill")));
    if (auto *sheet = shownSheet<StatusPickerSheet>()) {
        save(QStringLiteral("orderDetails-status-sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        eventually([&] { return !sheet->isVisible(); });
    }
    back();
    shoot(QStringLiteral("newOrderCustomer"), RouteRequests::newOrderCustomer(),
          "corvela::NewOrderCustomerSearch", QStringLiteral("Add Order"));
    auto *search = page<NewOrderCustomerSearch>();
    ASSERT_NE(search, nullptr);
    click(search->createButton());
    if (auto *sheet = shownSheet<QuickCreateCustomerSheet>()) {
        save(QStringLiteral("newOrderCustomer-quick-sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        eventually([&] { return !sheet->isVisible(); });
    }
    back();
    shoot(QStringLiteral("newOrderItems"), RouteRequests::newOrderItems(customer()),
          "corvela::NewOrderItemSelection", QStringLiteral("Add items"));
    back();
    // The review route takes a map instead of a typed argument. The keys "customer" and "items"
    // and the types stored under them are what the screen is given to work from, here the seeded
    // customer and both items of the order.
    RouteMap review;
    review.set(QStringLiteral("customer"), customer());
    review.set(QStringLiteral("items"), o.items);
    shoot(QStringLiteral("newOrderReview"), RouteRequests::newOrderReview(review),
          "corvela::NewOrderReviewSave", QStringLiteral("Ready to save"));
    back();
    shoot(QStringLiteral("customerProfile"), RouteRequests::customerProfile(customer()),
          "corvela::CustomerProfileView", QStringLiteral("Customer Profile"));
    back();
    shoot(QStringLiteral("analytics"), RouteRequests::analytics(),
          "corvela::AnalyticsView", QStringLiteral("Analytics"));
    back();
    shoot(QStringLiteral("notifications"), RouteRequests::notifications(),
          "corvela::NotificationsInboxView", QStringLiteral("Notifications"));
    back();
    shoot(QStringLiteral("branchManagement"), RouteRequests::branchManagement(),
          "corvela::BranchManagementView", QStringLiteral("Branch Management"));
    back();
    shoot(QStringLiteral("branchAdd"), RouteRequests::branchAdd(),
          "corvela::AddBranchView", QStringLiteral("Add New Branch"));
    back();
    shoot(QStringLiteral("branchDetail"), RouteRequests::branchDetail(b),
          "corvela::BranchDetailView", QStringLiteral("Branch Detail"));
    back();
    shoot(QStringLiteral("staffManagement"), RouteRequests::staffManagement(),
          "corvela::StaffManagementView", QStringLiteral("Staff Management"));
    back();
    shoot(QStringLiteral("staffAdd"), RouteRequests::staffAdd(),
          "corvela::AddStaffView", QStringLiteral("Add New Staff"));
    back();
    shoot(QStringLiteral("staffProfile"), RouteRequests::staffProfile(m),
          "corvela::StaffProfileView", QStringLiteral("Staff Details"));
    back();
    shoot(QStringLiteral("staffAttendance"), RouteRequests::staffAttendance(),
          "corvela::AttendanceView", QStringLiteral("Attendance"));
    back();
    shoot(QStringLiteral("staffAttendanceHistory"), RouteRequests::staffAttendanceHistory(),
          "corvela::AttendanceHistoryView", QStringLiteral("Attendance History"));
    back();
    shoot(QStringLiteral("settings"), RouteRequests::settings(),
          "corvela::SettingsView", QStringLiteral("Make it yours"));
    auto *settings = page<SettingsView>();
    ASSERT_NE(settings, nullptr);
    tap(settings->logoutButton());
    if (eventually([&] { return dialogShown(); })) {
        save(QStringLiteral("settings-logout-dialog"));
        // Answered with no, so that the session stays open for the settings routes below.
        answer(false);
        // The settings screen is busy while its sign-out question is being dealt with. The next
        // route is opened once that has ended.
        eventually([&] { return !settings->busy(); });
    }
    // These routes are laid over the settings screen, which is still open, and each back() returns
    // to it.
    const struct {
        QString name;
        RouteRequest request;
        const char *screen;
        QString title;
    } settingsRoutes[] = {
        {QStringLiteral("businessProfile"), RouteRequests::businessProfile(), "corvela::BusinessProfileView",
         QStringLiteral("Business Profile")},
        {QStringLiteral("businessProfileEdit"), RouteRequests::businessProfileEdit(), "corvela::BusinessProfileEditView",
         QStringLiteral("Edit Business Profile")},
        {QStringLiteral("appearance"), RouteRequests::appearance(), "corvela::AppearanceView", QStringLiteral("Appearance")},
        {QStringLiteral("settingsAttendance"), RouteRequests::settingsAttendance(), "corvela::AttendanceSettingsView",
         QStringLiteral("Attendance Settings")},
        {QStringLiteral("settingsReceipt"), RouteRequests::settingsReceipt(), "corvela::ReceiptSettingsView",
         QStringLiteral("Receipts")},
        {QStringLiteral("settingsNotifications"), RouteRequests::settingsNotifications(), "corvela::NotificationsView",
         QStringLiteral("Notifications")},
        {QStringLiteral("settingsStaffPermissions"), RouteRequests::settingsStaffPermissions(),
         "corvela::StaffPermissionsView", QStringLiteral("Staff Permissions")},
        {QStringLiteral("settingsSupport"), RouteRequests::settingsSupport(), "corvela::SupportView",
         QStringLiteral("Help & Support")},
        {QStringLiteral("settingsAbout"), RouteRequests::settingsAbout(), "corvela::AboutView", QStringLiteral("About")},
        {QStringLiteral("settingsData"), RouteRequests::settingsData(), "corvela::DataManagementView",
         QStringLiteral("Data & Export")},
    };
    for (const auto &r : settingsRoutes) {
        shoot(r.name, r.request, r.screen, r.title);
        back();
    }
    // An unknown location shows the error page, and the check above would see it.
    nav()->open(RouteRequest::to(QStringLiteral("/nowhere")));
    settle();
    // shoot() is not used here because there is no screen class or title to expect. The check also
    // shows that the error page can be recognised, which gives its absence on the other routes a
    // meaning.
    EXPECT_TRUE(errorPageShown());
    save(QStringLiteral("unknown-route"));
}

// Every screen a person reaches from home, reached by the taps they make (the drawer,
// home's buttons and cards, the tabs, the settings tiles) and left by the app bar's
// back button.
TEST_F(ShopScreensTest, EveryTopLevelScreenIsReachedByTapsAndLeftByItsBackButton) {
    Order o;
    Branch b;
    StaffMember m;
    openSeededShop(o, b, m);
    if (HasFatalFailure()) return;
    // The recent order card is one of the ways out tapped below, so the seeded order must have
    // arrived on home first.
    ASSERT_TRUE(eventually([&] { return homeView() && !homeView()->recentCards().isEmpty(); }));
    const QString home = QStringLiteral("/home");

    // The drawer is opened from home for each entry, which is why every one of these screens has
    // to lead back to /home.
    visitEach([this](const QString &entry, const QString &path) { openFromDrawer(entry, path); }, home, {
        {QStringLiteral("Branch Management"), QStringLiteral("/branchManagement"), "corvela::BranchManagementView",
         QStringLiteral("Branch Management")},
        {QStringLiteral("Staff Management"), QStringLiteral("/staffManagement"), "corvela::StaffManagementView",
         QStringLiteral("Staff Management")},
        {QStringLiteral("Attendance"), QStringLiteral("/staffAttendance"), "corvela::AttendanceView",
         QStringLiteral("Attendance")},
        {QStringLiteral("Analytics"), QStringLiteral("/analytics"), "corvela::AnalyticsView", QStringLiteral("Analytics")},
        {QStringLiteral("Settings"), QStringLiteral("/settings"), "corvela::SettingsView", QStringLiteral("Make it yours")},
    });
    if (HasFatalFailure()) return;

    // Home's own ways out: the bell, the new-order button, "View all" and a recent order.
    const auto tapOnHome = [this](const QString &way, const QString &path) {
        // Home is looked up afresh for each way, since other screens have been opened and left
        // since the last tap.
        HomeView *shown = homeView();
        ASSERT_NE(shown, nullptr);
        QWidget *target = nullptr;
        // The way is a plain word that picks the widget. "view all" has no branch of its own and
        // falls to the last one, which goes through the section links by object name and keeps the
        // last visible one.
        if (way == QLatin1String("bell")) target = shown->appBar()->bell();
        else if (way == QLatin1String("new order")) target = shown->buttons()->createButton();
        else if (way == QLatin1String("recent order")) target = shown->recentCards().value(0);
        else
            for (auto *chip : shown->findChildren<QWidget *>(QStringLiteral("sectionAction")))
                if (chip->isVisible()) target = chip;
        // An assertion in a lambda ends just the lambda; visitEach checks HasFatalFailure() after
        // the call and stops there.
        ASSERT_NE(target, nullptr) << way.toStdString();
        tap(target);
        // this->path() is the app's present location; the bare name `path` is the lambda's
        // parameter, the location that was expected.
        ASSERT_TRUE(landsOn(path)) << way.toStdString() << ": still on " << this->path().toStdString();
    };
    visitEach(tapOnHome, home, {
        {QStringLiteral("bell"), QStringLiteral("/notifications"), "corvela::NotificationsInboxView",
         QStringLiteral("Notifications")},
        {QStringLiteral("new order"), QStringLiteral("/newOrderCustomer"), "corvela::NewOrderCustomerSearch",
         QStringLiteral("Add Order")},
        {QStringLiteral("view all"), QStringLiteral("/allOrders"), "corvela::AllOrdersView", QStringLiteral("All Orders")},
        {QStringLiteral("recent order"), QStringLiteral("/orderDetails"), "corvela::OrderDetails",
         QStringLiteral("Order Details")},
    });
    if (HasFatalFailure()) return;

    // The tabs, and a customer from the customers tab.
    auto *main = page<MainView>();
    ASSERT_NE(main, nullptr);
    // The tabs change the screen inside MainView and not the route, so the result is checked
    // through tabScreen() and not with landsOn().
    click(main->body()->bar()->button(NavigationCubit::kOrders));
    EXPECT_TRUE(main->body()->tabScreen()->inherits("corvela::OrderView"));
    click(main->body()->bar()->button(NavigationCubit::kCustomers));
    // The cast gives null if another tab's screen is shown, so it also checks that the tap changed
    // the tab.
    auto *customers = qobject_cast<CustomersView *>(main->body()->tabScreen());
    ASSERT_NE(customers, nullptr);
    CustomerCardList *list = customers->list();
    // The list is filled after the tab opens. Without a first row, index(0, 0) would be invalid
    // and its rectangle empty.
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() > 0; }));
    // Rows of an item view are painted and are not widgets of their own. The click therefore goes
    // to the viewport, at the centre of the first row's rectangle, which visualRect gives in
    // viewport coordinates.
    click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(landsOn(QStringLiteral("/customerProfile")));
    expectScreen(QStringLiteral("customer"), "corvela::CustomerProfileView", QStringLiteral("Customer Profile"));
    // The customers tab lives under the same path as home, so the profile goes back to /home
    // although the customers are what shows.
    leaveByBack(home);
    if (HasFatalFailure()) return;
    // Brings the home tab forward again, because homeView() is waited for next and the settings
    // visit starts from there.
    click(main->body()->bar()->button(NavigationCubit::kHome));
    ASSERT_TRUE(eventually([&] { return homeView() != nullptr; }));

    // Every settings tile that opens a screen.
    visitEach([this](const QString &tile, const QString &path) { openSetting(tile, path); },
              QStringLiteral("/settings"), {
        {QStringLiteral("Business Profile"), QStringLiteral("/businessProfile"), "corvela::BusinessProfileView",
         QStringLiteral("Business Profile")},
        {QStringLiteral("Attendance Settings"), QStringLiteral("/settingsAttendance"), "corvela::AttendanceSettingsView",
         QStringLiteral("Attendance Settings")},
        {QStringLiteral("Receipt Settings"), QStringLiteral("/settingsReceipt"), "corvela::ReceiptSettingsView",
         QStringLiteral("Receipts")},
        {QStringLiteral("Staff Permissions"), QStringLiteral("/settingsStaffPermissions"), "corvela::StaffPermissionsView",
         QStringLiteral("Staff Permissions")},
        {QStringLiteral("Appearance"), QStringLiteral("/appearance"), "corvela::AppearanceView", QStringLiteral("Appearance")},
        {QStringLiteral("Notifications"), QStringLiteral("/settingsNotifications"), "corvela::NotificationsView",
         QStringLiteral("Notifications")},
        {QStringLiteral("Data & Export"), QStringLiteral("/settingsData"), "corvela::DataManagementView",
         QStringLiteral("Data & Export")},
        {QStringLiteral("Support"), QStringLiteral("/settingsSupport"), "corvela::SupportView", QStringLiteral("Help & Support")},
        {QStringLiteral("About"), QStringLiteral("/settingsAbout"), "corvela::AboutView", QStringLiteral("About")},
    });
    if (HasFatalFailure()) return;
    // The visit ends on the settings screen, as that was its backTo; one more back shows that
    // settings itself leads home.
    leaveByBack(home);
}

// What the screen shows of every drop-down, calendar, menu and dialog, with the window
// system's own windows for lists and menus: run it on a real X server with a window
// manager and no compositor, where the offscreen platform's pictures cannot show
// window masks. It grabs nothing unless CORVELA_SCREEN_SHOTS names a folder;
// scripts/popup-shots runs it so.
class PopupShotsTest : public ShopScreensTest {
protected:
    // The base set-up runs first, and then a missing folder name skips the test. GTEST_SKIP in
    // SetUp keeps the test body from running, so the bodies can rely on folder_ being set.
    void SetUp() override {
        ShopScreensTest::SetUp();
        folder_ = qEnvironmentVariable("CORVELA_SCREEN_SHOTS");
        if (folder_.isEmpty()) GTEST_SKIP() << "CORVELA_SCREEN_SHOTS is not set";
        // Makes the parent folders too, and does no harm when the folder is already there.
        QDir().mkpath(folder_);
    }

    // The screen around the window and whatever floats over it, as the X server shows it.
    void shot(const QString &name) {
        QTest::qWait(400); // the window manager maps and the popup paints
        // The area starts as the phone window with its frame and grows to take in each other
        // visible top-level window. Lists, menus and tooltips are windows of their own and may
        // reach past the phone's edges.
        QRect area = window->frameGeometry();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != window.get()) {
                area |= w->frameGeometry();
                // Without a compositor nothing blends a see-through pixel with what lies behind
                // it. Such pixels must be cut off by the window's mask, so none may be left inside
                // it.
                if (w->testAttribute(Qt::WA_TranslucentBackground)) {
                    EXPECT_EQ(translucentPixelsInMask(w), 0) << name.toStdString();
                }
            }
        // Leaves 12 pixels on each side, so that the outer edges and corners can be seen against
        // what is behind them.
        area.adjust(-12, -12, 12, 12);
        // Window id 0 stands for the whole screen, so the picture holds everything in the area,
        // with other windows on top. Grabbing the widget would give its own content alone.
        const QPixmap picture = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QString file = folder_ + QStringLiteral("/") + name + QStringLiteral(".png");
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
    }
    // Opens a route for pictures without checking its screen. It waits for the background tasks,
    // and then a little longer, since a real window system paints in its own time.
    void open(const RouteRequest &request) {
        nav()->open(request);
        settle();
        eventually([] { return forgottenTasksRunning() == 0; });
        QTest::qWait(200);
    }
    void back() {
        nav()->pop();
        settle();
    }
    // Opens each drop-down of `within` that shows, with a click, and grabs its list.
    void dropDowns(const QString &prefix, QWidget *within) {
        // Numbers the lists that really opened, because it goes up when the picture is taken. The
        // first one of "review" is called review-list1- followed by the box's object name.
        int n = 0;
        for (QComboBox *box : within->findChildren<QComboBox *>()) {
            // A hidden, disabled or empty box would not open a list when tapped, so it is passed
            // over and not reported as a failure.
            if (!box->isVisible() || !box->isEnabled() || box->count() == 0) {
                continue;
            }
            tap(box);
            if (!eventually([&] { return box->view()->isVisible(); })) {
                ADD_FAILURE() << prefix.toStdString() << ": list of " << box->objectName().toStdString() << " did not open";
                continue;
            }
            shot(QStringLiteral("%1-list%2-%3").arg(prefix).arg(++n).arg(box->objectName()));
            box->hidePopup();
            // Waits for the list to close, so that it neither gets into the next picture nor takes
            // the next tap.
            eventually([&] { return !box->view()->isVisible(); });
        }
    }
    // Accepts a null opener and returns null for it, so the result of a findByName that found
    // nothing can be passed straight in. The extra wait after the sheet appears lets its movement
    // end before the picture.
    template <typename T> T *sheetAfterTap(QWidget *opener) {
        if (!opener) return nullptr;
        tap(opener);
        T *found = nullptr;
        eventually([&] { return (found = window->findChild<T *>()) && found->isVisible(); });
        QTest::qWait(300); // the sheet slides in
        return found;
    }
    // Accepts null, as sheetAfterTap may return it. Pending deletes are carried out at the end
    // because the next findChild could otherwise come upon the sheet that was just closed.
    void closeSheet(QWidget *sheet) {
        if (!sheet) return;
        QTest::keyClick(sheet, Qt::Key_Escape);
        eventually([&] { return !sheet->isVisible(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Works with any kind of sheet through the common BottomSheet type. If nothing opens, the
    // failure is recorded under the picture's name and the test goes on, so one missing sheet does
    // not cost the later pictures.
    void sheetWithDropDowns(const QString &name, QWidget *opener) {
        BottomSheet *sheet = sheetAfterTap<BottomSheet>(opener);
        EXPECT_NE(sheet, nullptr) << name.toStdString();
        if (!sheet) return;
        shot(name);
        dropDowns(name, sheet);
        closeSheet(sheet);
    }
    // A text box's standard menu, as the menu key opens it.
    void contextMenuOf(const QString &name, QWidget *w) {
        tap(w);
        // Marked as coming from the keyboard, with the middle of the box as its place, given both
        // in the box's own coordinates and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, w->rect().center(), w->mapToGlobal(w->rect().center()));
        QApplication::sendEvent(w, &event);
        QMenu *menu = nullptr;
        // The menu is a popup window and not a child to be searched for, so it is found as the
        // application's active popup. The cast makes sure that it is a menu and not a drop-down's
        // list.
        if (!eventually([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; })) {
            ADD_FAILURE() << name.toStdString() << ": no menu";
            return;
        }
        shot(name);
        menu->close();
    }

    // Where the pictures go, without a slash at the end. Set once in SetUp and not empty while a
    // test body runs.
    QString folder_;
};

// Goes through the phone in one long session, leaving each screen before opening the next.
// Questions that would sign out, delete or reset are answered with no, because later steps still
// need the session and the seeded records.
TEST_F(PopupShotsTest, EveryDropDownCalendarMenuAndDialogOfThePhone) {
    Order o;
    Branch b;
    StaffMember m;
    openSeededShop(o, b, m);
    if (HasFatalFailure()) return;
    eventually([&] { return forgottenTasksRunning() == 0 && homeView() && !homeView()->recentCards().isEmpty(); });

    auto *main = page<MainView>();
    ASSERT_NE(main, nullptr);
    click(main->body()->bar()->button(NavigationCubit::kOrders));
    QTest::qWait(300);
    auto *sort = findByName<QPushButton>(main, QStringLiteral("sortChip"));
    ASSERT_NE(sort, nullptr);
    tap(sort);
    ASSERT_TRUE(eventually([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    shot(QStringLiteral("orders-sort-menu"));
    // Closed by hand, as an open menu would take the click on the home tab that follows.
    QApplication::activePopupWidget()->close();
    click(main->body()->bar()->button(NavigationCubit::kHome));

    // The pointer brought over a revenue bar, as a person moves it: the X server's own
    // pointer moves, and the window system's tooltip window comes up beside it.
    open(RouteRequests::analytics());
    // The screen settles first: its refresh can move the chart from under the pointer.
    if (auto *analytics = page<AnalyticsView>())
        eventually([&] { return !analytics->controller()->loading() && forgottenTasksRunning() == 0; });
    QTest::qWait(1500);
    if (auto *chart = nav()->currentPage()->findChild<RevenueTrendsChart *>(); chart && chart->showsChart()) {
        // The pointer is moved on the real screen and can reach the bar only when the chart is
        // scrolled into view. The 40 is the margin kept above and below it.
        if (auto *scroll = nav()->currentPage()->findChild<QScrollArea *>()) scroll->ensureWidgetVisible(chart, 0, 40);
        QTest::qWait(300);
        // The newest label's position, counted from zero: with six month labels this is 5. It
        // picks both the bar to point at and the text to expect.
        const int last = int(chart->monthLabels().size()) - 1;
        const QPoint over = chart->touchArea(last).center().toPoint();
        const auto tipShown = [] {
            // Qt shows tooltips in a top-level window of its private class QTipLabel, which has no
            // public header, so the window is recognised by its class name.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible()) return true;
            return false;
        };
        // Into the chart first, and let the X server's crossing events of that trip
        // arrive (any window's leave hides a tooltip); then onto the bar.
        QTest::mouseMove(chart, QPoint(chart->width() / 2, 4));
        QTest::qWait(400);
        // Arrives in two steps, 6 pixels to the left and then on the bar's centre, so that the
        // chart sees a movement within itself and not just the pointer's arrival.
        QTest::mouseMove(chart, over - QPoint(6, 0));
        QTest::mouseMove(chart, over);
        EXPECT_TRUE(eventually(tipShown));
        // The shown text is compared with the chart's own wording for that bar, so a tip for a
        // neighbouring month fails.
        EXPECT_EQ(QToolTip::text(), chart->tooltipFor(last));
        QTest::qWait(1600); // past the platform's tooltip delay: its request must not take the tip away
        EXPECT_TRUE(tipShown());
        EXPECT_EQ(QToolTip::text(), chart->tooltipFor(last));
        shot(QStringLiteral("analytics-revenue-tooltip"));
        // Takes the pointer off the chart and then drops the tip, so that neither affects the
        // pictures that follow.
        QTest::mouseMove(window.get(), QPoint(4, 4));
        QToolTip::hideText();
    } else {
        ADD_FAILURE() << "no revenue chart";
    }
    back();

    open(RouteRequests::orderDetails(o));
    auto *details = page<OrderDetails>();
    ASSERT_NE(details, nullptr);
    // The buttons carry no other mark that is used here, so the right one is recognised by its
    // tooltip "More".
    for (IconButton *button : details->findChildren<IconButton *>())
        if (button->toolTip() == QStringLiteral("More")) {
            tap(button);
            ASSERT_TRUE(eventually([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
            shot(QStringLiteral("order-more-menu"));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Triggered directly while the menu is still there, so that no pointer has to hit the
            // entry; the menu is closed straight after, and then the question is waited for.
            menu->actions().first()->trigger();
            menu->close();
            if (eventually([&] { return dialogShown(); })) {
                shot(QStringLiteral("order-delete-dialog"));
                // Refused, because the same order's status and payment sheets are opened next.
                answer(false);
            }
        }
    if (auto *sheet = sheetAfterTap<StatusPickerSheet>(findByName<QWidget>(details, QStringLiteral("statusPill")))) {
        shot(QStringLiteral("order-status-sheet"));
        closeSheet(sheet);
    }
    if (auto *sheet = sheetAfterTap<PaymentSheet>(findByName<QPushButton>(details, QStringLiteral("recordPayment")))) {
        shot(QStringLiteral("order-payment-sheet"));
        closeSheet(sheet);
    }
    back();

    open(RouteRequests::newOrderCustomer());
    auto *search = page<NewOrderCustomerSearch>();
    ASSERT_NE(search, nullptr);
    if (auto *edit = search->findChild<QLineEdit *>()) contextMenuOf(QStringLiteral("text-box-menu"), edit);
    sheetWithDropDowns(QStringLiteral("quick-customer-sheet"), search->createButton());
    back();

    RouteMap review;
    review.set(QStringLiteral("customer"), customer());
    review.set(QStringLiteral("items"), o.items);
    open(RouteRequests::newOrderReview(review));
    dropDowns(QStringLiteral("review"), nav()->currentPage());
    QWidget *lastDate = nullptr;
    // Goes through all the widgets and keeps the last whose name starts with "date-". If there is
    // none, the pointer stays null and the call below records a failure under the picture's name.
    for (QWidget *w : nav()->currentPage()->findChildren<QWidget *>())
        if (w->objectName().startsWith(QStringLiteral("date-"))) lastDate = w;
    sheetWithDropDowns(QStringLiteral("review-calendar-sheet"), lastDate);
    back();

    open(RouteRequests::customerProfile(customer()));
    sheetWithDropDowns(QStringLiteral("customer-edit-sheet"),
                       findByName<QWidget>(nav()->currentPage(), QStringLiteral("editCustomer")));
    back();

    const struct {
        QString name;
        RouteRequest request;
    } withDropDowns[] = {
        {QStringLiteral("staff-add"), RouteRequests::staffAdd()},
        {QStringLiteral("attendance"), RouteRequests::staffAttendance()},
        {QStringLiteral("attendance-history"), RouteRequests::staffAttendanceHistory()},
        {QStringLiteral("business-profile-edit"), RouteRequests::businessProfileEdit()},
        {QStringLiteral("branch-add"), RouteRequests::branchAdd()},
    };
    for (const auto &r : withDropDowns) {
        open(r.request);
        // The page is pictured first with its lists closed; dropDowns then adds one picture for
        // each list that opens.
        shot(r.name);
        dropDowns(r.name, nav()->currentPage());
        back();
    }

    open(RouteRequests::settingsAttendance());
    sheetWithDropDowns(QStringLiteral("shift-start-sheet"),
                       findByName<QWidget>(nav()->currentPage(), QStringLiteral("shiftStartRow")));
    sheetWithDropDowns(QStringLiteral("zone-sheet"), findByName<QWidget>(nav()->currentPage(), QStringLiteral("zoneRow")));
    back();

    open(RouteRequests::settingsData());
    sheetWithDropDowns(QStringLiteral("spreadsheet-sheet"),
                       findByName<QWidget>(nav()->currentPage(), QStringLiteral("spreadsheetRow")));
    if (QWidget *reset = findByName<QWidget>(nav()->currentPage(), QStringLiteral("resetRow"))) {
        tap(reset);
        if (eventually([&] { return dialogShown(); })) {
            shot(QStringLiteral("reset-dialog"));
            // Refused, so that the shop's data stays for the screens after this one.
            answer(false);
        }
    }
    back();

    open(RouteRequests::appearance());
    if (QWidget *custom = findByName<QWidget>(nav()->currentPage(), QStringLiteral("customPalette"))) {
        // The colour rows are looked for after the custom palette has been chosen, since only
        // visible ones count and the choice may be what brings them up.
        tap(custom);
        QTest::qWait(200);
        QWidget *row = nullptr;
        // The test on `row` keeps the first visible match; later ones are passed over. If none
        // shows, null goes on to the sheet helper, which records the failure.
        for (QAbstractButton *button : nav()->currentPage()->findChildren<QAbstractButton *>())
            if (button->inherits("corvela::ColourRow") && button->isVisible() && !row) row = button;
        sheetWithDropDowns(QStringLiteral("colour-sheet"), row);
    }
    back();

    open(RouteRequests::settings());
    auto *settings = page<SettingsView>();
    ASSERT_NE(settings, nullptr);
    tap(settings->logoutButton());
    if (eventually([&] { return dialogShown(); })) {
        shot(QStringLiteral("logout-dialog"));
        answer(false);
        eventually([&] { return !settings->busy(); });
    }
}

// The sign-up's team step with a member typed in, its "Add Team Member" in view, and
// the role list open over the form.
TEST_F(PopupShotsTest, TheSignUpTeamStepAndItsRoleList) {
    // No log-in follows: the sign-up is opened on a signed-out phone, with no seeded shop behind
    // it.
    start(kPhoneSmall);
    if (HasFatalFailure()) return;
    ShopProfile profile;
    profile.ownerName = QStringLiteral("Kwame Mensah");
    profile.shopName = QStringLiteral("Fresh Fold");
    profile.location = QStringLiteral("Accra - Osu");
    // Opened directly with a ready-made draft, which saves typing through the account and business
    // steps.
    nav()->open(RouteRequests::signupTeam(SignupData(profile, QStringLiteral("pass-1234"))));
    ASSERT_TRUE(landsOn(QStringLiteral("/signupTeam")));
    auto *team = page<auth::SignupTeamView>();
    ASSERT_NE(team, nullptr);
    tap(team->openFormButton());
    auth::TeamMemberForm *form = team->memberForm();
    retype(form->nameField()->edit(), QStringLiteral("Ama Owusu"));
    retype(form->phoneField()->edit(), QStringLiteral("0241112222"));
    retype(form->emailField()->edit(), QStringLiteral("ama@freshfold.com"));
    retype(form->pinField()->edit(), QStringLiteral("246810"));
    settle();
    // On a small phone the button may lie below the fold. Scrolling it into view with a margin of
    // 24 puts it in the picture.
    team->scrollArea()->ensureWidgetVisible(form->addButton(), 0, 24);
    shot(QStringLiteral("signup-team-form"));
    // Searches inside the form, so that the role list is opened and boxes elsewhere on the screen
    // are left alone.
    dropDowns(QStringLiteral("signup-team"), form);
    // "Continue" with the e-mail and the PIN taken out again: the form says what is missing.
    retype(form->emailField()->edit(), QString());
    retype(form->pinField()->edit(), QString());
    tap(team->continueButton());
    settle();
    // The name and phone are still in the form, so the member is half typed. "Continue" must not
    // move on and lose it.
    EXPECT_EQ(path(), QStringLiteral("/signupTeam"));
    shot(QStringLiteral("signup-team-missing"));
}

// The desktop's date box at the foot of its window: its calendar opens above the box,
// inside the window, as the X server shows it.
TEST_F(PopupShotsTest, TheDesktopCalendarAtTheFootOfItsWindow) {
    QWidget desk;
    desktopTheme(ShopAppearance::defaultAppearance()).applyTo(&desk);
    desk.setAutoFillBackground(true);
    desk.resize(900, 560);
    // The window is the parent and deletes the picker with itself. As the window is a local
    // variable, both are gone when the test ends.
    auto *date = new desk::DatePicker(QDate::currentDate(), &desk);
    // The box starts at 500 in a window 560 high and is 36 high, so it ends at 536. The 24 pixels
    // left below are too few for a calendar, which therefore has to open upwards.
    date->setGeometry(24, 560 - 60, 220, 36);
    desk.show();
    // Positions on the screen can be trusted only after the window system has shown the window,
    // and the checks below compare such positions.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk, kHangDeadlineMs));
    QTest::qWait(300);
    date->setFocus();
    QTest::keyClick(date, Qt::Key_F4);
    ASSERT_TRUE(eventually([&] { return date->flyout()->isVisible(); }));
    QTest::qWait(400);
    // The window's inner area in screen coordinates, without title bar or frame. The calendar has
    // to fit in this, which is stricter than fitting in the framed window.
    const QRect inside(desk.mapToGlobal(QPoint(0, 0)), desk.size());
    EXPECT_TRUE(inside.contains(date->flyout()->frameGeometry()));
    // shot() is not used because it starts from the phone window. The same 12 pixel margin is put
    // around the desktop window and its calendar together.
    const QRect area = (desk.frameGeometry() | date->flyout()->frameGeometry()).adjusted(-12, -12, 12, 12);
    const QPixmap picture = desk.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    EXPECT_TRUE(picture.save(folder_ + QStringLiteral("/desktop-calendar-at-window-foot.png")));
    // Hidden before the window it belongs to is destroyed at the end of the test.
    date->flyout()->hide();
}

// Just the picture run is repeated for both sizes; the other tests in ShopScreensTest and
// PopupShotsTest that start a phone use the small one.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, AllScreensTest, ::testing::Values(kPhoneSmall, kPhoneWide), widthName);

} // namespace
