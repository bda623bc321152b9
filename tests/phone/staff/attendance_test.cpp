// The attendance screen and the shift history on the phone.

#include "staff_fixture.h"

#include "core/clock.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/attendance_history_card.h"
#include "features/staff/views/attendance_history_view.h"
#include "features/staff/views/attendance_view.h"
#include "features/staff/views/clock_button.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace corvela;
using namespace corvela::test;

namespace {

// Runs the attendance and shift history screens against a fake shop server and a clock that the
// tests move by hand. The screen tests open the app, sign in and prepare members, shifts and,
// where needed, shift hours before they open a view, then click or press keys and compare labels,
// stored shifts, queued operations and server records. Where the server's answer must not play a
// part, the settings request is made to fail before the view opens. The work behind a click ends
// later, so the tests wait for a state before they go on. Two plain tests cover the duration texts
// and the clock button's fade without the app.
const QString kSettingsPath = QStringLiteral("/api/v1/shop/attendance/settings");
const QString kAma = QStringLiteral("ST-AMA00001");
const QString kKofi = QStringLiteral("ST-KOFI0002");

class AttendanceTest : public StaffScreenTest {
protected:
    void SetUp() override {
        StaffScreenTest::SetUp();
        // A Monday at 10:00, one hour into the nine-to-five shift. Accra is at UTC+0, so the
        // screen shows the same hour.
        now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
        // The function reads the field at each call, so assigning to now is enough to move the
        // application's time.
        Clock::setForTesting([this] { return now; });
    }
    void TearDown() override {
        // The installed function points into this fixture and must not outlive it.
        Clock::setForTesting(nullptr);
        StaffScreenTest::TearDown();
    }
    // Shift hours 09:00 to 17:00 in Accra (UTC+0), here and on the server.
    void settings(bool requireReason) { shiftNineToFive(requireReason); }
    // The screen's server refresh fails before it stores anything.
    void refusePulls() { server.failNext(QStringLiteral("GET"), kSettingsPath, 503, Json::object(), FakeShopServer::kAlways); }
    // With one member the screen chooses that member itself; with two the owner has to pick.
    void team(bool two = true) {
        seed(member(kAma, QStringLiteral("Ama Owusu")));
        if (two) seed(member(kKofi, QStringLiteral("Kofi Mensah"), StaffRole::manager));
    }
    // Waits out the refresh that starts on opening, so that a test does not act while it runs. The
    // view may be null, which callers assert before using it.
    AttendanceView *openAttendance() {
        auto *view = openRoute<AttendanceView>(RouteRequests::staffAttendance());
        if (view) waitUntil([&] { return !view->refreshing(); });
        return view;
    }
    void choose(AttendanceView *view, const QString &name) {
        click(view->picker());
        QAbstractItemView *list = view->picker()->view();
        ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
        const int row = view->picker()->findText(name);
        ASSERT_GE(row, 0);
        // The list ignores a release that comes at once after it opened: keys choose.
        pressKey(list, Qt::Key_Home);
        // Home puts the selection on row 0, whatever was current, so row presses of Down reach the
        // name: row 1 takes one press.
        for (int i = 0; i < row; ++i) pressKey(list, Qt::Key_Down);
        pressKey(list, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }));
    }
    void tapClock(AttendanceView *view) { click(view->clockButton()); }
    // Null also serves as the sign that no reason dialog is open, so a hidden box must not count.
    QPlainTextEdit *reasonBox() {
        for (auto *box : window->findChildren<QPlainTextEdit *>(QStringLiteral("reasonText")))
            if (box->isVisible()) return box;
        return nullptr;
    }
    // A clock-in queued by an older version without its member: the staff id empty
    // (as given) or missing (nothing).
    static void queueUnidentified(const std::optional<Json> &staffId) {
        // The normal clockIn() takes a member's id, so an entry without one has to be put into the
        // log directly.
        Json payload = Json::object();
        payload["id"] = "AT-OLD1";
        if (staffId) payload["staffId"] = *staffId;
        payload["dateLabel"] = "Sunday, Mar 1, 2026";
        payload["checkIn"] = "9:00 AM";
        queueRaw(QStringLiteral("OP-OLD1"), QStringLiteral("attendance"), std::nullopt, QStringLiteral("clockIn"), payload);
    }
    // Counts entries in the local log, which shows whether a tap wrote something without asking
    // the server.
    static int attendanceOps(const QString &verb) {
        int n = 0;
        for (const OpLogEntry &op : ops())
            if (op.domain == QStringLiteral("attendance") && op.verb == verb) ++n;
        return n;
    }
    QDateTime now;
};

