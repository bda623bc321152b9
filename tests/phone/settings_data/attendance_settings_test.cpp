// The attendance policy on the phone: the rules of the form, the owner's save that waits
// for one sync run, the read-only staff view and the messages when the server is away.

#include "settings_data_fixture.h"

#include "core/navigations/route_request.h"
#include "features/settings/views/attendance_settings_view.h"
#include "features/settings/views/settings_link_row.h"
#include "features/settings/views/settings_toggle_row.h"
#include "features/settings/views/zone_picker_sheet.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"

#include <QListWidget>

using namespace corvela;
using namespace corvela::test;

namespace {

// Checks the attendance policy at two levels: plain tests call static functions of the view and
// the model, and fixture tests open the screen at two phone sizes and work it with clicks and
// keys. The fixture tests rest on two copies of the policy, one in the app's repository and one in
// the fake server's shop object. A test makes the copies differ, holds or fails the request, or
// stops the server, then reads the rows, the message and the op log. That setup has to come before
// the page opens, because opening it starts the load.
const QString kSettingsPath = QStringLiteral("/api/v1/shop/attendance/settings");

// Builds a policy in which std::nullopt means that no time is chosen. The default zone passes the
// zone rule, so a case about hours cannot fail on the zone by accident.
AttendanceSettings policy(std::optional<QString> start, std::optional<QString> end, bool reason = false,
                          const QString &zone = QStringLiteral("Africa/Accra")) {
    AttendanceSettings s;
    s.shiftStart = std::move(start);
    s.shiftEnd = std::move(end);
    s.requireEarlyReason = reason;
    s.timeZone = zone;
    return s;
}

TEST(AttendancePolicyForm, ValidationMessagesInTheirOrder) {
    // The expected result for a policy that may be saved.
    const QString ok;
    // Hours may be missing altogether, but not once a reason is required, and not only one of the
    // two. "24:00" is no time of day, so 24:00 to 06:00 gives the message for missing hours. 22:00
    // to 06:00 passes because an end before the start means the next day. "UTC+05:30" is refused
    // although it is a well-formed offset: the rule wants a named zone.
    const struct {
        AttendanceSettings policy;
        QString message;
    } cases[] = {
        {policy(std::nullopt, std::nullopt), ok},
        {policy(std::nullopt, std::nullopt, true), QStringLiteral("Choose shift start and end times.")},
        {policy(QStringLiteral("09:00"), std::nullopt), QStringLiteral("Choose shift start and end times.")},
        {policy(QStringLiteral("24:00"), QStringLiteral("06:00")), QStringLiteral("Choose shift start and end times.")},
        {policy(QStringLiteral("09:00"), QStringLiteral("09:00")), QStringLiteral("Shift start and end must be different.")},
        {policy(QStringLiteral("22:00"), QStringLiteral("06:00")), ok},
        // The zone is checked first, even before missing hours.
        {policy(std::nullopt, std::nullopt, true, QStringLiteral("Mars/Olympus")), QStringLiteral("Select a valid time zone.")},
        {policy(QStringLiteral("09:00"), QStringLiteral("17:00"), false, QStringLiteral("UTC+05:30")),
         QStringLiteral("Select a valid time zone.")},
    };
    // The text after each check names the failing case, with "-" for a time that is not set.
    for (const auto &c : cases)
        EXPECT_EQ(AttendanceSettingsView::validationMessage(c.policy), c.message)
            << c.policy.shiftStart.value_or("-").toStdString() << " " << c.policy.shiftEnd.value_or("-").toStdString()
            << " " << c.policy.timeZone.toStdString();
}

TEST(AttendancePolicyForm, ZoneSearchAndShiftTimeTexts) {
    // The search matches any part of the name and ignores case: "acc" finds the end of
    // Africa/Accra.
    EXPECT_TRUE(AttendanceSettings::searchZones(QStringLiteral("acc")).contains(QStringLiteral("Africa/Accra")));
    for (const QString &zone : AttendanceSettings::searchZones(QStringLiteral("acc")))
        EXPECT_TRUE(zone.toLower().contains(QStringLiteral("acc"))) << zone.toStdString();
    // Typed in capitals, "ETC" would match the Etc/ names in a search that ignores case, so their
    // absence shows that they are left out on purpose.
    for (const QString &zone : AttendanceSettings::searchZones(QStringLiteral("ETC")))
        EXPECT_FALSE(zone.startsWith(QStringLiteral("Etc/"))) << zone.toStdString();
    EXPECT_TRUE(AttendanceSettings::searchZones(QStringLiteral("london")).contains(QStringLiteral("Europe/London")));
    // An empty search gives the whole list in the same order, as list equality compares position
    // by position.
    EXPECT_EQ(AttendanceSettings::searchZones(QString()), AttendanceSettings::zones());

    // Hours and minutes are padded to two digits, which is also the form the rows show and the
    // server stores.
    EXPECT_EQ(AttendanceSettings::formatShiftTime(QTime(7, 5)), QStringLiteral("07:05"));
    // The second argument is the fallback, returned when the text is no valid time. "7:5" is read
    // leniently as 07:05, while "25:00" and "abc" give back the 01:02 passed in.
    EXPECT_EQ(AttendanceSettings::parseShiftTime(QStringLiteral("22:30"), QTime()), QTime(22, 30));
    EXPECT_EQ(AttendanceSettings::parseShiftTime(QStringLiteral("7:5"), QTime()), QTime(7, 5));
    EXPECT_EQ(AttendanceSettings::parseShiftTime(QStringLiteral("25:00"), QTime(1, 2)), QTime(1, 2));
    EXPECT_EQ(AttendanceSettings::parseShiftTime(QStringLiteral("abc"), QTime(1, 2)), QTime(1, 2));
}

// Adds to the shared fixture the steps for this screen: storing a policy, opening the page and
// working its two pickers. The pick helpers expect the caller to have clicked the row first, and
// return once the row shows the new value or the wait runs out.
class AttendanceSettingsTest : public SettingsDataTest {
protected:
    // The owner signed in at home.
    void signedIn() {
        // Both checks make the helper repeatable: an open app and an existing session are kept.
        if (!app) openApp(size());
        if (!authState().isLoggedIn()) signIn();
        settle();
    }
    // The policy here and on the server.
    void storedPolicy(const AttendanceSettings &s) {
        // Signing in comes first, as the repository is used within the session. The same JSON then
        // goes straight into the server's shop object, so a later load finds equal copies unless
        // the test changes one.
        signedIn();
        runTask(AppData::attendanceSettings().save(s, false));
        shop().attendanceSettings = s.toJson();
    }
    // Pass false when the test holds the settings request: the load cannot end until the test lets
    // it go, so waiting here would only run out.
    AttendanceSettingsView *openPolicy(bool waitForLoad = true) {
        auto *view = openRoute<AttendanceSettingsView>(RouteRequest::to(paths::kSettingsAttendance));
        if (view && waitForLoad) waitUntil([&] { return !view->loading(); });
        return view;
    }
    // Returns null when no sheet of that name becomes visible in time, so callers check the
    // result. Hidden sheets are skipped because a closed one may still be in the widget tree.
    BottomSheet *sheetNamed(const QString &name) {
        BottomSheet *found = nullptr;
        waitUntil([&] {
            for (auto *sheet : window->findChildren<BottomSheet *>(name))
                if (sheet->isVisible()) found = sheet;
            return found != nullptr;
        });
        return found;
    }
    // Picks hour:minute in the open time picker with keys, then "OK"; waits for row to
    // show it.
    void pickTime(SettingsLinkRow *row, int hour, int minute) {
        BottomSheet *sheet = sheetNamed(QStringLiteral("timePickerSheet"));
        // ASSERT_TRUE leaves only this helper, not the calling test, and it needs a function that
        // returns void.
        ASSERT_TRUE(sheet);
        // Home goes to the first entry, so the number of Down presses equals the value wanted:
        // 7:05 takes seven presses in the hour box and five in the minute box. This relies on both
        // lists starting at 0 and going up by one.
        for (auto [name, steps] : {std::pair{QStringLiteral("pickerHour"), hour}, std::pair{QStringLiteral("pickerMinute"), minute}}) {
            auto *box = sheet->findChild<PhoneDropDown *>(name);
            box->setFocus();
            pressKey(box, Qt::Key_Home);
            for (int i = 0; i < steps; ++i) pressKey(box, Qt::Key_Down);
        }
        click(sheet->findChild<QPushButton *>(QStringLiteral("pickerOk")));
        // The row takes its text after the sheet is confirmed, so it is polled, not read once. For
        // 9 and 0 the expected text is "09:00".
        const QString shown = AttendanceSettings::formatShiftTime(QTime(hour, minute));
        EXPECT_TRUE(waitUntil([&] { return row->value() == shown; })) << row->value().toStdString();
    }
    void pickZone(const QString &search, const QString &zone) {
        BottomSheet *sheet = sheetNamed(QStringLiteral("zonePickerSheet"));
        ASSERT_TRUE(sheet);
        auto *picker = sheet->findChild<ZonePickerSheet *>();
        typeText(picker->searchEdit(), search);
        // The search may leave several zones in the list, so the wanted one is found by its full
        // name and must be there exactly once.
        const QList<QListWidgetItem *> items = picker->list()->findItems(zone, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // The item has to be scrolled into view before its rectangle is taken. visualItemRect()
        // gives viewport coordinates, which is why the click goes to the viewport and not to the
        // list.
        picker->list()->scrollToItem(items.first());
        click(picker->list()->viewport(), picker->list()->visualItemRect(items.first()).center());
        AttendanceSettingsView *view = current<AttendanceSettingsView>();
        EXPECT_TRUE(waitUntil([&] { return view->zoneRow()->value() == zone; }));
    }
    // Looks only at the domain, so a row counts in whatever state it is, waiting or failed.
    static bool attendanceSettingsQueued() {
        for (const OpLogEntry &op : ops())
            if (op.domain == QStringLiteral("attendanceSettings")) return true;
        return false;
    }
};

// Each TEST_P below runs once for the small and once for the wide phone.
INSTANTIATE_TEST_SUITE_P(Sizes, AttendanceSettingsTest, ::testing::Values(kPhoneSmall, kPhoneWide));

TEST_P(AttendanceSettingsTest, TheOwnerPicksHoursAndAZoneAndTheSaveReachesTheServer) {
    // The stored copy says 08:00 to 17:00 and the server's 08:30 to 17:30, so the rows tell which
    // of the two is on screen.
    storedPolicy(policy(QStringLiteral("08:00"), QStringLiteral("17:00")));
    // The server's copy differs: the screen shows it once it has pulled it.
    shop().attendanceSettings = policy(QStringLiteral("08:30"), QStringLiteral("17:30")).toJson();
    AttendanceSettingsView *view = openPolicy();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->startRow()->value(), QStringLiteral("08:30"));
    EXPECT_EQ(view->endRow()->value(), QStringLiteral("17:30"));
    EXPECT_EQ(view->zoneRow()->value(), QStringLiteral("Africa/Accra"));
    EXPECT_FALSE(view->message());
    EXPECT_TRUE(view->saveButton()->isEnabled());
    EXPECT_FALSE(view->retryButton()->isVisible());
    grab(QStringLiteral("attendance-settings"));

