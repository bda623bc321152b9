// The tables of the default 1280 x 800 window show their text in full, with the detail
// pane open where the page has one.

#include "accept_fixture.h"

#include "desktop/controls/desktop_table.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/table_delegate.h"
#include "desktop/controls/table_header.h"
#include "desktop/pages/attendance/shift_history.h"
#include "desktop/pages/customers/customers_page.h"
#include "desktop/pages/orders/orders_page.h"
#include "features/staff/models/attendance_log.h"

#include <QAbstractItemView>

namespace corvela::test {
namespace {

using desk::DesktopSection;

class AcceptTablesTest : public AcceptTest {
protected:
    // Each column is at least as wide as its label and every cell it shows need.
    template <typename T> static void expectTextInFull(desk::DesktopTable<T> *table, const char *what) {
        QWidget *viewport = table->view()->viewport();
        const std::vector<QRect> rects = table->columnRects(viewport->width());
        ASSERT_EQ(rects.size(), table->columns().size());
        int right = 0;
        for (int c = 0; c < int(rects.size()); ++c) {
            int need = table->header()->labelWidth(c);
            for (int r = 0; r < table->rowCount(); ++r)
                need = std::max(need, desk::TableDelegate::cellWidth(table->cellAt(r, c), table->columns()[c].numeric, viewport));
            EXPECT_GE(rects[c].width(), need) << what << ": " << table->columns()[c].label.toStdString();
            right = rects[c].right();
        }
        EXPECT_LT(right, viewport->width()) << what;
    }
    // A week of shifts of two people, one of them left early without a reason.
    void seedShifts() {
        FakeShop &s = shop();
        StaffMember esi;
        esi.id = QStringLiteral("ST-ESI00002");
        esi.name = QStringLiteral("Esi Appiah-Boateng");
        esi.role = StaffRole::manager;
        s.staff.push_back(esi.toJson());
        const AttendanceSettings rules = AttendanceSettings::fromJson(s.attendanceSettings);
        const QDateTime monday(QDate(2026, 12, 7), QTime(8, 2));
        int n = 0;
        for (int day = 0; day < 6; ++day) {
            for (const StaffMember *m : {static_cast<const StaffMember *>(&esi), static_cast<const StaffMember *>(nullptr)}) {
                const QString id = m ? m->id : kMember;
                const QString name = m ? m->name : kMemberName;
                const QDateTime in = monday.addDays(day).addSecs(60 * 7 * day);
                AttendanceLog log = AttendanceLog::start(in, QStringLiteral("AT-TABLE%1").arg(++n, 3, 10, QLatin1Char('0')),
                                                         rules, id, name);
                log = log.finish(in.addSecs(day == 2 ? 3 * 3600 : 9 * 3600), std::nullopt);
                s.attendance.push_back(log.toJson());
            }
        }
    }
};

TEST_F(AcceptTablesTest, AttendanceCustomersAndOrdersShowTheirTextInFullWithThePaneOpen) {
    seedServer();
    seedShifts();
    openApp();
    signInAsOwner();

    go(DesktopSection::orders);
    auto *orders = pageAs<desk::OrdersPage>();
    ASSERT_TRUE(waitUntil([&] { return orders->table()->rowCount() == 5; }));
    orders->table()->view()->setFocus();
    key(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return orders->detailPane() != nullptr; }));
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    expectTextInFull(orders->table(), "orders");
    EXPECT_TRUE(grab(QStringLiteral("table-orders-pane")));

    go(DesktopSection::customers);
    auto *customers = pageAs<desk::CustomersPage>();
    ASSERT_TRUE(waitUntil([&] { return customers->table()->rowCount() == 5; }));
    customers->table()->view()->setFocus();
    key(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return customers->findChild<desk::DetailPane *>() != nullptr; }));
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    expectTextInFull(customers->table(), "customers");
    EXPECT_TRUE(grab(QStringLiteral("table-customers-pane")));

    go(DesktopSection::attendance);
    auto *history = page()->findChild<desk::ShiftHistory *>();
    ASSERT_TRUE(history);
    ASSERT_TRUE(waitUntil([&] { return history->table()->rowCount() >= 12; }));
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    expectTextInFull(history->table(), "attendance");
    EXPECT_TRUE(grab(QStringLiteral("table-attendance")));
}

} // namespace
} // namespace corvela::test