// Negative time is held at zero, and hours run on past 24 and past two digits: 3909 s is 1 h 5 min
// 9 s, and 360000 s is exactly 100 h.
TEST(ShiftRules, RunningTimeAndTotalHours) {
    const std::pair<qint64, const char *> durations[] = {
        {-5, "00:00:00"}, {0, "00:00:00"}, {3909, "01:05:09"}, {359999, "99:59:59"}, {360000, "100:00:00"}};
    for (const auto &[seconds, text] : durations) EXPECT_EQ(shiftDurationText(seconds), QLatin1String(text)) << seconds;

    auto hours = [](std::initializer_list<const char *> texts) {
        QList<AttendanceLog> logs;
        for (const char *t : texts) {
            AttendanceLog log;
            log.totalHours = QString::fromLatin1(t);
            logs << log;
        }
        return totalHoursLabel(logs);
    };
    // 7.25 has an exact binary form, so this is a true tie and fixes the rounding upwards.
    // Formatting that rounds ties to even would give 7.2.
    EXPECT_EQ(hours({"7.25 hrs"}), QStringLiteral("7.3 hrs"));
    // A leading space makes the text unreadable, and unreadable text counts as zero instead of 7.
    EXPECT_EQ(hours({" 7 hrs"}), QStringLiteral("0.0 hrs"));
    EXPECT_EQ(hours({"abc"}), QStringLiteral("0.0 hrs"));
    EXPECT_EQ(hours({""}), QStringLiteral("0.0 hrs"));
    EXPECT_EQ(hours({}), QStringLiteral("0.0 hrs"));
    // The unreadable "x" adds nothing and does not spoil the rest: 7.5 + 8 = 15.5.
    EXPECT_EQ(hours({"7.5 hrs", "8 hrs", "x"}), QStringLiteral("15.5 hrs"));
}