    click(view->startRow());
    pickTime(view->startRow(), 7, 5);
    EXPECT_EQ(view->startRow()->value(), QStringLiteral("07:05"));
    click(view->zoneRow());
    {
        BottomSheet *sheet = sheetNamed(QStringLiteral("zonePickerSheet"));
        ASSERT_TRUE(sheet);
        auto *picker = sheet->findChild<ZonePickerSheet *>();
        // The current zone is the selected one.
        ASSERT_TRUE(picker->list()->currentItem());
        EXPECT_EQ(picker->list()->currentItem()->text(), QStringLiteral("Africa/Accra"));
        // Typing a search and then cancelling shows that filtering the list alone does not choose
        // a zone.
        typeText(picker->searchEdit(), QStringLiteral("ETC"));
        for (const QString &zone : picker->shownZones()) EXPECT_FALSE(zone.startsWith(QStringLiteral("Etc/")));
        grab(QStringLiteral("attendance-zone-picker"));
        click(picker->cancelButton());
        waitUntil([&] { return !sheet || !sheet->isVisible(); });
    }
    EXPECT_EQ(view->zoneRow()->value(), QStringLiteral("Africa/Accra")) << "Cancel changes nothing";
    click(view->zoneRow());
    pickZone(QStringLiteral("london"), QStringLiteral("Europe/London"));
    EXPECT_EQ(view->zoneRow()->value(), QStringLiteral("Europe/London"));
    // The switch starts off, because the server's copy was built with the default of no reason
    // required.
    click(view->reasonRow());
    EXPECT_TRUE(view->reasonRow()->value());
    EXPECT_TRUE(view->edited());

