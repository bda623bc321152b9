/*
 * Checks the shift history on the attendance page and how the signed-in role changes what the page
 * offers. seedShifts stores four shifts with different outcomes, and the tests read them back
 * through the table's cells, column labels, filter and sort buttons. The owner gets a Staff
 * column, a filter and a chooser; managers and auditors get every record but clock only
 * themselves; sales gets no history. Seeding and signing in come before the page is opened. The
 * last tests cover a deactivated member still on shift and the loading state before the first
 * refresh.
 */
#include "people_fixture.h"

#include "desktop/controls/desktop_table.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/controls/table_skeleton.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_colors.h"
#include "desktop/controls/busy_button.h"
#include "desktop/pages/attendance/attendance_page.h"
#include "desktop/pages/attendance/shift_history.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::AttendancePage;
using desk::ShiftHistory;
using HistoryTable = desk::DesktopTable<AttendanceLog>;

// All times count from now_, which is 09:00 on the test day, and the shift hours are 08:00 to
// 17:00. The expected clock times and statuses below follow from these.
class AttendanceHistoryTest : public RefreshingPeopleTest {
protected:
    // Kofi: a finished shift two days ago and one today, left early; Ama: an open shift
    // since yesterday; a server record whose member this computer does not know.
    void seedShifts() {
        // Must come first, because the settings are dereferenced a few lines down and every shift
        // needs them. False means that leaving early needs no reason, so clockOut can be given
        // none.
        seedSettings(false);
        seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
        seed(member(QStringLiteral("ST-AMA00002"), QStringLiteral("Ama Owusu"), StaffRole::manager));
        StaffMember yaw = member(QStringLiteral("ST-YAW00003"), QStringLiteral("Yaw Boateng"));
        yaw.deactivated = true;
        seed(yaw);
        const AttendanceSettings s = *AppData::attendanceSettings().settings();
        // The third argument is the shift's length in seconds; without one the shift stays open.
        auto shift = [&](const QString &id, QDateTime in, std::optional<qint64> seconds) {
            const AttendanceLog log = runTask(AppData::staff().clockIn(id, s, in));
            if (seconds) runTask(AppData::staff().clockOut(log.id, in.addSecs(*seconds), std::nullopt));
        };
        // 09:00 plus nine hours is 18:00, past the 17:00 end, so this shift reads Completed.
        shift(QStringLiteral("ST-KOFI0001"), now_.addDays(-2), 9 * 3600);
        shift(QStringLiteral("ST-AMA00002"), now_.addDays(-1), std::nullopt);
        // From 07:00 to 08:00 today, well before 17:00, so it reads Left early.
        shift(QStringLiteral("ST-KOFI0001"), now_.addSecs(-2 * 3600), 3600);
        AttendanceLog stranger = AttendanceLog::start(now_.addDays(-3), QStringLiteral("AT-STRANGE1"), s,
                                                      QStringLiteral("ST-UNKNOWN1"), std::nullopt);
        // With no known member and no name on the record, the Staff cell has only a dash to show.
        stranger.staffName.reset();
        // Ends at exactly 17:00 and is still listed as Completed: leaving on the minute is not
        // early.
        stranger = stranger.finish(now_.addDays(-3).addSecs(8 * 3600), std::nullopt);
        const QList<AttendanceLog> remote{stranger};
        runTask(AppData::staff().saveAttendanceRemote(remote));
    }
    // The lookup goes through the non-template base, as Qt's meta-object system does not support
    // template classes. The cast then gives the typed table, or null if the rows are of another
    // type.
    HistoryTable *table() {
        return dynamic_cast<HistoryTable *>(
            findByName<desk::DesktopTableBase>(window_.get(), QStringLiteral("shiftHistoryTable")));
    }
    // Rows are read in the order shown, so the result changes with sorting and filtering.
    QStringList column(int c) {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r) out << table()->cellAt(r, c).text;
        return out;
    }
    QStringList labels() {
        QStringList out;
        for (const auto &c : table()->columns()) out << c.label;
        return out;
    }
    QComboBox *filter() { return findByName<QComboBox>(window_.get(), QStringLiteral("shiftHistoryFilter")); }
    QComboBox *chooser() { return findByName<QComboBox>(window_.get(), QStringLiteral("attendanceChooser")); }
    // Goes to the first entry and steps down until the text matches, at most count() times, so a
    // missing entry ends in the ASSERT and not in an endless loop. Key presses act as a user would
    // and make the box emit activated, which setCurrentIndex does not.
    void choose(QComboBox *box, const QString &text) {
        box->setFocus();
        pressKey(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != text; ++i) pressKey(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }
};