// The owner picks, clocks in, watches the time run, leaves early with a reason.
TEST_P(AttendanceTest, TheOwnerClocksAMemberOutEarlyWithAReasonThatReachesTheServer) {
    openApp(size());
    signIn();
    settings(true);
    team();
    // Pulls succeed in this test, so the server needs the same two members as the local database.
    serverMember(member(kAma, QStringLiteral("Ama Owusu")));
    serverMember(member(kKofi, QStringLiteral("Kofi Mensah"), StaffRole::manager));
    AttendanceView *view = openAttendance();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->refreshError().isEmpty());
    // Two members: nobody is chosen for the owner.
    EXPECT_FALSE(view->selectedId());
    EXPECT_FALSE(view->clockButton()->isEnabled());
    EXPECT_EQ(view->dateLabel()->text(), QStringLiteral("MONDAY, MAR 2, 2026"));
    EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("10:00 AM"));
    choose(view, QStringLiteral("Ama Owusu"));
    EXPECT_EQ(view->selectedId(), kAma);
    ASSERT_TRUE(view->clockButton()->isEnabled());
    EXPECT_EQ(view->clockButton()->caption(), QStringLiteral("Clock In"));
    ASSERT_TRUE(grab(QStringLiteral("attendance-off-duty")));

    tapClock(view);
    // Waits for both the open shift and the end of the tap's work, so the next step starts from a
    // settled view.
    ASSERT_TRUE(waitUntil([&] { return view->openShift().has_value() && !view->busy(); }));
    EXPECT_EQ(view->clockButton()->caption(), QStringLiteral("Clock Out"));
    EXPECT_EQ(view->scheduledEndLabel()->text(), QStringLiteral("Scheduled end: 5:00 PM (Africa/Accra)"));
    now = now.addSecs(3909);
    // Read after the clock was moved: one more tick is then certain to have seen 11:05:09, which
    // is 3909 s after the clock-in.
    const int ticks = view->ticks();
    ASSERT_TRUE(waitUntil([&] { return view->ticks() > ticks; }));
    EXPECT_EQ(view->clockButton()->label(), QStringLiteral("01:05:09"));
    EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("11:05 AM"));
    click(view->picker());
    ASSERT_TRUE(waitUntil([&] { return view->picker()->view()->isVisible(); }));
    ASSERT_TRUE(grab(QStringLiteral("attendance-on-duty-picker-open")));
    // Escape closes the list without choosing, so Ama stays selected for the clock-out.
    pressKey(view->picker()->view(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !view->picker()->view()->isVisible(); }));

    // Cancelled: the shift stays open and nothing is written.
    tapClock(view);
    // 11:05 is before the scheduled end at 17:00 and the shift was started under the reason rule,
    // so the tap asks first.
    ASSERT_TRUE(waitUntil([&] { return reasonBox() != nullptr; }));
    click(findByName<QPushButton>(window.get(), QStringLiteral("dialogCancel")));
    ASSERT_TRUE(waitUntil([&] { return reasonBox() == nullptr; }));
    // Runs what the cancel may have left in the event queue, so that a late clock-out would show
    // in the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->openShift().has_value());
    EXPECT_EQ(attendanceOps(QStringLiteral("clockOut")), 0);

    tapClock(view);
    ASSERT_TRUE(waitUntil([&] { return reasonBox() != nullptr; }));
    // Blank is refused in the dialog.
    typeText(reasonBox(), QStringLiteral("   "));
    click(findByName<QPushButton>(window.get(), QStringLiteral("dialogConfirm")));
    EXPECT_EQ(findByName<QLabel>(window.get(), QStringLiteral("reasonError"))->text(),
              QStringLiteral("Please provide a reason."));
    // Removes the refused blanks, so the box holds just the text typed next.
    reasonBox()->clear();
    // The outer spaces are typed on purpose: the stored reason and the server's copy must come
    // without them.
    typeText(reasonBox(), QStringLiteral("  Doctor's appointment "));
    ASSERT_TRUE(grab(QStringLiteral("attendance-reason-dialog")));
    click(findByName<QPushButton>(window.get(), QStringLiteral("dialogConfirm")));
    ASSERT_TRUE(waitUntil([&] { return !view->openShift() && !view->busy(); }));
    const AttendanceLog closed = AppData::staff().attendance().first();
    EXPECT_EQ(closed.earlyClockOutReason, QStringLiteral("Doctor's appointment"));
    // The screen's own refresh may be draining a log read before the clock-out was queued;
    // a drain joined then ends without it.
    drain();
    // Looks through all records instead of one position. The empty fallback covers records that
    // carry no reason.
    bool sent = false;
    for (const Json &record : shop().attendance)
        if (record.value("earlyClockOutReason", std::string()) == "Doctor's appointment") sent = true;
    EXPECT_TRUE(sent) << shop().attendance.dump();
}

// The rule recorded at clock-in decides; a later switch-on does not ask.
TEST_P(AttendanceTest, AShiftStartedBeforeTheRuleNeverAsks) {
    openApp(size());
    signIn();
    settings(false);
    team(false);
    refusePulls();
    AttendanceView *view = openAttendance();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedId(), kAma) << "the only member is chosen";
    tapClock(view);
    ASSERT_TRUE(waitUntil([&] { return view->openShift().has_value() && !view->busy(); }));
    // The rule is switched on while the shift is open. The clock-out has to go by the shift's own
    // record and not by these settings.
    settings(true);
    // 11:00 is still well before 17:00, so the clock-out is early and only the recorded rule can
    // keep the dialog away.
    now = now.addSecs(3600);
    tapClock(view);
    ASSERT_TRUE(waitUntil([&] { return !view->openShift() && !view->busy(); }));
    EXPECT_EQ(reasonBox(), nullptr);
    // Together with the missing dialog this shows that the single tap wrote the clock-out.
    EXPECT_EQ(attendanceOps(QStringLiteral("clockOut")), 1);
}

