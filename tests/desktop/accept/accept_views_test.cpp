#include "accept_fixture.h"

#include "core/clock.h"
#include "fake_broker.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/controls/desktop_table.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/nav_item.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/notifications/notice_row.h"
#include "desktop/pages/notifications/notifications_page.h"
#include "desktop/pages/orders/order_detail_pane.h"
#include "desktop/pages/orders/orders_page.h"
#include "desktop/pages/settings/settings_expander.h"
#include "desktop/pages/settings/settings_page.h"
#include "desktop/shell/nav_pane.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/models/shop_appearance.h"
#include "features/staff/models/staff_member.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::DesktopSection;

const DesktopSection kAllSections[] = {DesktopSection::dashboard,  DesktopSection::orders,   DesktopSection::customers,
                                       DesktopSection::attendance, DesktopSection::staff,    DesktopSection::branches,
                                       DesktopSection::reports,    DesktopSection::notifications,
                                       DesktopSection::settings};

class AcceptViewsTest : public AcceptTest {
protected:
    QStringList visibleNavigation() const {
        QStringList out;
        for (DesktopSection section : kAllSections)
            if (desk::NavItem *item = shell()->pane()->item(section); item && item->isVisible()) out << item->text();
        return out;
    }
    desk::SettingsPage *settings() const { return pageAs<desk::SettingsPage>(); }
    bool areaShown(const QString &name) const {
        desk::SettingsExpander *area = settings()->expander(name);
        return area && area->isVisible();
    }
    // Visits every section of the pane and grabs it, named after the section.
    void grabEverySection(const QString &prefix) {
        for (DesktopSection section : kAllSections) {
            desk::NavItem *item = shell()->pane()->item(section);
            if (!item || !item->isVisible()) continue;
            go(section);
            // The page's own first fetch, then its paint.
            waitUntil([] { return false; }, std::chrono::milliseconds(150));
            EXPECT_EQ(app->size(), QSize(1280, 800)) << desk::sectionName(section).toStdString();
            EXPECT_TRUE(grab(prefix + desk::sectionName(section)));
        }
    }
};

struct RoleCase {
    const char *role;
    QStringList navigation;
    bool takesOrders;
    bool exports;
};
void PrintTo(const RoleCase &c, std::ostream *os) { *os << c.role; }

class AcceptRoleTest : public AcceptViewsTest, public ::testing::WithParamInterface<RoleCase> {};

// Each role signs in through the page and sees its own sections, each one the real
// page, with the commands and settings areas of that role.
TEST_P(AcceptRoleTest, SeesItsSectionsWithTheRealPages) {
    const RoleCase &c = GetParam();
    seedServer();
    openApp();
    signInAs(QString::fromLatin1(c.role));
    EXPECT_EQ(visibleNavigation(), c.navigation);
    for (DesktopSection section : kAllSections) {
        desk::NavItem *item = shell()->pane()->item(section);
        if (!item || !item->isVisible()) continue;
        SCOPED_TRACE(desk::sectionName(section).toStdString());
        go(section);
        EXPECT_EQ(qobject_cast<QLabel *>(page()), nullptr) << "a stand-in page";
        EXPECT_FALSE(page()->objectName().startsWith(QStringLiteral("page-"))) << page()->objectName().toStdString();
        if (section == DesktopSection::orders) {
            auto *orders = pageAs<desk::OrdersPage>();
            ASSERT_NE(orders, nullptr);
            ASSERT_TRUE(waitUntil([&] { return orders->table()->rowCount() == 5; }));
            EXPECT_EQ(orders->findChild<QAction *>(QStringLiteral("cmdNewOrder")) != nullptr, c.takesOrders);
            EXPECT_EQ(orders->findChild<QAction *>(QStringLiteral("cmdAdvance")) != nullptr, c.takesOrders);
        }
        if (section == DesktopSection::settings) {
            const bool owner = c.role == std::string("owner");
            EXPECT_EQ(areaShown(QStringLiteral("profile")), owner);
            EXPECT_EQ(areaShown(QStringLiteral("colours")), owner);
            EXPECT_EQ(areaShown(QStringLiteral("export")), c.exports);
            EXPECT_TRUE(areaShown(QStringLiteral("sync")));
            EXPECT_TRUE(areaShown(QStringLiteral("about")));
        }
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
        // Every page fits the window the host opens.
        EXPECT_EQ(app->size(), QSize(1280, 800));
        EXPECT_TRUE(grab(QString::fromLatin1(c.role) + QStringLiteral("-") + desk::sectionName(section)));
    }
    // Ctrl+N takes an order only where the role may.
    go(DesktopSection::customers);
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(shell()->shownSection(), c.takesOrders ? DesktopSection::orders : DesktopSection::customers);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, AcceptRoleTest,
    ::testing::Values(RoleCase{"owner",
                               {"Dashboard", "Orders", "Customers", "Attendance", "Staff", "Branches", "Reports",
                                "Notifications", "Settings"},
                               true, true},
                      RoleCase{"manager",
                               {"Dashboard", "Orders", "Customers", "Attendance", "Staff", "Notifications", "Settings"},
                               true, true},
                      RoleCase{"auditing",
                               {"Dashboard", "Orders", "Customers", "Attendance", "Staff", "Notifications", "Settings"},
                               false, true},
                      RoleCase{"sales", {"Dashboard", "Orders", "Customers", "Attendance", "Notifications", "Settings"},
                               true, false}),
    [](const ::testing::TestParamInfo<RoleCase> &role) { return std::string(role.param.role); });