    click(view->saveButton());
    // The save includes a sync run, so its result is read only after saving() has gone false.
    ASSERT_TRUE(waitUntil([&] { return !view->saving(); }));
    EXPECT_EQ(view->message(), std::optional(AttendanceSettingsView::kSaved));
    EXPECT_FALSE(view->edited());
    // The "saved" message belongs with an empty queue: the row was uploaded and has left the log.
    EXPECT_FALSE(attendanceSettingsQueued());
    const Json &saved = shop().attendanceSettings;
    EXPECT_EQ(saved.value("shiftStart", std::string()), "07:05");
    // The end time was never touched. 17:30 is the pulled value and not the 17:00 stored on the
    // phone, so the save sends the whole form as loaded, with the edits on top.
    EXPECT_EQ(saved.value("shiftEnd", std::string()), "17:30");
    EXPECT_EQ(saved.value("timeZone", std::string()), "Europe/London");
    EXPECT_EQ(saved.value("requireEarlyReason", false), true);
    grab(QStringLiteral("attendance-settings-saved"));
}

TEST_P(AttendanceSettingsTest, SavedWithTheServerStoppedItWaitsOnThisDevice) {
    storedPolicy(policy(QStringLiteral("09:00"), QStringLiteral("17:00")));
    // Stopped before the page opens, so the load fails and the screen falls back to the stored
    // policy, with a message that says so.
    server.stop();
    AttendanceSettingsView *view = openPolicy();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->message(), std::optional(AttendanceSettingsView::kSavedPolicy));
    EXPECT_EQ(view->startRow()->value(), QStringLiteral("09:00"));