TEST_F(AttendanceHistoryTest, OwnerSeesEveryoneWithStaffColumnAndFilter) {
    seedShifts();
    open<AttendancePage>();
    ASSERT_TRUE(table());
    EXPECT_EQ(labels(), (QStringList{"Date", "Staff", "In", "Out", "Hours", "Status", "Reason"}));
    EXPECT_FALSE(table()->sortColumn()); // the list's order: newest clock-in first
    // Clock-ins run from today back to three days ago: Kofi, Ama, Kofi, then the unknown person.
    EXPECT_EQ(column(1), (QStringList{"Kofi Mensah", "Ama Owusu", "Kofi Mensah", "\u2014"}));
    EXPECT_EQ(column(3), (QStringList{"8:00 AM", "\u2014", "6:00 PM", "5:00 PM"}));
    EXPECT_EQ(column(5), (QStringList{"Left early", "On shift", "Completed", "Completed"}));
    EXPECT_EQ(table()->cellAt(0, 5).color, desk::kCaution);
    EXPECT_EQ(table()->cellAt(1, 5).color, desk::kSuccess);
    EXPECT_EQ(table()->cellAt(2, 5).color, desk::kTextSecondary);
    EXPECT_TRUE(table()->columns()[4].numeric);
    // Only Date and Staff can be sorted; the other columns have no sort button at all.
    for (int c : {2, 3, 4, 5, 6}) EXPECT_EQ(table()->sortButton(c), nullptr) << c;
    EXPECT_EQ(findByName<QLabel>(window_.get(), QStringLiteral("pageSubtitle"))->text(),
              QStringLiteral("Shift 08:00\u201317:00 (Africa/Accra) \u00B7 1 on shift now"));

    // Date sorts by the clock-in instant.
    click(table()->sortButton(0));
    // The first click sorts ascending, so the order is three days ago, two days ago, yesterday,
    // today.
    EXPECT_EQ(column(1), (QStringList{"\u2014", "Kofi Mensah", "Ama Owusu", "Kofi Mensah"}));
    click(table()->sortButton(1));
    EXPECT_EQ(column(1).first(), QStringLiteral("\u2014")); // no name sorts as empty text

    // Everyone, then every member, deactivated ones included.
    QStringList people;
    for (int i = 0; i < filter()->count(); ++i) people << filter()->itemText(i);
    EXPECT_EQ(people, (QStringList{"Everyone", "Kofi Mensah", "Ama Owusu", "Yaw Boateng"}));
    choose(filter(), QStringLiteral("Kofi Mensah"));
    EXPECT_EQ(column(1), (QStringList{"Kofi Mensah", "Kofi Mensah"}));
    // Yaw can be picked but has no shifts, which brings up the empty state.
    choose(filter(), QStringLiteral("Yaw Boateng"));
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(findByName<QLabel>(table()->emptyWidget(), QStringLiteral("emptyTitle"))->text(),
              QStringLiteral("No shifts yet"));
    EXPECT_EQ(findByName<QLabel>(table()->emptyWidget(), QStringLiteral("emptyMessage"))->text(),
              QStringLiteral("Clock-ins and clock-outs appear here."));
    choose(filter(), QStringLiteral("Everyone"));
    // The fourth row belongs to the unknown person, who has no entry of their own in the filter
    // and shows only under Everyone.
    EXPECT_EQ(table()->rowCount(), 4);

    // The owner's chooser: active members only.
    QStringList chosen;
    for (int i = 0; i < chooser()->count(); ++i) chosen << chooser()->itemText(i);
    // Yaw is missing here although the filter lists him: he is deactivated and has no open shift
    // to close.
    EXPECT_EQ(chosen, (QStringList{"Kofi Mensah", "Ama Owusu"}));
    choose(chooser(), QStringLiteral("Ama Owusu"));
    ASSERT_TRUE(grab(QStringLiteral("attendance-owner")));
}

TEST_F(AttendanceHistoryTest, ManagerAndAuditorSeeAllRecordsWithoutStaffColumnOrFilter) {
    seedShifts();
    for (const QString &role : {QStringLiteral("manager"), QStringLiteral("auditing")}) {
        // Both roles sign in as the same member, so only the role differs between the rounds.
        signInAs(role, QStringLiteral("ST-AMA00002"));
        auto *page = open<AttendancePage>();
        EXPECT_EQ(page->selectedStaff(), QStringLiteral("ST-AMA00002"));
        EXPECT_FALSE(chooser());
        EXPECT_FALSE(filter());
        EXPECT_EQ(findByName<QLabel>(window_.get(), QStringLiteral("panelTitle"))->text(), QStringLiteral("Your shift"));
        // Without Staff, every column after Date moves one to the left; Status is 4 here and 5 for
        // the owner.
        EXPECT_EQ(labels(), (QStringList{"Date", "In", "Out", "Hours", "Status", "Reason"}));
        EXPECT_EQ(table()->rowCount(), 4);
        EXPECT_EQ(findByName<QToolButton>(window_.get(), QStringLiteral("commandBarMore"))->isVisible(), false);
        bool settingsCommand = false;
        // findChildren also returns hidden buttons, so this proves that the command does not
        // exist, not merely that it is out of sight.
        for (QToolButton *b : window_->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->text() == QStringLiteral("Shift settings")) settingsCommand = true;
        EXPECT_FALSE(settingsCommand);
        auto *toggle = findByName<desk::BusyButton>(window_.get(), QStringLiteral("clock-toggle"));
        // Ama's shift has been open since yesterday, so the page offers to close it straight away.
        EXPECT_EQ(toggle->text(), QStringLiteral("Clock out"));
        EXPECT_TRUE(toggle->isEnabled());
        if (role == QStringLiteral("manager")) {
            ASSERT_TRUE(grab(QStringLiteral("attendance-manager")));
        }
        // The next round opens another page in the same window. With this one still there, the
        // lookups by name could find its widgets instead.
        delete page;
    }
}