// Notices pushed by the server raise the badge and list first in the inbox; opening one
// shows its order; "Mark all as read" drops the badge to none; the read marks reach the
// server.
TEST_F(AcceptViewsTest, APushedNotificationBadgesListsAndOpensItsOrder) {
    seedServer();
    openApp();
    signInAsOwner();
    ASSERT_TRUE(waitUntil([&] { return server.broker().subscribers(tenant) >= 1; }));
    desk::NavItem *inbox = shell()->pane()->item(DesktopSection::notifications);
    ASSERT_TRUE(waitUntil([&] { return !center->loading(); }));
    EXPECT_EQ(inbox->badge(), 0);

    const auto push = [&](const char *id, const char *orderId, int secondsAgo) {
        Json notice = Json::object();
        notice["id"] = id;
        notice["category"] = "order";
        notice["type"] = "order.created";
        notice["title"] = std::string("New order ") + orderId;
        notice["message"] = "Ama Mensah left a shirt.";
        notice["entityId"] = orderId;
        notice["createdAt"] =
            QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODateWithMs).toStdString();
        notice["readAt"] = nullptr;
        notice["revision"] = 1;
        shop().notifications.push_back(notice);
        ASSERT_EQ(server.broker().pushNotice(tenant, notice), 1);
    };
    push("NTF-ACCEPT2", "TR-ACCE0002", 120);
    ASSERT_TRUE(waitUntil([&] { return inbox->badge() == 1; }));
    push("NTF-ACCEPT1", "TR-ACCE0001", 0);
    ASSERT_TRUE(waitUntil([&] { return inbox->badge() == 2; }));

    go(DesktopSection::notifications);
    auto *notices = pageAs<desk::NotificationsPage>();
    ASSERT_NE(notices, nullptr);
    ASSERT_FALSE(notices->rows().isEmpty());
    EXPECT_EQ(notices->rows().first()->notice().id, QStringLiteral("NTF-ACCEPT1")) << "the newest at the top";
    // Found afresh on every look: a refresh of the list may put a new row in the old one's place.
    QWidget *row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        row = nullptr;
        for (QWidget *w : widgetsOf(app.get()))
            if (w->objectName() == QStringLiteral("notice:NTF-ACCEPT1") && w->isVisible()) row = w;
        return row != nullptr;
    }));
    grab(QStringLiteral("notification-pushed"));
    click(row);
    ASSERT_TRUE(waitUntil([&] { return shell()->shownSection() == DesktopSection::orders; }));
    auto *orders = pageAs<desk::OrdersPage>();
    ASSERT_TRUE(waitUntil([&] { return orders->selectedId() == QStringLiteral("TR-ACCE0001") && orders->detailPane(); }));
    EXPECT_EQ(orders->detailPane()->order().id, QStringLiteral("TR-ACCE0001"));
    EXPECT_TRUE(waitUntil([&] { return inbox->badge() == 1; }));

    go(DesktopSection::notifications);
    QToolButton *markAll = command(QStringLiteral("cmdMarkAllRead"));
    ASSERT_NE(markAll, nullptr);
    ASSERT_TRUE(markAll->isEnabled());
    click(markAll);
    EXPECT_TRUE(waitUntil([&] { return inbox->badge() == 0; }));
    EXPECT_EQ(desk::NavItem::badgeText(inbox->badge()), QString());
    EXPECT_FALSE(markAll->isEnabled());
    ASSERT_TRUE(logDrained());
    EXPECT_FALSE(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/notifications/read")).isEmpty());
    for (const char *id : {"NTF-ACCEPT1", "NTF-ACCEPT2"})
        EXPECT_FALSE(record(shop().notifications, QString::fromLatin1(id))["readAt"].is_null()) << id;
}

