// The tables of the default 1280 x 800 window, with the detail pane open where the page
// has one: every text shows whole, in a shorter form, or with its column left out.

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
    // What each column's cells need (label included): whole, and in their shorter form.
    template <typename T> static std::vector<std::pair<int, int>> needs(desk::DesktopTable<T> *table) {
        QWidget *viewport = table->view()->viewport();
        std::vector<std::pair<int, int>> out;
        for (int c = 0; c < int(table->columns().size()); ++c) {
            const bool numeric = table->columns()[c].numeric;
            int whole = table->header()->labelWidth(c), shorter = whole;
            for (int r = 0; r < table->rowCount(); ++r) {
                const desk::TableCell cell = table->cellAt(r, c);
                whole = std::max(whole, desk::TableDelegate::cellWidth(cell, numeric, viewport));
                shorter = std::max(shorter, desk::TableDelegate::cellWidth(cell.shortForm(), numeric, viewport));
            }
            out.emplace_back(whole, shorter);
        }
        return out;
    }
    // While any shown column cuts its text, no column keeps room beyond what its own
    // text needs: the room goes where text would be cut (an empty column keeps its label).
    template <typename T> static void expectNoRoomHeldWhileTextIsCut(desk::DesktopTable<T> *table, const char *what) {
        QWidget *viewport = table->view()->viewport();
        const std::vector<QRect> rects = table->columnRects(viewport->width());
        ASSERT_EQ(rects.size(), table->columns().size());
        const auto need = needs(table);
        bool cut = false;
        for (int c = 0; c < int(rects.size()); ++c)
            cut = cut || (rects[c].width() > 0 && rects[c].width() < need[c].second);
        for (int c = 0; cut && c < int(rects.size()); ++c)
            EXPECT_LE(rects[c].width(), need[c].first + 1) << what << ": " << table->columns()[c].label.toStdString();
        EXPECT_LE(rects.back().right(), viewport->width()) << what;
    }
    // Every label and cell that shows is whole, or in its shorter form whole; only empty
    // columns and those that may go are left out.
    template <typename T> static void expectNoTextCut(desk::DesktopTable<T> *table, const char *what) {
        QWidget *viewport = table->view()->viewport();
        const std::vector<QRect> rects = table->columnRects(viewport->width());
        const auto need = needs(table);
        ASSERT_EQ(rects.size(), need.size());
        for (int c = 0; c < int(rects.size()); ++c) {
            const std::string label = table->columns()[c].label.toStdString();
            if (rects[c].width() == 0) {
                bool empty = true;
                for (int r = 0; r < table->rowCount(); ++r) empty = empty && table->cellAt(r, c).text.isEmpty();
                EXPECT_TRUE(empty || table->columns()[c].dropOrder > 0) << what << ": " << label << " left out";
                continue;
            }
            // A column that cuts first (a name) may end in an ellipsis, and only while another
            // column would be cut otherwise.
            if (table->columns()[c].cutsFirst) continue;
            EXPECT_GE(rects[c].width(), need[c].second) << what << ": " << label << " cut (whole text needs "
                                                         << need[c].first << ")";
        }
        EXPECT_LE(rects.back().right(), viewport->width()) << what;
    }
    // A week of full shifts of two people: no reasons to show.
    void seedShifts() {
        FakeShop &s = shop();
        StaffMember esi;
        esi.id = QStringLiteral("ST-ESI00002");
        esi.name = QStringLiteral("Esi Appiah-Boateng");
        esi.role = StaffRole::manager;
        s.staff.push_back(esi.toJson());
        const AttendanceSettings rules = AttendanceSettings::fromJson(s.attendanceSettings);
        const QDateTime monday(QDate(2026, 12, 7), QTime(8, 2), Qt::UTC); // the shop keeps Accra time
        int n = 0;
        for (int day = 0; day < 6; ++day) {
            for (const StaffMember *m : {static_cast<const StaffMember *>(&esi), static_cast<const StaffMember *>(nullptr)}) {
                const QString id = m ? m->id : kMember;
                const QString name = m ? m->name : kMemberName;
                const QDateTime in = monday.addDays(day).addSecs(60 * 7 * day);
                AttendanceLog log = AttendanceLog::start(in, QStringLiteral("AT-TABLE%1").arg(++n, 3, 10, QLatin1Char('0')),
                                                         rules, id, name);
                log = log.finish(in.addSecs(10 * 3600), std::nullopt);
                s.attendance.push_back(log.toJson());
            }
        }
    }
};

TEST_F(AcceptTablesTest, AttendanceCustomersAndOrdersShowEveryTextWholeWithThePaneOpen) {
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
    expectNoRoomHeldWhileTextIsCut(orders->table(), "orders");
    expectNoTextCut(orders->table(), "orders");
    EXPECT_TRUE(grab(QStringLiteral("table-orders-pane")));

    go(DesktopSection::customers);
    auto *customers = pageAs<desk::CustomersPage>();
    ASSERT_TRUE(waitUntil([&] { return customers->table()->rowCount() == 5; }));
    customers->table()->view()->setFocus();
    // The customer with a number in international form, in the pane too.
    for (int i = 0; i < 4; ++i) key(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return customers->findChild<desk::DetailPane *>() != nullptr; }));
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    expectNoRoomHeldWhileTextIsCut(customers->table(), "customers");
    expectNoTextCut(customers->table(), "customers");
    EXPECT_TRUE(grab(QStringLiteral("table-customers-pane")));

    go(DesktopSection::attendance);
    auto *history = page()->findChild<desk::ShiftHistory *>();
    ASSERT_TRUE(history);
    ASSERT_TRUE(waitUntil([&] { return history->table()->rowCount() >= 12; }));
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    expectNoRoomHeldWhileTextIsCut(history->table(), "attendance");
    expectNoTextCut(history->table(), "attendance");
    EXPECT_TRUE(grab(QStringLiteral("table-attendance")));
}

} // namespace
} // namespace corvela::test