    // No change at all still writes the policy and queues it.
    click(view->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !view->saving(); }));
    EXPECT_EQ(view->message(), std::optional(AttendanceSettingsView::kWaiting));
    // The same save that ends in "saved" with a server ends in "waiting" here: the policy is
    // written on the phone and its row stays in the log.
    EXPECT_TRUE(attendanceSettingsQueued());
    grab(QStringLiteral("attendance-settings-offline"));

    // The server must be back before drain(), which sends what is queued.
    ASSERT_TRUE(server.restart());
    drain();
    EXPECT_FALSE(attendanceSettingsQueued());
    EXPECT_EQ(shop().attendanceSettings.value("shiftStart", std::string()), "09:00");
}

TEST_P(AttendanceSettingsTest, TheFormRefusesWhatTheRulesRefuseWithoutSaving) {
    storedPolicy(policy(std::nullopt, std::nullopt));
    AttendanceSettingsView *view = openPolicy();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->startRow()->value(), QStringLiteral("Select time"));
    // This switch is what makes the missing hours an error: with it off, a policy without hours
    // passes the rules.
    click(view->reasonRow());
    click(view->saveButton());
    // Read without waiting, as the form refuses before any save begins.
    EXPECT_EQ(view->message(), std::optional(QStringLiteral("Choose shift start and end times.")));
    click(view->startRow());
    // Both rows get 09:00, which moves the form from the rule on missing hours to the one on equal
    // hours.
    pickTime(view->startRow(), 9, 0);
    click(view->endRow());
    pickTime(view->endRow(), 9, 0);
    click(view->saveButton());
    EXPECT_EQ(view->message(), std::optional(QStringLiteral("Shift start and end must be different.")));
    EXPECT_FALSE(attendanceSettingsQueued());

    // Overnight hours are a valid policy.
    click(view->startRow());
    pickTime(view->startRow(), 22, 0);
    click(view->endRow());
    pickTime(view->endRow(), 6, 0);
    click(view->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !view->saving(); }));
    EXPECT_EQ(view->message(), std::optional(AttendanceSettingsView::kSaved));
    EXPECT_EQ(shop().attendanceSettings.value("shiftStart", std::string()), "22:00");
    EXPECT_EQ(shop().attendanceSettings.value("shiftEnd", std::string()), "06:00");
}

