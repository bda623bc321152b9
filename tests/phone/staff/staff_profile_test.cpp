// The staff profile on the phone: the stored member, the stars, the owner's actions.

#include "staff_fixture.h"

#include "features/staff/views/add_staff_view.h"
#include "features/staff/views/attendance_history_view.h"
#include "features/staff/views/staff_management_view.h"
#include "features/staff/views/staff_profile_view.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_text_field.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace corvela;
using namespace corvela::test;

namespace {

// Drives the staff profile screen from the outside: a member is seeded into the store, the profile
// is opened through its route, buttons are clicked by object name, and the result is read back
// from the store, the snack bar, the current path and the queued operations. The tests sign in
// before they seed or open a profile, and they flush before looking at the queue. Star rounding
// needs no screen, so it is checked on its own without the fixture.
class StaffProfileTest : public StaffScreenTest {
protected:
    StaffProfileView *openProfile(const StaffMember &m) {
        return openRoute<StaffProfileView>(RouteRequests::staffProfile(m));
    }
    // Several labels may share a name, so the first one visible within root wins. A missing or
    // hidden label gives an empty string, the same as a label without text.
    static QString label(QWidget *root, const char *name) {
        for (auto *l : root->findChildren<QLabel *>(QString::fromLatin1(name)))
            if (l->isVisibleTo(root)) return l->text();
        return {};
    }
    // The check-out alone decides the rest: with a time the shift is completed with 8.0 hrs, with
    // nullopt it is still active with 0.0 hrs.
    static AttendanceLog shift(const QString &id, const std::optional<QString> &checkOut) {
        AttendanceLog log;
        log.id = id;
        log.staffId = QStringLiteral("ST-AMA00001");
        log.dateLabel = QStringLiteral("Monday, Mar 2, 2026");
        log.checkIn = QStringLiteral("9:00 AM");
        log.checkOut = checkOut;
        log.status = checkOut ? AttendanceStatus::completed : AttendanceStatus::active;
        log.totalHours = checkOut ? QStringLiteral("8.0 hrs") : QStringLiteral("0.0 hrs");
        return log;
    }
    // Counts what is queued so far, whatever put it there, so a caller compares the count before
    // and after an action.
    static int staffOps() {
        int n = 0;
        for (const OpLogEntry &op : ops())
            if (op.domain == QStringLiteral("staff")) ++n;
        return n;
    }
};

TEST(StaffProfileStars, HalfFromAQuarter) {
    struct Case {
        double rating;
        const char *stars;
    };
    // The fraction picks the star after the full ones: 4.24 stays below a quarter and leaves it
    // empty, 4.25 makes it half. It never rounds up to full, so 4.9 still ends in a half and only
    // 5.0 fills all five.
    const Case cases[] = {{4.2, "FFFFE"}, {4.24, "FFFFE"}, {4.25, "FFFFH"}, {4.3, "FFFFH"},
                          {4.9, "FFFFH"}, {5.0, "FFFFF"}, {0.0, "EEEEE"}};
    for (const Case &c : cases) EXPECT_EQ(StaffProfileView::stars(c.rating), QLatin1String(c.stars)) << c.rating;
}

// Edit, then deactivate: the profile shows the stored copy each time, and the list
// no longer lists the member.
TEST_P(StaffProfileTest, EditThenDeactivateActOnTheStoredMember) {
    openApp(size());
    signIn();
    StaffMember ama = member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Owusu"));
    ama.shiftNote = QStringLiteral("Morning");
    // One finished and one open shift, so both forms of the OUT text appear below: a time and the
    // "--:--" placeholder.
    ama.attendance = {shift(QStringLiteral("AT-1"), QStringLiteral("5:00 PM")), shift(QStringLiteral("AT-2"), std::nullopt)};
    seed(ama);
    // The list is opened first so that it lies under the profile. Deactivating then ends on the
    // list, while the tests that open the profile directly end on /home.
    auto *list = openRoute<StaffManagementView>(RouteRequests::staffManagement());
    ASSERT_NE(list, nullptr);
    nav()->open(RouteRequests::staffProfile(ama));
    settle();
    auto *profile = current<StaffProfileView>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(label(profile, "profileLine"), QStringLiteral("Sales \u2022 Morning"));
    const auto outs = profile->findChildren<QLabel *>(QStringLiteral("attendanceMetaOUT"));
    ASSERT_EQ(outs.size(), 2);
    EXPECT_EQ(outs[0]->text(), QStringLiteral("5:00 PM"));
    EXPECT_EQ(outs[1]->text(), QStringLiteral("--:--"));
    ASSERT_TRUE(findByName<QWidget>(profile, QStringLiteral("profileDangerZone")));
    ASSERT_TRUE(grab(QStringLiteral("staff-profile")));
    // The danger zone is scrolled into view for its own picture, then the page goes back to the
    // top for the Edit click.
    QScrollBar *bar = profile->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(grab(QStringLiteral("staff-profile-danger-zone")));
    bar->setValue(0);

    click(findByName<QPushButton>(profile, QStringLiteral("profileEdit")));
    settle();
    auto *form = current<AddStaffView>();
    ASSERT_NE(form, nullptr);
    // With the old name selected, typing replaces it instead of adding to it.
    form->nameField()->edit()->selectAll();
    typeText(form->nameField()->edit(), QStringLiteral("Ama Serwaa"));
    click(form->saveButton());
    // The same profile object must come back, so the new name proves that an open screen refreshes
    // itself. The label has its own wait because it may change after the navigation.
    ASSERT_TRUE(waitUntil([&] { return current<StaffProfileView>() == profile; }));
    EXPECT_TRUE(waitUntil([&] { return label(profile, "profileName") == QStringLiteral("Ama Serwaa"); }));

    // Cancelling asks again later and changes nothing.
    click(findByName<QPushButton>(profile, QStringLiteral("profileDeactivate")));
    ASSERT_TRUE(waitUntil([&] { return answer(false); }));
    QCoreApplication::processEvents();
    // processEvents() does not carry out deleteLater(), so deferred deletions are forced here.
    // Otherwise a cancelled dialog could linger and be taken for the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(AppData::staff().byId(ama.id)->deactivated);

    click(findByName<QPushButton>(profile, QStringLiteral("profileDeactivate")));
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    ASSERT_TRUE(grab(QStringLiteral("staff-profile-deactivate")));
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/staffManagement"); }));
    EXPECT_EQ(waitForSnackBar(nav())->message(), QStringLiteral("Ama Serwaa has been deactivated"));
    // Read afresh because ama still holds the old name. Deactivating must keep the edited name and
    // both shifts.
    const StaffMember stored = *AppData::staff().byId(ama.id);
    EXPECT_TRUE(stored.deactivated);
    EXPECT_EQ(stored.status, StaffStatus::offShift);
    EXPECT_EQ(stored.name, QStringLiteral("Ama Serwaa"));
    EXPECT_EQ(stored.attendance.size(), 2);
    // This is the list opened at the start, not a new one, so it must have dropped the member by
    // itself.
    EXPECT_TRUE(list->filteredMembers().isEmpty());
    flush();
    // Deactivating is sent as an ordinary update that carries the flag, not as a delete.
    EXPECT_EQ(lastOp().verb, QStringLiteral("update"));
    EXPECT_TRUE(lastOp().payloadJson.contains(QStringLiteral("\"deactivated\":true")));
}

TEST_P(StaffProfileTest, RemoveQueuesTheDeleteUnderTheCurrentName) {
    openApp(size());
    signIn();
    const StaffMember kofi = member(QStringLiteral("ST-KOFI0002"), QStringLiteral("Kofi Mensah"));
    seed(kofi);
    StaffMember renamed = kofi;
    renamed.name = QStringLiteral("Kofi Asante");
    StaffWriteOptions quiet;
    // The rename reaches the store without queuing an operation of its own.
    quiet.enqueueSync = false;
    AppData::staff().update(renamed, quiet);
    // Opened with the outdated copy on purpose: the stored name must win on the profile, in the
    // dialog and in the snack bar.
    StaffProfileView *profile = openProfile(kofi);
    EXPECT_EQ(label(profile, "profileName"), QStringLiteral("Kofi Asante"));
    EXPECT_EQ(label(profile, "profileNoAttendance"), QStringLiteral("No attendance records yet"));
    click(findByName<QPushButton>(profile, QStringLiteral("profileRemove")));
    PhoneAlertDialog *dialog = visibleAlert();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(findByName<QLabel>(dialog, QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Kofi Asante will be permanently removed from your team."));
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); }));
    EXPECT_EQ(waitForSnackBar(nav())->message(), QStringLiteral("Kofi Asante removed"));
    EXPECT_FALSE(AppData::staff().byId(kofi.id));
    flush();
    EXPECT_EQ(lastOp().verb, QStringLiteral("delete"));
    EXPECT_EQ(lastOp().publicId, kofi.id);
}

