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
#include <QHelpEvent>
#include <QToolTip>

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

// A 70-character name and a name with emoji on the tables of a 1600 px window, with and
// without the detail pane: the name is cut with an ellipsis, whole on hover, and every
// other column stays in view.
TEST_F(AcceptTablesTest, ALongNameIsCutAndLeavesEveryOtherColumnInView) {
    const QString longName =
        QStringLiteral("Nana Akosua Serwaa Boatemaa-Asantewaa Ofori-Atta Kwarteng Mensah Owusu");
    ASSERT_EQ(longName.size(), 70);
    const QString emojiName = QStringLiteral("Yaw Darko \U0001F455\U0001F600");
    seedServer();
    shop().orders[0]["customer"]["name"] = longName.toStdString();
    shop().orders[1]["customer"]["name"] = emojiName.toStdString();
    shop().customers[0]["name"] = longName.toStdString();
    shop().customers[1]["name"] = emojiName.toStdString();
    openApp();
    app->resize(1600, 900);
    signInAsOwner();

    // Every column keeps a width and the last ends inside the table; the long name's cell,
    // where it is cut, says it whole on hover, and says nothing where it shows whole.
    const auto expectAllInView = [&](desk::DesktopTableBase *table, int nameColumn, bool cut, const char *what) {
        QWidget *viewport = table->view()->viewport();
        const std::vector<QRect> rects = table->columnRects(viewport->width());
        for (size_t c = 0; c < rects.size(); ++c) EXPECT_GT(rects[c].width(), 0) << what << ": column " << c;
        EXPECT_LE(rects.back().right(), viewport->width()) << what;
        int row = -1;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->cellAt(r, nameColumn).text == longName) row = r;
        ASSERT_GE(row, 0) << what;
        const QRect cell = table->view()->visualRect(table->view()->model()->index(row, 0));
        const QPoint at(rects[size_t(nameColumn)].center().x(), cell.center().y());
        QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &hover);
        if (cut) EXPECT_TRUE(QToolTip::text().startsWith(longName)) << what << ": " << QToolTip::text().toStdString();
        else EXPECT_FALSE(QToolTip::isVisible()) << what << ": " << QToolTip::text().toStdString();
        QToolTip::hideText();
        waitUntil([] { return !QToolTip::isVisible(); });
    };

    go(DesktopSection::orders);
    auto *orders = pageAs<desk::OrdersPage>();
    ASSERT_TRUE(waitUntil([&] { return orders->table()->rowCount() == 5; }));
    expectAllInView(orders->table(), 1, false, "orders");
    EXPECT_TRUE(grab(QStringLiteral("long-names-orders")));
    orders->table()->view()->setFocus();
    key(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return orders->detailPane() != nullptr; }));
    QApplication::processEvents();
    expectAllInView(orders->table(), 1, true, "orders with the pane");
    expectNoRoomHeldWhileTextIsCut(orders->table(), "orders with the pane");
    EXPECT_TRUE(grab(QStringLiteral("long-names-orders-pane")));

    go(DesktopSection::customers);
    auto *customers = pageAs<desk::CustomersPage>();
    ASSERT_TRUE(waitUntil([&] { return customers->table()->rowCount() == 5; }));
    expectAllInView(customers->table(), 0, false, "customers");
    EXPECT_TRUE(grab(QStringLiteral("long-names-customers")));
    customers->table()->view()->setFocus();
    key(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return customers->findChild<desk::DetailPane *>() != nullptr; }));
    QApplication::processEvents();
    expectAllInView(customers->table(), 0, true, "customers with the pane");
    expectNoRoomHeldWhileTextIsCut(customers->table(), "customers with the pane");
    EXPECT_TRUE(grab(QStringLiteral("long-names-customers-pane")));
}

} // namespace
} // namespace corvela::test