TEST_P(AttendanceTest, WithoutSettingsClockInWaitsButAnOpenShiftCanStillClose) {
    openApp(size());
    signIn();
    team(false);
    // Built by hand for this one clock-in. settings() is not called, so the screen itself has no
    // shift hours to work with.
    AttendanceSettings hours;
    hours.shiftStart = QStringLiteral("09:00");
    hours.shiftEnd = QStringLiteral("17:00");
    // 360000 s before now is 100 hours, which also checks the three-digit running time on the
    // button.
    runTask(AppData::staff().clockIn(kAma, hours, now.addSecs(-360000)));
    // Sent before the screen opens: a sync completing later would start a refresh that
    // clears the error text while this test reads it.
    drain();
    refusePulls();
    AttendanceView *view = openAttendance();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->refreshError(),
              QStringLiteral("Could not refresh attendance. Saved shifts remain available. Pull down to retry."));
    // The failed refresh must not hide the shift that is stored on the phone.
    ASSERT_TRUE(view->openShift());
    EXPECT_EQ(view->clockButton()->label(), QStringLiteral("100:00:00"));
    EXPECT_TRUE(view->clockButton()->isEnabled());
    tapClock(view);
    ASSERT_TRUE(waitUntil([&] { return !view->openShift() && !view->busy(); }));
    EXPECT_EQ(view->clockButton()->caption(), QStringLiteral("Clock In"));
    // The only member is still selected, so a missing choice is not what disables the button.
    EXPECT_FALSE(view->clockButton()->isEnabled()) << "no settings to clock in under";
}

TEST_P(AttendanceTest, ASalesUserClocksOnlyThemselfAndSeesNoHistory) {
    openApp(size());
    signIn();
    settings(false);
    team();
    AppData::setStaffSessionFacts(QStringLiteral("U-77"), QStringLiteral("sales"));
    Json session = Json::object();
    session["id"] = "U-77";
    session["branchId"] = "BR-MAIN";
    session["role"] = "sales";
    // Ties the signed-in user to Kofi. With two members on the team, his selection below can only
    // come from the session.
    session["staffId"] = kKofi.toStdString();
    runTask(AppData::setStaffSession(session));
    refusePulls();
    AttendanceView *view = openAttendance();
    ASSERT_NE(view, nullptr);
    // For this role the picker and the history box do not exist at all; a plain label names the
    // member.
    EXPECT_EQ(view->picker(), nullptr);
    EXPECT_EQ(view->memberLabel()->text(), QStringLiteral("Kofi Mensah"));
    EXPECT_EQ(view->historyBox(), nullptr);
    EXPECT_EQ(view->selectedId(), kKofi);
    tapClock(view);
    ASSERT_TRUE(waitUntil([&] { return view->openShift().has_value() && !view->busy(); }));
    EXPECT_EQ(view->openShift()->staffId, kKofi);
    // Goes straight to the route, because this view has no history box to start from. The page has
    // to turn the role away itself.
    nav()->open(RouteRequests::staffAttendanceHistory(RouteMap().set(QStringLiteral("live"), true)));
    settle();
    QWidget *history = nav()->currentPage();
    EXPECT_TRUE(findByName<QLabel>(history, QStringLiteral("historyNotAvailable")));
    EXPECT_TRUE(grab(QStringLiteral("attendance-history-not-available")));
    // The user leaves by the bar's back button.
    auto *back = findByName<QAbstractButton>(history, QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    click(back);
    settle();
    EXPECT_EQ(nav()->currentPage(), static_cast<QWidget *>(view));
    // The session facts are static and would outlast this test, so they go back to the owner's
    // empty ones.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

TEST_P(AttendanceTest, OlderShiftsWithoutAMemberAreAssignedOnceOneIsChosen) {
    openApp(size());
    signIn();
    settings(false);
    team();
    refusePulls();
    // Queued before the view opens. This test uses the empty id, and the failure test below uses
    // the missing one.
    queueUnidentified(Json(""));
    AttendanceView *view = openAttendance();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->assignButton()->isVisible(); }));
    // Visible because an unassigned shift waits, but disabled until there is a member to give it
    // to.
    EXPECT_FALSE(view->assignButton()->isEnabled());
    choose(view, QStringLiteral("Kofi Mensah"));
    EXPECT_TRUE(view->assignButton()->isEnabled());
    click(view->assignButton());
    SnackBar *bar = waitForSnackBar(nav());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("1 older shifts assigned."));
    // With the one entry assigned nothing is left to offer, so the button goes away.
    ASSERT_TRUE(waitUntil([&] { return !view->assignButton()->isVisible(); }));
}