// A member the repository does not hold (a notice's server copy, or removed meanwhile):
// the danger zone writes nothing and says so.
TEST_P(StaffProfileTest, ActionsOnAMemberThatIsNotStoredWriteNothing) {
    openApp(size());
    signIn();
    // Never seeded, so the name shown can only come from the copy passed with the route.
    const StaffMember ghost = member(QStringLiteral("ST-GONE0009"), QStringLiteral("Yaw Boateng"));
    for (const char *action : {"profileDeactivate", "profileRemove"}) {
        StaffProfileView *profile = openProfile(ghost);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(label(profile, "profileName"), QStringLiteral("Yaw Boateng"));
        // Earlier writes are flushed before counting, so that they are not blamed on the click.
        flush();
        const int before = staffOps();
        click(findByName<QPushButton>(profile, QString::fromLatin1(action)));
        ASSERT_TRUE(waitUntil([&] { return answer(true); }));
        ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); })) << action;
        EXPECT_EQ(waitForSnackBar(nav())->message(),
                  QStringLiteral("Yaw Boateng is no longer on your staff. Nothing was changed."));
        flush();
        EXPECT_EQ(staffOps(), before) << action;
    }
}

TEST_P(StaffProfileTest, AStaffSessionSeesNoEditAndNoDangerZoneAndTheLogsOpenEmpty) {
    openApp(size());
    signIn();
    const StaffMember ama = member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Owusu"));
    seed(ama);
    // Set before the profile opens. Even with "manager" here, the owner's actions must be absent.
    AppData::setStaffSessionFacts(QStringLiteral("U-9"), QStringLiteral("manager"));
    StaffProfileView *profile = openProfile(ama);
    EXPECT_FALSE(findByName<QPushButton>(profile, QStringLiteral("profileEdit")));
    EXPECT_FALSE(findByName<QWidget>(profile, QStringLiteral("profileDangerZone")));
    click(findByName<QPushButton>(profile, QStringLiteral("profileViewLogs")));
    settle();
    auto *history = current<AttendanceHistoryView>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->title(), QStringLiteral("Attendance Logs"));
    EXPECT_FALSE(history->live());
    EXPECT_TRUE(history->shifts().isEmpty());
    // These facts are static state in AppData, so they are cleared for the tests that follow.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

// Runs each TEST_P above once per phone size.
INSTANTIATE_TEST_SUITE_P(Phones, StaffProfileTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
