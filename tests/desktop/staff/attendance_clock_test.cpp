/*
 * Checks clocking in and out on the attendance page by driving its real widgets, plus the duration
 * text and the ticking clock on their own. A typical test seeds settings and members, opens the
 * page, picks a person with the keyboard and presses the toggle, then waits for a toast or a new
 * button label before it checks anything, since saves finish later. Time is the fixture's now_,
 * which moves only when a test changes it, so elapsed hours and early leaving are exact. Seeding
 * comes before opening the page, and a person must be chosen before the toggle can be pressed.
 */
#include "people_fixture.h"

#include "desktop/controls/busy_button.h"
#include "desktop/controls/info_bar.h"
#include "desktop/pages/attendance/attendance_page.h"
#include "desktop/pages/attendance/shift_clock.h"

#include "desktop/pages/attendance/early_leave_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace corvela::test {
namespace {

using desk::AttendancePage;
using desk::ShiftClock;

// The helpers search window_ again on every call instead of keeping pointers, so they follow
// whatever the page shows at that moment. They need an open page: status() reads through the found
// label directly.
class AttendanceClockTest : public PeopleUiTest {
protected:
    QComboBox *chooser() { return findByName<QComboBox>(window_.get(), QStringLiteral("attendanceChooser")); }
    desk::BusyButton *toggle() { return findByName<desk::BusyButton>(window_.get(), QStringLiteral("clock-toggle")); }
    QString status() { return findByName<QLabel>(window_.get(), QStringLiteral("attendanceStatus"))->text(); }
    ShiftClock *clock() { return findByName<ShiftClock>(window_.get(), QStringLiteral("shiftClock")); }
    // Picks the chooser's next person with the keyboard.
    void chooseNext() {
        // A new page has nobody chosen, so the first Down lands on the first person and the next
        // one on the second.
        chooser()->setFocus();
        pressKey(chooser(), Qt::Key_Down);
    }
    // Waiting for the enabled state first lets a test press again right after a save. The ASSERT
    // leaves only this helper on a timeout, so the test itself carries on and fails at its next
    // check.
    void press() {
        ASSERT_TRUE(waitUntil([&] { return toggle()->isEnabled(); }));
        click(toggle());
    }
};

TEST(ShiftDuration, Text) {
    // Hours have at least two digits and no upper limit, and never roll over into days: 1234 h 5
    // min 9 s gives 1234:05:09. 3661 is one hour, one minute and one second, and a negative
    // duration counts as zero.
    const struct {
        qint64 seconds;
        const char *text;
    } cases[] = {{0, "00:00:00"},       {59, "00:00:59"},         {3661, "01:01:01"},
                 {-30, "00:00:00"},     {100 * 3600, "100:00:00"}, {1234 * 3600 + 5 * 60 + 9, "1234:05:09"},
                 {36000 - 1, "09:59:59"}};
    // The streamed seconds name the failing row, as all rows share this one line.
    for (const auto &c : cases) EXPECT_EQ(desk::shiftDurationText(c.seconds), QLatin1String(c.text)) << c.seconds;
}

TEST_F(AttendanceClockTest, ClockTicksOnlyWithAnOpenShift) {
    ShiftClock clock;
    EXPECT_FALSE(clock.ticking());
    EXPECT_EQ(clock.text(), QStringLiteral("00:00:00"));
    // Setting a start is enough to begin ticking and to fill in the text; no tick is needed for
    // the first value.
    clock.setStart(now_.addSecs(-100 * 3600));
    EXPECT_TRUE(clock.ticking());
    EXPECT_EQ(clock.text(), QStringLiteral("100:00:00"));
    now_ = now_.addSecs(61);
    // One tick after 61 seconds adds the full 61, so the text is worked out from the start and the
    // current time, not counted up by one per tick.
    clock.tick();
    EXPECT_EQ(clock.text(), QStringLiteral("100:01:01"));
    clock.setStart(now_.addSecs(30)); // a clock-in later than now
    EXPECT_EQ(clock.text(), QStringLiteral("00:00:00"));
    clock.setStart(std::nullopt);
    EXPECT_FALSE(clock.ticking());
}

TEST_F(AttendanceClockTest, OwnerWithoutActiveMembers) {
    seedSettings();
    StaffMember gone = member(QStringLiteral("ST-GONE0001"), QStringLiteral("Yaw Boateng"));
    // The only member is deactivated and has no open shift, so the chooser is empty and shows a
    // different placeholder from the one used when people can be chosen.
    gone.deactivated = true;
    seed(gone);
    open<AttendancePage>();
    EXPECT_EQ(chooser()->placeholderText(), QStringLiteral("Add staff first"));
    EXPECT_EQ(chooser()->count(), 0);
    EXPECT_EQ(status(), QStringLiteral("Nobody selected"));
    EXPECT_FALSE(toggle()->isEnabled());
}

// Clock in at 09:00, try to leave at 12:00: the reason is asked, a cancel saves nothing,
// a blank reason keeps the dialog, and the given reason reaches the server.
TEST_F(AttendanceClockTest, ClockInThenOutEarlyWithAReason) {
    // True makes a reason compulsory when leaving early; the tests that pass false get no dialog.
    seedSettings(true);
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    open<AttendancePage>();
    EXPECT_EQ(chooser()->placeholderText(), QStringLiteral("Choose a person"));
    EXPECT_EQ(status(), QStringLiteral("Nobody selected"));
    // Settings and a member exist here, so the button is disabled only because nobody is chosen
    // yet.
    EXPECT_FALSE(toggle()->isEnabled());
    chooseNext();
    EXPECT_EQ(chooser()->currentText(), QStringLiteral("Kofi Mensah"));
    EXPECT_EQ(status(), QStringLiteral("Not clocked in"));
    EXPECT_EQ(toggle()->text(), QStringLiteral("Clock in"));
    EXPECT_FALSE(clock()->ticking());

    press();
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Mensah clocked in.")));
    // The new label and the enabled state are awaited together, so the checks below see the page
    // after the save has settled.
    ASSERT_TRUE(waitUntil([&] { return toggle()->text() == QStringLiteral("Clock out") && toggle()->isEnabled(); }));
    // The end time comes from the shift's 17:00 end, not from a length added to the clock-in.
    EXPECT_EQ(status(), QStringLiteral("Clocked in at 9:00 AM \u00B7 ends 5:00 PM"));
    EXPECT_TRUE(clock()->ticking());
    EXPECT_EQ(findByName<QLabel>(window_.get(), QStringLiteral("pageSubtitle"))->text(),
              QStringLiteral("Shift 08:00\u201317:00 (Africa/Accra) \u00B7 1 on shift now"));
    EXPECT_TRUE(toggle()->property("destructive").toBool());

    // 09:00:00 plus 10805 seconds is 12:00:05, still before 17:00, so the next press counts as
    // leaving early.
    now_ = now_.addSecs(3 * 3600 + 5);
    clock()->tick();
    EXPECT_EQ(clock()->text(), QStringLiteral("03:00:05"));

    // Cancel: the shift stays open and nothing is queued.
    const auto queued = ops().size();
    press();
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(openDialog()->objectName(), QStringLiteral("earlyLeaveDialog"));
    ASSERT_TRUE(grab(QStringLiteral("attendance-early-leave")));
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    // Gives whatever follows the cancelled dialog a chance to run, so that a wrongly queued save
    // would show in the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(ops().size(), queued);
    EXPECT_TRUE(AttendancePage::activeFor(QStringLiteral("ST-KOFI0001")));
    EXPECT_FALSE(toggle()->isBusy());

    // A blank reason keeps the dialog open; a real one closes the shift.
    press();
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    auto *box = findByName<QPlainTextEdit>(openDialog(), QStringLiteral("earlyLeaveReason"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->placeholderText(), QStringLiteral("e.g. Feeling unwell"));
    // Three spaces are text but no reason: the submit below must leave the dialog open.
    typeText(box, QStringLiteral("   "));
    click(findByName<QPushButton>(openDialog(), QStringLiteral("earlyLeaveSubmit")));
    QCoreApplication::processEvents();
    // Fatal on purpose, as the next lines look for widgets inside this dialog.
    ASSERT_TRUE(openDialog());
    // The two trailing spaces are missing from the record checked at the end, so the reason is
    // trimmed before it is saved.
    typeText(box, QStringLiteral("Feeling unwell  "));
    click(findByName<QPushButton>(openDialog(), QStringLiteral("earlyLeaveSubmit")));
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Mensah clocked out.")));
    ASSERT_TRUE(waitUntil([&] { return toggle()->text() == QStringLiteral("Clock in"); }));
    EXPECT_EQ(status(), QStringLiteral("Not clocked in"));
    EXPECT_FALSE(clock()->ticking());
    EXPECT_EQ(clock()->text(), QStringLiteral("00:00:00"));

    // The toast and label show only the local result. Draining sends the queued operations to the
    // fake server, where clock-in and clock-out must end up as one record.
    drain();
    ASSERT_EQ(shop().attendance.size(), 1u);
    const Json &record = shop().attendance[0];
    // The fallback values differ from the expected ones, so a missing key fails the comparison.
    EXPECT_EQ(record.value("earlyClockOut", false), true);
    EXPECT_EQ(record.value("earlyClockOutReason", std::string()), "Feeling unwell");
    EXPECT_EQ(record.value("staffId", std::string()), "ST-KOFI0001");
}

// The reason box takes at most 500 characters.
TEST_F(AttendanceClockTest, ReasonIsCappedAt500) {
    // The dialog opens before runTask is called, so the task starts by itself. It is collected
    // only after the submit, because it finishes when the dialog is answered.
    auto task = desk::askEarlyLeaveReason(window_.get());
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    auto *box = findByName<QPlainTextEdit>(openDialog(), QStringLiteral("earlyLeaveReason"));
    // Set in one go instead of typed, which shows that the cap also holds for text arriving as a
    // block: 600 characters become 500.
    box->setPlainText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(box->toPlainText().size(), 500);
    click(findByName<QPushButton>(openDialog(), QStringLiteral("earlyLeaveSubmit")));
    const auto reason = runTask(std::move(task));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->size(), 500);
}

// Without a required reason an early clock-out asks nothing and is still marked early.
TEST_F(AttendanceClockTest, EarlyWithoutRequiredReasonAsksNothing) {
    seedSettings(false);
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    open<AttendancePage>();
    chooseNext();
    press();
    ASSERT_TRUE(waitUntil([&] { return toggle()->text() == QStringLiteral("Clock out"); }));
    // 10:00 is seven hours before the shift's end, so this is clearly early.
    now_ = now_.addSecs(3600);
    press();
    ASSERT_TRUE(waitUntil([&] { return toggle()->text() == QStringLiteral("Clock in") && !toggle()->isBusy(); }));
    // Checked after the shift has closed, when a dialog that was asked for would already have
    // appeared.
    EXPECT_FALSE(openDialog());
    // Read from the local repository, without draining to the server first.
    const AttendanceLog log = AppData::staff().attendance().first();
    EXPECT_TRUE(log.earlyClockOut);
    EXPECT_FALSE(log.earlyClockOutReason);
}

// A refused save shows the repository's message as an error toast and frees the button.
TEST_F(AttendanceClockTest, RefusedClockOutToastsItsMessage) {
    seedSettings(false);
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    open<AttendancePage>();
    chooseNext();
    press();
    ASSERT_TRUE(waitUntil([&] { return toggle()->text() == QStringLiteral("Clock out") && !toggle()->isBusy(); }));
    // Now is 08:00 while the shift began at 09:00, which the repository refuses.
    now_ = now_.addSecs(-3600); // the computer's clock went back
    press();
    ASSERT_TRUE(waitToast(QStringLiteral("Clock-out cannot be before clock-in.")));
    ASSERT_TRUE(waitUntil([&] { return !toggle()->isBusy() && toggle()->isEnabled(); }));
    EXPECT_TRUE(AttendancePage::activeFor(QStringLiteral("ST-KOFI0001")));
    EXPECT_EQ(clock()->text(), QStringLiteral("00:00:00")); // a clock-in after now counts as zero
}

// Without settings nobody can be clocked in, but an open shift can still be closed.
TEST_F(AttendanceClockTest, WithoutSettingsOnlyClockOut) {
    // seedSettings is left out on purpose; its absence is what this test is about.
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    seed(member(QStringLiteral("ST-AMA00002"), QStringLiteral("Ama Owusu")));
    // These hours only go into the shift record below. They are not stored as the shop's settings,
    // which the ASSERT before opening the page confirms.
    AttendanceSettings shopHours;
    shopHours.shiftStart = QStringLiteral("08:00");
    shopHours.shiftEnd = QStringLiteral("17:00");
    // The server's copy of a shift opened on another computer.
    const AttendanceLog opened = AttendanceLog::start(now_.addSecs(-3600), QStringLiteral("AT-REMOTE01"), shopHours,
                                                      QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah"));
    const QList<AttendanceLog> remote{opened};
    runTask(AppData::staff().saveAttendanceRemote(remote));
    ASSERT_FALSE(AppData::attendanceSettings().settings());
    open<AttendancePage>();
    auto *warning = findByName<desk::InfoBar>(window_.get(), QStringLiteral("attendanceNoSettings"));
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->title(), QStringLiteral("Shift settings not loaded"));
    // Without settings the subtitle drops the shift hours and keeps only the count.
    EXPECT_EQ(findByName<QLabel>(window_.get(), QStringLiteral("pageSubtitle"))->text(), QStringLiteral("1 on shift now"));
    chooseNext();
    chooseNext(); // Ama: no open shift
    EXPECT_EQ(chooser()->currentText(), QStringLiteral("Ama Owusu"));
    EXPECT_FALSE(toggle()->isEnabled());
    pressKey(chooser(), Qt::Key_Up); // Kofi: open shift
    EXPECT_EQ(toggle()->text(), QStringLiteral("Clock out"));
    // The shift began at 08:00 and now is 09:00.
    EXPECT_EQ(clock()->text(), QStringLiteral("01:00:00"));
    ASSERT_TRUE(grab(QStringLiteral("attendance-no-settings")));
    press();
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Mensah clocked out.")));
    EXPECT_FALSE(AttendancePage::activeFor(QStringLiteral("ST-KOFI0001")));
}

} // namespace
} // namespace corvela::test