TEST_F(AttendanceHistoryTest, SalesSeesOnlyTheClockPanelAndClocksOnlyThemself) {
    seedShifts();
    signInAs(QStringLiteral("sales"), QStringLiteral("ST-KOFI0001"));
    open<AttendancePage>();
    EXPECT_FALSE(findByName(window_.get(), QStringLiteral("shiftHistory")));
    EXPECT_FALSE(chooser());
    auto *toggle = findByName<desk::BusyButton>(window_.get(), QStringLiteral("clock-toggle"));
    // Kofi's shift of today ended at 08:00, so he can clock in again.
    EXPECT_EQ(findByName<QLabel>(window_.get(), QStringLiteral("attendanceStatus"))->text(),
              QStringLiteral("Not clocked in"));
    ASSERT_TRUE(grab(QStringLiteral("attendance-sales")));
    click(toggle);
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Mensah clocked in.")));
    ASSERT_TRUE(AttendancePage::activeFor(QStringLiteral("ST-KOFI0001")));
    EXPECT_EQ(AttendancePage::activeFor(QStringLiteral("ST-KOFI0001"))->staffId, QStringLiteral("ST-KOFI0001"));
}

TEST_F(AttendanceHistoryTest, StaffSessionWithoutAMemberHasNobodyToClock) {
    // With settings in place, the disabled button can only come from the session having no member.
    seedSettings();
    signInAs(QStringLiteral("manager"), std::nullopt);
    open<AttendancePage>();
    EXPECT_EQ(findByName<QLabel>(window_.get(), QStringLiteral("attendanceStatus"))->text(),
              QStringLiteral("Nobody selected"));
    EXPECT_FALSE(findByName<desk::BusyButton>(window_.get(), QStringLiteral("clock-toggle"))->isEnabled());
}

// A member deactivated while on shift stays in the chooser until that shift is closed.
TEST_F(AttendanceHistoryTest, DeactivatedMemberOnShiftCanStillBeClockedOut) {
    seedSettings(false);
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    // Clocked in while still active and deactivated afterwards, ten minutes into the shift.
    runTask(AppData::staff().clockIn(QStringLiteral("ST-KOFI0001"), *AppData::attendanceSettings().settings(),
                                     now_.addSecs(-600)));
    StaffMember kofi = *AppData::staff().byId(QStringLiteral("ST-KOFI0001"));
    kofi.deactivated = true;
    AppData::staff().update(kofi);
    flush();
    open<AttendancePage>();
    // He is the only member, so the single entry is there because of his open shift alone.
    ASSERT_EQ(chooser()->count(), 1);
    // Still on shift, and counted so, until that shift is closed.
    EXPECT_TRUE(findByName<QLabel>(window_.get(), QStringLiteral("pageSubtitle"))->text().endsWith(
        QStringLiteral("\u00B7 1 on shift now")));
    choose(chooser(), QStringLiteral("Kofi Mensah"));
    auto *toggle = findByName<desk::BusyButton>(window_.get(), QStringLiteral("clock-toggle"));
    ASSERT_EQ(toggle->text(), QStringLiteral("Clock out"));
    click(toggle);
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Mensah clocked out.")));
    // The list is rebuilt some time after the save, hence the wait. With the shift closed nothing
    // keeps him in it.
    ASSERT_TRUE(waitUntil([&] { return chooser()->count() == 0; }));
    EXPECT_EQ(chooser()->placeholderText(), QStringLiteral("Add staff first"));
}

TEST_F(AttendanceHistoryTest, LoadingRowsUntilTheFirstRefresh) {
    // The loading rows depend on no refresh having happened yet, so this is made certain before
    // the page opens.
    ASSERT_TRUE(DesktopRefresh::instance().stale());
    open<AttendancePage>();
    EXPECT_TRUE(table()->loading());
    // The refresh pulls from the fake server, which knows no shifts: empty, not loading.
    const auto factory = [this] { return client(); };
    // Set only after the loading state was checked, so that the refresh below is the first one to
    // reach the fake server.
    DesktopRefresh::instance().setClientFactory(factory);
    QToolButton *refresh = nullptr;
    for (QToolButton *b : window_->findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->text() == QStringLiteral("Refresh")) refresh = b;
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->defaultAction()->toolTip(), QStringLiteral("F5"));
    click(refresh);
    // Waits for the refresh to end as well as for the table, because the factory captures this
    // test and must not be used after it is gone.
    ASSERT_TRUE(waitUntil([&] { return !table()->loading() && !DesktopRefresh::instance().busy(); }));
    EXPECT_EQ(table()->rowCount(), 0);
}

} // namespace
} // namespace corvela::test