// The assignment's failures are told, never swallowed.
TEST_P(AttendanceTest, AFailedAssignmentSaysWhy) {
    openApp(size());
    signIn();
    settings(false);
    team();
    refusePulls();
    queueUnidentified(std::nullopt);
    AttendanceView *view = openAttendance();
    ASSERT_NE(view, nullptr);
    choose(view, QStringLiteral("Kofi Mensah"));
    ASSERT_TRUE(waitUntil([&] { return view->assignButton()->isVisible() && view->assignButton()->isEnabled(); }));
    struct Case {
        QString breakIt;
        QString message;
    };
    // The order matters. The trigger stops every update of the log and is still in place for the
    // second case, so "not found" there shows that the member is looked up before the log is
    // changed. The trigger's own text, "disk full", must not reach the user.
    const Case cases[] = {
        {QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON op_log BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
         QStringLiteral("Could not assign older shifts. Please try again.")},
        {QStringLiteral("DELETE FROM staff_members WHERE public_id = 'ST-KOFI0002'"),
         QStringLiteral("Staff member not found")},
    };
    for (const Case &c : cases) {
        sql(c.breakIt);
        // Removes the bar from before, so that the wait below can only be met by the message of
        // this click.
        if (SnackBar *old = SnackBar::current(nav())) old->dismiss();
        click(view->assignButton());
        ASSERT_TRUE(waitUntil([&] {
            SnackBar *bar = SnackBar::current(nav());
            return bar && bar->message() == c.message;
        })) << c.message.toStdString();
    }
}

// Ticks move the clock only: an open list stays open, the column keeps its place and
// the history cards stay the same widgets.
TEST_P(AttendanceTest, TicksLeaveAnOpenPickerTheScrollAndTheHistoryAlone) {
    openApp(size());
    signIn();
    settings(false);
    team();
    refusePulls();
    AttendanceSettings hours;
    hours.shiftStart = QStringLiteral("09:00");
    hours.shiftEnd = QStringLiteral("17:00");
    // Eight closed shifts, oldest first, one a day from 10:00 to 18:00. Each is closed before the
    // next begins, and together they make 64 hours.
    for (int day = 8; day >= 1; --day) {
        const QDateTime start = now.addDays(-day);
        auto in = AppData::staff().clockIn(kKofi, hours, start);
        const AttendanceLog log = runTask(std::move(in));
        runTask(AppData::staff().clockOut(log.id, start.addSecs(8 * 3600), std::nullopt));
    }
    AttendanceView *view = openAttendance();
    ASSERT_NE(view, nullptr);
    const auto cards = view->findChildren<AttendanceHistoryCard *>();
    // The screen shows six of the eight shifts; the full list is behind the view-all button.
    EXPECT_EQ(cards.size(), 6);
    QScrollBar *bar = view->scrollArea()->verticalScrollBar();
    // A scroll bar limits its value to its range. Without room for 60 the position check further
    // down would prove nothing.
    ASSERT_GT(bar->maximum(), 60);
    bar->setValue(60);
    click(view->picker());
    ASSERT_TRUE(waitUntil([&] { return view->picker()->view()->isVisible(); }));
    const int ticks = view->ticks();
    now = now.addSecs(120);
    // Several ticks have to pass with the list open, so that an update which closes or rebuilds
    // something has had its chance.
    ASSERT_TRUE(waitUntil([&] { return view->ticks() >= ticks + 3; }));
    EXPECT_TRUE(view->picker()->view()->isVisible());
    EXPECT_EQ(bar->value(), 60);
    EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("10:02 AM"));
    // Compares the widget pointers, so cards rebuilt with the same content would fail too.
    EXPECT_EQ(view->findChildren<AttendanceHistoryCard *>(), cards);
    pressKey(view->picker()->view(), Qt::Key_Escape);

    click(view->viewAllButton());
    settle();
    auto *history = current<AttendanceHistoryView>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->title(), QStringLiteral("Attendance History"));
    EXPECT_EQ(history->shifts().size(), 8);
    EXPECT_EQ(findByName<QLabel>(history, QStringLiteral("historyHours"))->text(), QStringLiteral("64.0 hrs"));
    ASSERT_TRUE(grab(QStringLiteral("attendance-history")));
}