TEST_P(AttendanceSettingsTest, WithoutAStoredPolicyAndNoServerItAsksToRetry) {
    signedIn();
    // Holding the request keeps the page in its loading state long enough to look at the
    // placeholder.
    server.holdNext(QStringLiteral("GET"), kSettingsPath);
    AttendanceSettingsView *view = openPolicy(false);
    ASSERT_TRUE(view);
    // Waits until the request has reached the server, since failHeld() acts on requests that are
    // held.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(view->placeholder()->isVisible());
    grab(QStringLiteral("attendance-settings-loading"));
    server.failHeld(503);
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
    EXPECT_FALSE(view->placeholder()->isVisible());
    EXPECT_EQ(view->message(), std::optional(AttendanceSettingsView::kNoPolicy));
    EXPECT_TRUE(view->retryButton()->isVisible());
    // With no policy from either side the form cannot be saved, and Retry is the way on.
    EXPECT_FALSE(view->saveButton()->isEnabled());
    grab(QStringLiteral("attendance-settings-no-policy"));

    shop().attendanceSettings = policy(QStringLiteral("08:00"), QStringLiteral("16:00")).toJson();
    click(view->retryButton());
    // Right after the click the load may not have begun, so !loading() alone could be true too
    // early. The repository holding a policy shows that the answer has arrived.
    ASSERT_TRUE(waitUntil([&] { return !view->loading() && AppData::attendanceSettings().settings(); }));
    EXPECT_EQ(view->startRow()->value(), QStringLiteral("08:00"));
    EXPECT_TRUE(view->saveButton()->isEnabled());
    EXPECT_FALSE(view->retryButton()->isVisible());
}

TEST_P(AttendanceSettingsTest, AnEditDuringTheFirstLoadIsKept) {
    storedPolicy(policy(QStringLiteral("09:00"), QStringLiteral("17:00")));
    // The first load is held so that the edit is sure to come before the answer.
    server.holdNext(QStringLiteral("GET"), kSettingsPath);
    AttendanceSettingsView *view = openPolicy(false);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    shop().attendanceSettings = policy(QStringLiteral("06:00"), QStringLiteral("14:00")).toJson();
    // The stored policy already fills the form, so it can be edited while the load is still
    // running.
    click(view->startRow());
    pickTime(view->startRow(), 10, 15);
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
    EXPECT_EQ(view->startRow()->value(), QStringLiteral("10:15"));
    // The untouched end row keeps the stored 17:00 and does not turn to the server's 14:00. One
    // edited row therefore protects the whole form, and the two policies are not mixed.
    EXPECT_EQ(view->endRow()->value(), QStringLiteral("17:00"));
}

TEST_P(AttendanceSettingsTest, StaffSeeThePolicyReadOnly) {
    // Stored while the owner is signed in, before the switch to staff. The reason is set to true
    // so that a click that got through would show as a change to false.
    storedPolicy(policy(QStringLiteral("09:00"), QStringLiteral("17:00"), true));
    staffSession(QStringLiteral("manager"));
    AttendanceSettingsView *view = openPolicy();
    ASSERT_TRUE(view);
    // For staff the button does not exist at all; it is not merely hidden or disabled.
    EXPECT_FALSE(view->saveButton());
    ASSERT_TRUE(view->staffNote());
    EXPECT_TRUE(view->staffNote()->isVisible());
    EXPECT_EQ(view->staffNote()->text(), QStringLiteral("Only the business owner can change attendance settings."));
    EXPECT_EQ(view->startRow()->value(), QStringLiteral("09:00"));
    click(view->startRow());
    click(view->zoneRow());
    click(view->reasonRow());
    // Lets pending events run, so that a sheet opened late by one of the clicks would be seen by
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(openSheet(window.get()));
    EXPECT_TRUE(view->reasonRow()->value());
    EXPECT_FALSE(view->edited());
    grab(QStringLiteral("attendance-settings-staff"));
    // Puts the owner's session back, as the test switched it.
    ownerSession();
}

} // namespace