// Ctrl+F puts the keyboard in the Orders page's search box; a refresh that brings a new
// order while the user types there keeps the text, the caret and the focus, and the
// list follows the search over the new data.
TEST_F(AcceptViewsTest, CtrlFFindsTheSearchBoxAndARevisionKeepsWhatIsTyped) {
    seedServer();
    openApp();
    signInAsOwner();
    // The dashboard has no search box: Ctrl+F leaves everything where it is.
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shell()->shownSection(), DesktopSection::dashboard);

    go(DesktopSection::orders);
    auto *orders = pageAs<desk::OrdersPage>();
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(waitUntil([&] { return orders->table()->rowCount() == 5; }));
    orders->table()->view()->setFocus();
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focusName(), QStringLiteral("ordersSearch"));
    typeOnFocus(QStringLiteral("Mensah"));
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    auto *search = find<QLineEdit>(QStringLiteral("ordersSearch"));
    ASSERT_EQ(search->cursorPosition(), 4);
    ASSERT_TRUE(waitUntil([&] { return orders->table()->rowCount() == 1; }));

    Json another = record(shop().orders, QStringLiteral("TR-ACCE0005"));
    another["id"] = "TR-ACCE0006";
    another["customer"]["id"] = "CUS-ACCE0006";
    another["customer"]["name"] = "Kojo Mensah";
    shop().orders.push_back(another);
    int revisions = 0;
    const auto counting =
        QObject::connect(AppData::notifier(), &AppDataNotifier::revisionChanged, [&revisions] { ++revisions; });
    // F5 from inside the search box: the box does not use the key, so the shell has it.
    key(Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return orders->table()->rowCount() == 2; }));
    ASSERT_TRUE(waitUntil([] { return !DesktopRefresh::instance().busy(); }));
    QObject::disconnect(counting);
    EXPECT_GT(revisions, 0);
    EXPECT_EQ(page(), orders);
    EXPECT_EQ(search->text(), QStringLiteral("Mensah"));
    EXPECT_EQ(search->cursorPosition(), 4);
    EXPECT_TRUE(search->hasFocus());
    // Typing goes on where the caret stood.
    typeOnFocus(QStringLiteral("x"));
    EXPECT_EQ(search->text(), QStringLiteral("Mensxah"));
}

