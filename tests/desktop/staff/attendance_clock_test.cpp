#include "people_fixture.h"

#include "desktop/controls/busy_button.h"
#include "desktop/controls/info_bar.h"
#include "desktop/pages/attendance/attendance_page.h"
#include "desktop/pages/attendance/shift_clock.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace corvela::test {
namespace {

using desk::AttendancePage;
using desk::ShiftClock;

class AttendanceClockTest : public PeopleUiTest {
protected:
    QComboBox *chooser() { return findByName<QComboBox>(window_.get(), QStringLiteral("attendanceChooser")); }
    desk::BusyButton *toggle() { return findByName<desk::BusyButton>(window_.get(), QStringLiteral("clock-toggle")); }
    QString status() { return findByName<QLabel>(window_.get(), QStringLiteral("attendanceStatus"))->text(); }
    ShiftClock *clock() { return findByName<ShiftClock>(window_.get(), QStringLiteral("shiftClock")); }
    // Picks the chooser's next person with the keyboard.
    void chooseNext() {
        chooser()->setFocus();
        pressKey(chooser(), Qt::Key_Down);
    }
    void press() {
        ASSERT_TRUE(waitUntil([&] { return toggle()->isEnabled(); }));
        click(toggle());
    }
};

TEST(ShiftDuration, Text) {
    const struct {
        qint64 seconds;
        const char *text;
    } cases[] = {{0, "00:00:00"},       {59, "00:00:59"},         {3661, "01:01:01"},
                 {-30, "00:00:00"},     {100 * 3600, "100:00:00"}, {1234 * 3600 + 5 * 60 + 9, "1234:05:09"},
                 {36000 - 1, "09:59:59"}};
    for (const auto &c : cases) EXPECT_EQ(desk::shiftDurationText(c.seconds), QLatin1String(c.text)) << c.seconds;
}

TEST_F(AttendanceClockTest, ClockTicksOnlyWithAnOpenShift) {
    ShiftClock clock;
    EXPECT_FALSE(clock.ticking());
    EXPECT_EQ(clock.text(), QStringLiteral("00:00:00"));
    clock.setStart(now_.addSecs(-100 * 3600));
    EXPECT_TRUE(clock.ticking());
    EXPECT_EQ(clock.text(), QStringLiteral("100:00:00"));
    now_ = now_.addSecs(61);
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
    gone.deactivated = true;
    seed(gone);
    open<AttendancePage>();
    EXPECT_EQ(chooser()->placeholderText(), QStringLiteral("Add staff first"));
    EXPECT_EQ(chooser()->count(), 0);
    EXPECT_EQ(status(), QStringLiteral("Nobody selected"));
    EXPECT_FALSE(toggle()->isEnabled());
}

} // namespace
} // namespace corvela::test