// A closed shift whose clock-out still waits offers a reason until it is sent.
TEST_P(AttendanceTest, AQueuedClockOutTakesAReasonFromItsCard) {
    openApp(size());
    signIn();
    settings(false);
    team(false);
    refusePulls();
    // The shift runs from 09:00 to 10:00 and is closed without a reason. settings() has just
    // stored the hours, so the optional can be read directly.
    auto in = AppData::staff().clockIn(kAma, *AppData::attendanceSettings().settings(), now.addSecs(-3600));
    const AttendanceLog log = runTask(std::move(in));
    runTask(AppData::staff().clockOut(log.id, now, std::nullopt));
    const QList<AttendanceLog> logs = AppData::staff().attendance();
    // The page gets its shifts through the route's arguments here, where the sales test asks for
    // live ones.
    auto *history = openRoute<AttendanceHistoryView>(
        RouteRequests::staffAttendanceHistory(RouteMap().set(QStringLiteral("logs"), logs)));
    ASSERT_NE(history, nullptr);
    auto *card = history->findChild<AttendanceHistoryCard *>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitUntil([&] { return card->reasonButton()->isVisible(); }));
    click(card->reasonButton());
    ASSERT_TRUE(waitUntil([&] { return reasonBox() != nullptr; }));
    typeText(reasonBox(), QStringLiteral("Stock ran out"));
    click(findByName<QPushButton>(window.get(), QStringLiteral("dialogConfirm")));
    // Typing and confirming only starts the write, so the wait is on the stored shift and not on
    // the dialog.
    ASSERT_TRUE(waitUntil([&] { return AppData::staff().attendance().first().earlyClockOutReason.has_value(); }));
    EXPECT_EQ(AppData::staff().attendance().first().earlyClockOutReason, QStringLiteral("Stock ran out"));
    // Sends the queued clock-out. After that there is no waiting entry to add a reason to, so the
    // card withdraws its button.
    drain();
    ASSERT_TRUE(waitUntil([&] { return !card->reasonButton()->isVisible(); }));
}

