// A member deactivated while clocked in: the confirmation says so, and the Staff page's
// count, the Attendance page's count, its history and its chooser keep telling one story
// until the shift is clocked out.

#include "people_fixture.h"

#include "desktop/controls/busy_button.h"
#include "desktop/controls/desktop_table.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/pages/attendance/attendance_page.h"
#include "desktop/pages/staff/staff_page.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QToolButton>

namespace corvela::test {
namespace {

// Both pages are opened in the same window_ and share object names such as pageSubtitle, so a test
// keeps one page open at a time and calls closePage before opening the next.
class DeactivatedOnShiftTest : public RefreshingPeopleTest {
protected:

    QString subtitle() { return findByName<QLabel>(window_.get(), QStringLiteral("pageSubtitle"))->text(); }
    // Finds a command bar button by its action's text, since the buttons are told apart by nothing
    // else here. Returns null if the open page has no such command.
    QToolButton *command(const QString &text) {
        for (QToolButton *b : window_->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->text() == text) return b;
        return nullptr;
    }
    // The row type must match the named table; otherwise the cast gives null, which is why the
    // test asserts the table before using it.
    template <typename Row> desk::DesktopTable<Row> *table(const char *name) {
        return dynamic_cast<desk::DesktopTable<Row> *>(
            findByName<desk::DesktopTableBase>(window_.get(), QString::fromLatin1(name)));
    }
    static QStringList column(desk::DesktopTableBase *t, int c) {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r) out << t->cellAt(r, c).text;
        return out;
    }
    static void clickRow(desk::DesktopTableBase *t, const QString &id) {
        // With no delay the click takes effect at once, so one round of events is enough and no
        // timer has to run out.
        t->setClickDelay(0);
        for (int r = 0; r < t->rowCount(); ++r) {
            if (t->rowIdAt(r) != id) continue;
            // Item views take mouse events on their viewport, and visualRect is in viewport
            // coordinates. The click goes to the middle of column 1, so the row has to be scrolled
            // into view.
            QTest::mouseClick(t->view()->viewport(), Qt::LeftButton, {},
                              t->view()->visualRect(t->view()->model()->index(r, 1)).center());
            QCoreApplication::processEvents();
            return;
        }
        // Marks the test as failed without stopping it; the check of the selected id after the
        // call does that.
        ADD_FAILURE() << "no row for " << id.toStdString();
    }
    QComboBox *chooser() { return findByName<QComboBox>(window_.get(), QStringLiteral("attendanceChooser")); }
    QStringList chooserItems() {
        QStringList out;
        for (int i = 0; i < chooser()->count(); ++i) out << chooser()->itemText(i);
        return out;
    }
    // Starts from the first entry, so the result does not depend on who was chosen before. The
    // loop is bounded by the number of entries.
    void choose(const QString &text) {
        chooser()->setFocus();
        pressKey(chooser(), Qt::Key_Home);
        for (int i = 0; i < chooser()->count() && chooser()->currentText() != text; ++i)
            pressKey(chooser(), Qt::Key_Down);
        ASSERT_EQ(chooser()->currentText(), text);
    }
    QString clockStatus() { return findByName<QLabel>(window_.get(), QStringLiteral("attendanceStatus"))->text(); }
    desk::BusyButton *toggle() { return findByName<desk::BusyButton>(window_.get(), QStringLiteral("clock-toggle")); }
    // How many rows of the shift history read "On shift".
    int onShiftRows() {
        // Column 5 is Status only in the owner's layout, which includes the Staff column.
        return int(column(table<AttendanceLog>("shiftHistoryTable"), 5).count(QStringLiteral("On shift")));
    }
    // Deleting the page takes its widgets out of window_, and the events still pending are handled
    // before another page opens.
    void closePage(QWidget *page) {
        delete page;
        QCoreApplication::processEvents();
    }
};

TEST_F(DeactivatedOnShiftTest, CountsHistoryAndChooserAgreeUntilTheShiftIsClockedOut) {
    // No reason is needed for leaving early, so the later clock-out goes through without a dialog.
    seedSettings(false);
    const StaffMember ama = member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Owusu"));
    const StaffMember kofi = member(QStringLiteral("ST-KOFI0002"), QStringLiteral("Kofi Mensah"));
    seed(ama);
    seed(kofi);
    seed(member(QStringLiteral("ST-ESI00003"), QStringLiteral("Esi Manu")));
    seedOpenShift(ama);
    seedOpenShift(kofi);

    auto *staff = open<desk::StaffPage>();
    auto *members = table<StaffMember>("staffTable");
    ASSERT_TRUE(members);
    EXPECT_EQ(subtitle(), QStringLiteral("3 active \u00B7 2 on shift now"));
    // Their stored status reads Active; the clock says they are on shift, as the count does.
    EXPECT_EQ(column(members, 0), (QStringList{"Ama Owusu", "Esi Manu", "Kofi Mensah"}));
    EXPECT_EQ(column(members, 4), (QStringList{"On Shift", "Active", "On Shift"}));

    clickRow(members, kofi.id);
    // Deactivate works on the selected row, so a wrong selection would change another member and
    // make every later count misleading.
    ASSERT_EQ(staff->selectedId(), kofi.id);
    click(command(QStringLiteral("Deactivate")));
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(findByName<QLabel>(openDialog(), QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("They will be signed out and can no longer sign in. You can reactivate them later.\n\n"
                             "Kofi Mensah is on shift now. Their shift stays open, and counts as on shift, until they "
                             "are clocked out."));
    ASSERT_TRUE(grab(QStringLiteral("staff-deactivate-on-shift")));
    ASSERT_TRUE(answerDialog(QStringLiteral("Deactivate")));
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Mensah deactivated.")));
    // Active drops from 3 to 2 while the shift count stays at 2: deactivating does not end a
    // shift.
    EXPECT_EQ(subtitle(), QStringLiteral("2 active \u00B7 2 on shift now"));
    closePage(staff);

    auto *attendance = open<desk::AttendancePage>();
    ASSERT_TRUE(table<AttendanceLog>("shiftHistoryTable"));
    EXPECT_EQ(subtitle(), QStringLiteral("Shift 08:00\u201317:00 (Africa/Accra) \u00B7 2 on shift now"));
    EXPECT_EQ(onShiftRows(), 2);
    // Kofi only to be clocked out: choosing him offers nothing else.
    EXPECT_EQ(chooserItems(), (QStringList{"Ama Owusu", "Kofi Mensah", "Esi Manu"}));
    choose(kofi.name);
    // Only the beginning is compared, as the time depends on when seedOpenShift started the shift.
    EXPECT_TRUE(clockStatus().startsWith(QStringLiteral("Clocked in at ")));
    EXPECT_EQ(toggle()->text(), QStringLiteral("Clock out"));
    ASSERT_TRUE(grab(QStringLiteral("attendance-deactivated-on-shift")));

    click(toggle());
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Mensah clocked out.")));
    // Shrinking from 3 entries to 2 shows that the page has taken in the closed shift, so the
    // checks below read its new state.
    ASSERT_TRUE(waitUntil([&] { return chooser()->count() == 2; }));
    EXPECT_EQ(chooserItems(), (QStringList{"Ama Owusu", "Esi Manu"}));
    EXPECT_EQ(subtitle(), QStringLiteral("Shift 08:00\u201317:00 (Africa/Accra) \u00B7 1 on shift now"));
    EXPECT_EQ(onShiftRows(), 1);
    // Nobody to clock in: he left the chooser with his shift.
    EXPECT_EQ(chooser()->currentIndex(), -1);
    // The selection is cleared and does not pass to a neighbour, so a second click cannot clock
    // out Ama by mistake.
    EXPECT_EQ(clockStatus(), QStringLiteral("Nobody selected"));
    EXPECT_FALSE(toggle()->isEnabled());
    ASSERT_TRUE(grab(QStringLiteral("attendance-deactivated-clocked-out")));
    closePage(attendance);

    open<desk::StaffPage>();
    // The Staff page, opened afresh, agrees: the shift count fell from 2 to 1, and active stays at
    // 2 because clocking out does not reactivate him.
    EXPECT_EQ(subtitle(), QStringLiteral("2 active \u00B7 1 on shift now"));
}

} // namespace
} // namespace corvela::test