// A member clocks in at nine and out at noon: the shift ends at five, so the reason is
// asked, and it reaches the server with the record.
TEST_F(AcceptViewsTest, ClockInAndOutEarlyWithAReason) {
    QDateTime now(QDate::currentDate().addDays(-1), QTime(9, 0), Qt::UTC);
    Clock::setForTesting([&now] { return now; });
    seedServer();
    openApp();
    signInAsOwner();
    QPushButton *toggle = clockMemberIn();
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(waitUntil([&] { return toggle->isEnabled() && toggle->text() == QStringLiteral("Clock out"); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("attendanceStatus"))->text(),
              QStringLiteral("Clocked in at 9:00 AM \u00B7 ends 5:00 PM"));

    now = now.addSecs(3 * 3600);
    click(toggle);
    QDialog *dialog = waitForDialog(QStringLiteral("earlyLeaveDialog"));
    ASSERT_NE(dialog, nullptr);
    grab(QStringLiteral("attendance-early-leave"));
    auto *reason = dialog->findChild<QPlainTextEdit *>(QStringLiteral("earlyLeaveReason"));
    ASSERT_NE(reason, nullptr);
    click(reason);
    typeText(reason, QStringLiteral("Feeling unwell"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("earlyLeaveSubmit")));
    EXPECT_TRUE(toastSays(kMemberName + QStringLiteral(" clocked out.")));
    reactivate();
    ASSERT_TRUE(waitUntil([&] { return toggle->text() == QStringLiteral("Clock in"); }));

    ASSERT_TRUE(logDrained());
    ASSERT_EQ(shop().attendance.size(), 1u);
    const Json &shift = shop().attendance[0];
    EXPECT_EQ(shift.value("staffId", std::string()), kMember.toStdString());
    EXPECT_EQ(shift.value("earlyClockOut", false), true);
    EXPECT_EQ(shift.value("earlyClockOutReason", std::string()), "Feeling unwell");
}

// "On shift now" counts the open shifts wherever it shows: a clocked-in member whose
// record still reads Active is on shift; a record that reads On Shift with no open shift
// is not.
TEST_F(AcceptViewsTest, StaffAttendanceAndReportsAgreeOnWhoIsOnShiftNow) {
    seedServer();
    // Two whose records read On Shift, so that neither count can agree by chance.
    for (const char *name : {"Efua Sey", "Yaw Boateng"}) {
        StaffMember m;
        m.id = QStringLiteral("ST-") + QString::fromLatin1(name).left(3).toUpper() + QStringLiteral("00001");
        m.name = QString::fromLatin1(name);
        m.role = StaffRole::manager;
        m.status = StaffStatus::onShift;
        shop().staff.push_back(m.toJson());
    }
    openApp();
    signInAsOwner();
    ASSERT_NE(clockMemberIn(), nullptr);
    ASSERT_TRUE(logDrained());
    const auto subtitle = [this] {
        auto *label = findByName<QLabel>(page(), QStringLiteral("pageSubtitle"));
        return label ? label->text() : QString();
    };
    EXPECT_EQ(subtitle(), QStringLiteral("Shift 08:00\u201317:00 (Africa/Accra) \u00B7 1 on shift now"));

    go(DesktopSection::staff);
    EXPECT_EQ(subtitle(), QStringLiteral("3 active \u00B7 1 on shift now"));
    EXPECT_TRUE(grab(QStringLiteral("staff-one-on-shift")));

    go(DesktopSection::reports);
    auto *onShift = findByName<desk::FieldRow>(page(), QStringLiteral("team0"));
    ASSERT_NE(onShift, nullptr);
    EXPECT_TRUE(waitUntil([&] { return onShift->valueText() == QStringLiteral("1 of 3"); })) << onShift->valueText().toStdString();
    // The team panel ends the page.
    if (auto *scroll = page()->findChild<QScrollArea *>()) {
        QScrollBar *bar = scroll->verticalScrollBar();
        waitUntil([&] { return bar->maximum() > 0; });
        bar->setValue(bar->maximum());
    }
    EXPECT_TRUE(grab(QStringLiteral("reports-one-on-shift")));
}

// A manager sees the staff screens: the Staff page lists the whole team with who is on
// shift, and agrees with the Attendance page about it.
TEST_F(AcceptViewsTest, AManagersStaffAndAttendancePagesAgreeOnTheTeamOnShift) {
    seedServer();
    const QString managerPhone = QStringLiteral("0245550100");
    const FakeUser user = server.addStaffUser(tenant, managerPhone, QStringLiteral("4321"), QStringLiteral("manager"));
    StaffMember esi;
    esi.id = user.staffId;
    esi.name = QStringLiteral("Esi Manager");
    esi.role = StaffRole::manager;
    esi.phone = managerPhone;
    shop().staff.push_back(esi.toJson());
    openApp();
    signInAsOwner();
    ASSERT_NE(clockMemberIn(), nullptr);
    ASSERT_TRUE(logDrained());
    signOut();

    signIn(managerPhone, QStringLiteral("4321"));
    const auto subtitle = [this] {
        auto *label = findByName<QLabel>(page(), QStringLiteral("pageSubtitle"));
        return label ? label->text() : QString();
    };
    go(DesktopSection::staff);
    EXPECT_EQ(subtitle(), QStringLiteral("2 active \u00B7 1 on shift now"));
    auto *staff = find<desk::DesktopTableBase>(QStringLiteral("staffTable"));
    ASSERT_NE(staff, nullptr);
    QStringList rows;
    for (int r = 0; r < staff->rowCount(); ++r) rows << staff->cellAt(r, 0).text + QStringLiteral(": ") + staff->cellAt(r, 4).text;
    EXPECT_EQ(rows, QStringList({QStringLiteral("Esi Manager: Active"), kMemberName + QStringLiteral(": On Shift")}));
    EXPECT_TRUE(grab(QStringLiteral("manager-staff")));

    go(DesktopSection::attendance);
    EXPECT_EQ(subtitle(), QStringLiteral("Shift 08:00\u201317:00 (Africa/Accra) \u00B7 1 on shift now"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("attendanceStatus"))->text(), QStringLiteral("Not clocked in"));
    auto *history = find<desk::DesktopTableBase>(QStringLiteral("shiftHistoryTable"));
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(waitUntil([&] { return history->rowCount() == 1; }));
    EXPECT_TRUE(grab(QStringLiteral("manager-attendance")));
}

// A press on a swatch recolours the whole window at once and the colours reach the server.
TEST_F(AcceptViewsTest, ShopColoursRecolourTheWindowAndReachTheServer) {
    openApp();
    signInAsOwner();
    go(DesktopSection::settings);
    desk::SettingsExpander *area = settings()->expander(QStringLiteral("colours"));
    ASSERT_NE(area, nullptr);
    click(area->header());
    ASSERT_TRUE(area->isExpanded());
    ShopAppearance honey;
    for (const auto &[label, preset] : ShopAppearance::presets())
        if (preset.presetId == QLatin1String("honey")) honey = preset;
    const QColor primary = ShopAppearance::color(honey.primaryColor);
    ASSERT_NE(app->theme()->brand().primary, primary);

    QWidget *swatch = find(QStringLiteral("swatch_honey"));
    ASSERT_NE(swatch, nullptr);
    settings()->findChild<QScrollArea *>()->ensureWidgetVisible(swatch);
    click(swatch);
    EXPECT_TRUE(toastSays(QStringLiteral("Colours updated for everyone in the shop.")));
    ASSERT_TRUE(waitUntil([&] { return app->theme()->brand().primary == primary; }));
    // The shell and the page paint in the new colours, with the page kept as it was.
    EXPECT_EQ(Brand::of(shell()->pane()).primary, primary);
    EXPECT_EQ(Brand::of(find(QStringLiteral("swatch_honey"))).primary, primary);
    EXPECT_TRUE(settings()->expander(QStringLiteral("colours"))->isExpanded());
    grab(QStringLiteral("colours-honey"));

    ASSERT_TRUE(logDrained());
    EXPECT_EQ(shop().appearance.value("presetId", std::string()), "honey");
    EXPECT_EQ(shop().appearance.value("primaryColor", std::string()), honey.primaryColor.toStdString());
}

// Every page of a fresh shop, for a person to look at beside the ones with data.
TEST_F(AcceptViewsTest, PicturesOfAnEmptyShop) {
    openApp();
    EXPECT_TRUE(grab(QStringLiteral("empty-sign-in")));
    signInAsOwner();
    grabEverySection(QStringLiteral("empty-"));
}

// The orders page with the detail pane open, the form and the payment dialog, with data.
TEST_F(AcceptViewsTest, PicturesOfTheOrdersRoad) {
    seedServer();
    openApp();
    signInAsOwner();
    go(DesktopSection::orders);
    auto *orders = pageAs<desk::OrdersPage>();
    ASSERT_TRUE(waitUntil([&] { return orders->table()->rowCount() == 5; }));
    orders->table()->view()->setFocus();
    // The rows stand in the order the refreshes listed them: walk down to an unpaid one.
    const QString unpaid = QStringLiteral("TR-ACCE0002");
    for (int row = 0; row < 5 && orders->table()->selectedId() != unpaid; ++row) {
        key(Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return orders->table()->selectedRow() == row; }));
    }
    ASSERT_EQ(orders->table()->selectedId(), unpaid);
    ASSERT_TRUE(waitUntil([&] { return orders->detailPane() != nullptr; }));
    EXPECT_TRUE(grab(QStringLiteral("orders-pane")));
    click(orders->detailPane()->findChild<QPushButton *>(QStringLiteral("panePayment")));
    ASSERT_NE(waitForDialog(QStringLiteral("desktop-payment-dialog")), nullptr);
    EXPECT_TRUE(grab(QStringLiteral("orders-payment")));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    reactivate();
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return orders->formShowing(); }));
    EXPECT_TRUE(grab(QStringLiteral("orders-new-form")));
}

} // namespace
} // namespace corvela::test