// The screen pulls the settings, the staff and the shifts again when the application
// returns to the foreground, and once after a burst of completed sync operations, the
// injected delay after the last of them.
TEST_P(AttendanceTest, RefreshesOnReturnToTheForegroundAndOnceAfterSyncsComplete) {
    openApp(size());
    signIn();
    settings(false);
    team();
    serverMember(member(kAma, QStringLiteral("Ama Owusu")));
    serverMember(member(kKofi, QStringLiteral("Kofi Mensah"), StaffRole::manager));
    AttendanceView *view = openAttendance();
    ASSERT_NE(view, nullptr);
    // A successful refresh asks for the settings once, so the number of these requests stands for
    // the number of refreshes.
    auto pulls = [&] { return server.requestsTo(QStringLiteral("GET"), kSettingsPath).size(); };
    ASSERT_TRUE(waitUntil([&] { return pulls() == 1 && !view->refreshing(); })) << "the refresh on opening";

    // This member exists only on the server, so finding her locally afterwards proves that the
    // refresh brought the staff and not just the settings.
    serverMember(member(QStringLiteral("ST-ESI00003"), QStringLiteral("Esi Darko")));
    // The state must first leave active, or setting it to active below would be no change.
    PhonePlatform::instance().setApplicationState(Qt::ApplicationInactive);
    EXPECT_FALSE(view->refreshing()) << "leaving the foreground pulls nothing";
    PhonePlatform::instance().setApplicationState(Qt::ApplicationActive);
    // The return starts a refresh at once, unlike a completed sync, which goes through the timer.
    EXPECT_TRUE(view->refreshing());
    ASSERT_TRUE(waitUntil([&] { return !view->refreshing(); }));
    EXPECT_EQ(pulls(), 2);
    EXPECT_TRUE(AppData::staff().byId(QStringLiteral("ST-ESI00003"))) << "the server's new member is here";

    // Three completions at once: no refresh at each, one after the timer.
    EXPECT_EQ(view->postSyncTimer().interval(), int(PhoneTimings::current().attendanceRefresh.count()));
    const int revision = OpLogSync::completedRevision();
    // The signal is sent by hand, with rising revisions and no real sync, so the burst falls
    // within one turn of the event loop and the timer cannot run out in between.
    for (int i = 1; i <= 3; ++i) emit OpLogSync::notifier()->completedRevisionChanged(revision + i);
    EXPECT_FALSE(view->refreshing());
    EXPECT_TRUE(view->postSyncTimer().isActive());
    ASSERT_TRUE(waitUntil([&] { return pulls() == 3 && !view->refreshing(); }));
    // Ten times the delay leaves room for a second refresh to show itself if the burst had caused
    // one.
    QTest::qWait(int(PhoneTimings::current().attendanceRefresh.count()) * 10);
    EXPECT_EQ(pulls(), 3) << "one refresh for the burst";

    // A real operation that the engine completes brings the server's copy back after it.
    shop().staff.back()["name"] = "Esi Darko-Mensah";
    // An edit to another member gives the engine something to send. Esi's new name is only on the
    // server, so it can arrive only by the refresh that follows.
    StaffMember ama = *AppData::staff().byId(kAma);
    ama.phone = QStringLiteral("0244999000");
    AppData::staff().update(ama);
    flush();
    drain();
    // At least four and not exactly four, because the real sync may report more than one
    // completion.
    ASSERT_TRUE(waitUntil([&] { return pulls() >= 4 && !view->refreshing(); }));
    EXPECT_EQ(AppData::staff().byId(QStringLiteral("ST-ESI00003"))->name, QStringLiteral("Esi Darko-Mensah"));

    // Closed, the screen follows neither.
    nav()->pop();
    settle();
    // Counted after the screen has closed. Both triggers are then repeated, with time for the
    // delay to pass, and the number must stay the same.
    const qsizetype before = pulls();
    PhonePlatform::instance().setApplicationState(Qt::ApplicationInactive);
    PhonePlatform::instance().setApplicationState(Qt::ApplicationActive);
    emit OpLogSync::notifier()->completedRevisionChanged(OpLogSync::completedRevision() + 1);
    QTest::qWait(int(PhoneTimings::current().attendanceRefresh.count()) * 10);
    EXPECT_EQ(pulls(), before);
}

// The running time fades in and out over the injected duration.
TEST(ClockButtonFade, FollowsTheInjectedTimings) {
    // Five milliseconds keep the test short while the label still has to fade and not jump unseen
    // past its end values.
    PhoneTimings timings;
    timings.clockLabelFade = std::chrono::milliseconds(5);
    PhoneTimings::set(timings);
    ClockButton button([] {});
    EXPECT_EQ(button.labelOpacity(), 0.0);
    button.setActive(true);
    // Compares with exactly 1.0, so the fade must finish on its end value and not just near it.
    EXPECT_TRUE(waitUntil([&] { return button.labelOpacity() == 1.0; }));
    button.setActive(false);
    EXPECT_TRUE(waitUntil([&] { return button.labelOpacity() == 0.0; }));
    // The timings are shared by the whole process, so the default of 250 ms is put back for the
    // tests that follow.
    PhoneTimings::reset();
    EXPECT_EQ(PhoneTimings::current().clockLabelFade, std::chrono::milliseconds(250));
}

// Runs each TEST_P above once per phone size, which it reads through size(). The two plain tests
// run once.
INSTANTIATE_TEST_SUITE_P(Phones, AttendanceTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
