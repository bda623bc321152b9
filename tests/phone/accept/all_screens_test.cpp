// Every phone route, and the sheets and dialogs that matter, grabbed at 390 and 599 px wide
// into one folder, so that a person can look at them side by side: the same margins, type
// sizes and controls everywhere.

#include "accept_fixture.h"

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

using namespace corvela;
using namespace corvela::test;

namespace {

class AllScreensTest : public AcceptTest, public ::testing::WithParamInterface<QSize> {
protected:
    // Opens the route over what is shown, lets its loading end, grabs it.
    void shoot(const QString &name, const RouteRequest &request, bool replace = false) {
        if (replace) nav()->go(request);
        else nav()->open(request);
        settle();
        eventually([] { return forgottenTasksRunning() == 0; });
        QCoreApplication::processEvents();
        EXPECT_NE(path(), QStringLiteral("/error")) << name.toStdString();
        save(name);
    }
    void save(const QString &name) {
        QCoreApplication::processEvents();
        const QString file =
            QStringLiteral(CORVELA_PICTURES_DIR "/screen-%1-%2.png").arg(name).arg(GetParam().width());
        EXPECT_TRUE(saveGrab(window.get(), file)) << file.toStdString();
        const QStringList mnemonics = mnemonicTexts(window.get());
        EXPECT_TRUE(mnemonics.isEmpty()) << name.toStdString() << ": " << mnemonics.join(QStringLiteral(" | ")).toStdString();
    }
    void back() {
        nav()->pop();
        settle();
    }
    static Customer customer() {
        Customer c;
        c.id = QStringLiteral("CUS-AMA00001");
        c.name = QStringLiteral("Ama Mensah");
        c.phone = QStringLiteral("0244000111");
        c.address = QStringLiteral("Osu, Accra");
        return c;
    }
    void seedShop(Order &o, Branch &b, StaffMember &m) {
        ASSERT_TRUE(quiet());
        const ShopProfile p = shopProfile(0.15);
        shop().profile = p.toJson();
        AppData::shop().save(p, false);
        AttendanceSettings rules;
        rules.shiftStart = QStringLiteral("08:00");
        rules.shiftEnd = QStringLiteral("18:00");
        runTask(AppData::attendanceSettings().save(rules, false));
        shop().attendanceSettings = rules.toJson();
        AppData::customers().add(customer(), false);
        o = order(QStringLiteral("TR-SCREEN01"), 120, customer().id);
        o.customer = customer();
        OrderItem second;
        second.name = QStringLiteral("Duvet Cover");
        second.price = 45;
        o.items << second;
        o.amount = 165;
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
    template <typename T> T *shownSheet() {
        T *found = nullptr;
        eventually([&] { return (found = window->findChild<T *>()) && found->isVisible(); });
        return found;
    }
};

TEST_P(AllScreensTest, EveryRouteAndTheSheetsThatMatter) {
    start(GetParam());
    // Signed out: sign-in and the sign-up steps.
    save(QStringLiteral("login"));
    ShopProfile draft;
    draft.ownerName = QStringLiteral("Kwame Mensah");
    draft.email = QStringLiteral("kwame@freshfold.com");
    draft.phone = QStringLiteral("020 555 0101");
    draft.shopName = QStringLiteral("Fresh Fold Laundry");
    draft.location = QStringLiteral("Accra - Osu");
    const SignupData data(draft, QStringLiteral("pass-1234"));
    shoot(QStringLiteral("signup"), RouteRequests::signup());
    shoot(QStringLiteral("signupBusiness"), RouteRequests::signupBusiness(data));
    shoot(QStringLiteral("signupTeam"), RouteRequests::signupTeam(data));
    shoot(QStringLiteral("signupDone"), RouteRequests::signupDone(data));
    nav()->go(RouteRequests::login());
    settle();

    logInOwner();
    if (HasFatalFailure()) return;
    Order o;
    Branch b;
    StaffMember m;
    seedShop(o, b, m);
    eventually([&] { return forgottenTasksRunning() == 0 && homeView() && !homeView()->recentCards().isEmpty(); });
    save(QStringLiteral("home"));
    AppDrawer *drawer = openDrawer();
    ASSERT_NE(drawer, nullptr);
    save(QStringLiteral("home-drawer"));
    drawer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    shoot(QStringLiteral("allOrders"), RouteRequests::allOrders());
    back();
    shoot(QStringLiteral("orderDetails"), RouteRequests::orderDetails(o));
    auto *details = page<OrderDetails>();
    ASSERT_NE(details, nullptr);
    click(findByName<QPushButton>(details, QStringLiteral("recordPayment")));
    if (auto *sheet = shownSheet<PaymentSheet>()) {
        save(QStringLiteral("orderDetails-payment-sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        eventually([&] { return !sheet->isVisible(); });
    }
    click(findByName<QWidget>(details, QStringLiteral("statusPill")));
    if (auto *sheet = shownSheet<StatusPickerSheet>()) {
        save(QStringLiteral("orderDetails-status-sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        eventually([&] { return !sheet->isVisible(); });
    }
    back();
    shoot(QStringLiteral("newOrderCustomer"), RouteRequests::newOrderCustomer());
    auto *search = page<NewOrderCustomerSearch>();
    ASSERT_NE(search, nullptr);
    click(search->createButton());
    if (auto *sheet = shownSheet<QuickCreateCustomerSheet>()) {
        save(QStringLiteral("newOrderCustomer-quick-sheet"));
        QTest::keyClick(sheet, Qt::Key_Escape);
        eventually([&] { return !sheet->isVisible(); });
    }
    back();
    shoot(QStringLiteral("newOrderItems"), RouteRequests::newOrderItems(customer()));
    back();
    RouteMap review;
    review.set(QStringLiteral("customer"), customer());
    review.set(QStringLiteral("items"), o.items);
    shoot(QStringLiteral("newOrderReview"), RouteRequests::newOrderReview(review));
    back();
    shoot(QStringLiteral("customerProfile"), RouteRequests::customerProfile(customer()));
    back();
    shoot(QStringLiteral("analytics"), RouteRequests::analytics());
    back();
    shoot(QStringLiteral("notifications"), RouteRequests::notifications());
    back();
    shoot(QStringLiteral("branchManagement"), RouteRequests::branchManagement());
    back();
    shoot(QStringLiteral("branchAdd"), RouteRequests::branchAdd());
    back();
    shoot(QStringLiteral("branchDetail"), RouteRequests::branchDetail(b));
    back();
    shoot(QStringLiteral("staffManagement"), RouteRequests::staffManagement());
    back();
    shoot(QStringLiteral("staffAdd"), RouteRequests::staffAdd());
    back();
    shoot(QStringLiteral("staffProfile"), RouteRequests::staffProfile(m));
    back();
    shoot(QStringLiteral("staffAttendance"), RouteRequests::staffAttendance());
    back();
    shoot(QStringLiteral("staffAttendanceHistory"), RouteRequests::staffAttendanceHistory());
    back();
    shoot(QStringLiteral("settings"), RouteRequests::settings());
    auto *settings = page<SettingsView>();
    ASSERT_NE(settings, nullptr);
    tap(settings->logoutButton());
    if (eventually([&] { return dialogShown(); })) {
        save(QStringLiteral("settings-logout-dialog"));
        answer(false);
        eventually([&] { return !settings->busy(); });
    }
    const std::pair<QString, RouteRequest> settingsRoutes[] = {
        {QStringLiteral("businessProfile"), RouteRequests::businessProfile()},
        {QStringLiteral("businessProfileEdit"), RouteRequests::businessProfileEdit()},
        {QStringLiteral("appearance"), RouteRequests::appearance()},
        {QStringLiteral("settingsAttendance"), RouteRequests::settingsAttendance()},
        {QStringLiteral("settingsReceipt"), RouteRequests::settingsReceipt()},
        {QStringLiteral("settingsNotifications"), RouteRequests::settingsNotifications()},
        {QStringLiteral("settingsStaffPermissions"), RouteRequests::settingsStaffPermissions()},
        {QStringLiteral("settingsSupport"), RouteRequests::settingsSupport()},
        {QStringLiteral("settingsAbout"), RouteRequests::settingsAbout()},
        {QStringLiteral("settingsData"), RouteRequests::settingsData()},
    };
    for (const auto &[name, request] : settingsRoutes) {
        shoot(name, request);
        back();
    }
    shoot(QStringLiteral("unknown-route"), RouteRequest::to(QStringLiteral("/nowhere")));
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, AllScreensTest, ::testing::Values(kPhoneSmall, kPhoneWide), widthName);

} // namespace
