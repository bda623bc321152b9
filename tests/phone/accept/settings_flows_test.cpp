// Acceptance, settings and staff: a change the server refuses, retried and discarded from
// "Sync issues"; a clock-in and an early clock-out with its reason; the shop colours; and
// the reset of local data with the shop's records pulled back afterwards.

#include "accept_fixture.h"

#include "core/clock.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/settings/views/appearance_view.h"
#include "features/settings/views/business_profile_edit_view.h"
#include "features/settings/views/business_profile_view.h"
#include "features/settings/views/data_management_view.h"
#include "features/settings/views/palette_card.h"
#include "features/settings/views/palette_preview.h"
#include "features/settings/views/settings_link_row.h"
#include "features/settings/views/sync_issues_view.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/views/attendance_view.h"
#include "features/staff/views/clock_button.h"
#include "phone_widgets/phone_button.h"
#include "ui/main_app_colors.h"

#include <QPlainTextEdit>

using namespace corvela;
using namespace corvela::test;

namespace {

// Drives the settings and staff screens with taps and typed text, then checks a change in up to
// three places: what the screen shows, what the device keeps (AppData and the queued operations)
// and what the fake server holds in shop(). Server data is arranged before start() and
// logInOwner(), so that signing in can pull it. A fatal assertion inside a helper ends only that
// helper, which is why the tests look at HasFatalFailure() before they go on.
class SettingsFlowTest : public AcceptTest {
protected:
    // The tax rate typed in the business profile editor and saved.
    void saveTax(const QString &percent) {
        // The editor takes a percentage while the profile keeps a fraction: "12.5" typed here is
        // stored as 0.125.
        openSetting(QStringLiteral("Business Profile"), QStringLiteral("/businessProfile"));
        auto *shown = page<BusinessProfileView>();
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->editButton(), nullptr);
        tap(shown->editButton());
        ASSERT_TRUE(landsOn(QStringLiteral("/businessProfileEdit")));
        auto *editor = page<BusinessProfileEditView>();
        ASSERT_NE(editor, nullptr);
        // The field is touched only after loading() has turned false, so the load can't race with
        // the typed rate.
        ASSERT_TRUE(eventually([&] { return !editor->loading(); }));
        retype(editor->field(QStringLiteral("tax-rate-field"))->edit(), percent);
        tap(editor->saveButton());
        // The editor comes back here even when the server is set to refuse the change, so this
        // proves the local save only.
        ASSERT_TRUE(landsOn(QStringLiteral("/businessProfile")));
    }
    // Gives the "Sync issues" page, or nullptr when a page on the way did not open. It goes home
    // first, so it can be called from a settings screen left open by an earlier step. A function
    // that returns a value can't use ASSERT, hence the EXPECT followed by an early return.
    SyncIssuesView *openSyncIssues() {
        backHome();
        openSetting(QStringLiteral("Data & Export"), QStringLiteral("/settingsData"));
        auto *data = page<DataManagementView>();
        EXPECT_NE(data, nullptr);
        if (!data) return nullptr;
        tap(data->syncIssuesRow());
        // A timeout is not reported here: the page is looked up again after settling, and the
        // caller's check of the pointer fails if it is missing.
        eventually([&] { return page<SyncIssuesView>() != nullptr; });
        settle();
        auto *issues = page<SyncIssuesView>();
        if (issues) eventually([&] { return issues->loaded(); });
        return issues;
    }
    // Looks the button up by its object name below the card; the result is null if the card has
    // none of that name.
    static PhoneButton *cardButton(QWidget *card, const char *name) {
        return card->findChild<PhoneButton *>(QString::fromLatin1(name));
    }
    // -1 means that no profile is stored. It equals none of the rates the tests wait for, so a
    // missing profile keeps a wait going instead of being dereferenced.
    static double storedTax() { return AppData::shop().shop() ? AppData::shop().shop()->taxRate : -1; }
    // Uses the same -1 for a profile without a rate, so both sides compare alike.
    double serverTax() { return shop().profile.value("taxRate", -1.0); }
};

// Flow 5.
TEST_F(SettingsFlowTest, ARefusedChangeShowsInSyncIssuesIsRetriedThenDiscardedForTheServersCopy) {
    shop().profile = shopProfile(0.15).toJson();
    start(kPhoneSmall);
    logInOwner();
    if (HasFatalFailure()) return;
    // The change has to start from the pulled profile; without this wait the pull could still be
    // under way while the editor is being filled.
    ASSERT_TRUE(eventually([] { return storedTax() == 0.15; })) << "the server's profile was pulled";
    const QString kLocked = QStringLiteral("Tax changes are locked this month");
    Json refusal = Json::object();
    refusal["message"] = kLocked.toStdString();

    // Only the next PUT of the profile is refused. The retry further down therefore meets the
    // server's normal answer.
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop"), 422, refusal);
    saveTax(QStringLiteral("12.5"));
    if (HasFatalFailure()) return;
    drain();
    // One operation in the state "failed" shows that a refused change stays in the queue, which is
    // where the card on the page comes from.
    ASSERT_TRUE(eventually([] {
        const auto rows = ops();
        return rows.size() == 1 && rows.front().state == QStringLiteral("failed");
    }));
    SyncIssuesView *issues = openSyncIssues();
    ASSERT_NE(issues, nullptr);
    ASSERT_TRUE(eventually([&] { return issues->cards().size() == 1; }));
    QWidget *card = issues->cards().first();
    QStringList texts;
    // The message may stand in whichever label of the card, so all texts are gathered and printed
    // together if it is not among them.
    for (auto *label : card->findChildren<QLabel *>()) texts << label->text();
    EXPECT_TRUE(texts.contains(kLocked)) << texts.join(QLatin1Char('|')).toStdString();
    grab(QStringLiteral("5-sync-issue"));

    // The server accepts it now.
    tap(cardButton(card, "retry"));
    // An empty list alone is not enough: the page must also have finished its work before the
    // queue and the server are looked at.
    ASSERT_TRUE(eventually([&] { return issues->cards().isEmpty() && !issues->busy(); }));
    drain();
    // 0.125 is one eighth and exact in a double, so a plain comparison holds.
    EXPECT_TRUE(eventually([&] { return serverTax() == 0.125; }));
    EXPECT_TRUE(ops().empty());

    // Refused again, then discarded: the server's copy comes back.
    backHome();
    // The first refusal was used up by the first save, so it has to be set again before the
    // second.
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop"), 422, refusal);
    saveTax(QStringLiteral("20"));
    if (HasFatalFailure()) return;
    // The device takes the new rate on saving, 20 becoming 0.2, although the server will refuse
    // it.
    EXPECT_DOUBLE_EQ(storedTax(), 0.2);
    drain();
    issues = openSyncIssues();
    ASSERT_NE(issues, nullptr);
    ASSERT_TRUE(eventually([&] { return issues->cards().size() == 1; }));
    // The card is fetched anew, since the one from the first round left the list with its retry.
    // Discarding asks for confirmation, which the retry did not.
    tap(cardButton(issues->cards().first(), "discard"));
    ASSERT_TRUE(eventually([&] { return dialogShown(); }));
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(eventually([&] { return issues->cards().isEmpty() && !issues->busy(); }));
    EXPECT_TRUE(ops().empty());
    // The profile's operation names no record, so its server copy comes with the next
    // refresh: the settings screen pulls it as it opens.
    backHome();
    openFromDrawer(QStringLiteral("Settings"), QStringLiteral("/settings"));
    // The stored rate goes from 0.2 back to 0.125, the value the retry left on the server, and not
    // to the 0.15 pulled at sign-in.
    EXPECT_TRUE(eventually([] { return storedTax() == 0.125; })) << storedTax();
    EXPECT_EQ(serverTax(), 0.125);
    EXPECT_TRUE(ops().empty());
}

// Flow 7.
TEST_F(SettingsFlowTest, AMemberClocksInAndLeavesEarlyWithAReason) {
    QDateTime now(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
    // The lambda holds a reference to now, so moving the variable on moves the app's clock with
    // it.
    Clock::setForTesting([&now] { return now; });
    start(kPhoneSmall);
    logInOwner();
    if (HasFatalFailure()) return;
    const StaffMember ama = attendanceReady(true);

    openFromDrawer(QStringLiteral("Attendance"), QStringLiteral("/staffAttendance"));
    auto *view = page<AttendanceView>();
    ASSERT_NE(view, nullptr);
    // The member must be selected and the button enabled before the tap, because a disabled button
    // ignores it.
    ASSERT_TRUE(eventually([&] { return view->selectedId() == ama.id && view->clockButton()->isEnabled(); }));
    EXPECT_EQ(view->clockButton()->caption(), QStringLiteral("Clock In"));
    tap(view->clockButton());
    ASSERT_TRUE(eventually([&] { return view->openShift().has_value() && !view->busy(); }));
    EXPECT_EQ(view->clockButton()->caption(), QStringLiteral("Clock Out"));
    grab(QStringLiteral("7-on-duty"));

    // The clock now stands at 12:00, two hours into the shift, which is early enough for the app
    // to ask for a reason.
    now = now.addSecs(2 * 3600);
    tap(view->clockButton());
    QPlainTextEdit *reason = nullptr;
    // The box is searched for in the whole window by its object name. Hidden ones are passed over,
    // so the text can't go into a box that is not on screen.
    ASSERT_TRUE(eventually([&] {
        for (auto *box : window->findChildren<QPlainTextEdit *>(QStringLiteral("reasonText")))
            if (box->isVisible()) reason = box;
        return reason != nullptr;
    }));
    tap(reason);
    typeText(reason, QStringLiteral("Child pickup"));
    grab(QStringLiteral("7-reason"));
    click(findByName<QPushButton>(window.get(), QStringLiteral("dialogConfirm")));
    // The shift stays open until the reason is confirmed; only then does the button offer "Clock
    // In" again.
    ASSERT_TRUE(eventually([&] { return !view->openShift() && !view->busy(); }));
    EXPECT_EQ(view->clockButton()->caption(), QStringLiteral("Clock In"));
    drain();
    ASSERT_TRUE(eventually([] { return ops().empty(); }));
    // Clocking in and out leaves a single record on the server: the clock-out completes the shift
    // instead of adding a second entry.
    ASSERT_EQ(shop().attendance.size(), 1u) << shop().attendance.dump();
    EXPECT_EQ(shop().attendance[0].value("staffId", std::string()), ama.id.toStdString());
    EXPECT_EQ(shop().attendance[0].value("earlyClockOutReason", std::string()), "Child pickup");
    // Takes the lambda out of the clock before the local variable it refers to goes out of scope.
    Clock::setForTesting(nullptr);
}

// Flow 8.
TEST_F(SettingsFlowTest, TheOwnerChangesTheShopColours) {
    start(kPhoneSmall);
    logInOwner();
    if (HasFatalFailure()) return;
    openSetting(QStringLiteral("Appearance"), QStringLiteral("/appearance"));
    auto *view = page<AppearanceView>();
    ASSERT_NE(view, nullptr);
    // The shop starts on "forest", so picking "rose" is a real change.
    ASSERT_TRUE(view->paletteCard(QStringLiteral("forest"))->selected());
    tap(view->paletteCard(QStringLiteral("rose")));
    EXPECT_TRUE(view->paletteCard(QStringLiteral("rose"))->selected());
    // Picking a card only selects it; the colours are saved by the apply button of the preview
    // opened here.
    tap(view->previewButton());
    ASSERT_TRUE(eventually([&] { return view->openPreview() != nullptr; }));
    grab(QStringLiteral("8-preview"));
    ASSERT_NE(view->openPreview()->applyButton(), nullptr);
    tap(view->openPreview()->applyButton());
    ASSERT_TRUE(landsOn(QStringLiteral("/settings"))) << "back where the colours were opened";
    EXPECT_TRUE(snackShows(QStringLiteral("Colors saved. They will sync to your shop when online.")));
    const QColor rose(QStringLiteral("#8F445E"));
    // The colour is read from the page now on top, and polled, since it may change after the
    // landing.
    EXPECT_TRUE(eventually([&] { return MainAppColors::of(nav()->currentPage()).kPrimaryColor() == rose; }))
        << "the open phone is recoloured";
    grab(QStringLiteral("8-home-recoloured"));
    // There is no drain() before these checks, so the change has to reach the server without one.
    EXPECT_TRUE(eventually([&] { return shop().appearance.value("presetId", std::string()) == "rose"; }));
    EXPECT_TRUE(eventually([] { return queued(QStringLiteral("appearance")) == 0; }));
}

// Flow 10.
TEST_F(SettingsFlowTest, TheResetClearsTheDeviceAndTheShopsRecordsComeBackFromTheServer) {
    // The branch, the member and the order are placed on the server before the app starts, and the
    // local copies stay at hand for their ids.
    Branch osu;
    osu.id = QStringLiteral("BR-OSU00001");
    osu.name = QStringLiteral("Osu");
    osu.status = BranchStatus::active;
    shop().branches.push_back(osu.toJson());
    StaffMember ama;
    ama.id = QStringLiteral("ST-AMA00001");
    ama.name = QStringLiteral("Ama Owusu");
    ama.role = StaffRole::sales;
    serveMember(ama);
    Order served = order(QStringLiteral("TR-BACK0001"), 55);
    served.customer.edit().name = QStringLiteral("Yaa Asantewaa");
    shop().orders.push_back(served.toJson());

    start(kPhoneSmall);
    logInOwner();
    if (HasFatalFailure()) return;
    // The device holds the shop's records: what signing in has not pulled yet is stored
    // as the server's copy, once the pulls that signing in started are over.
    ASSERT_TRUE(quiet());
    // Each list must hold something before the reset, or finding it empty afterwards would prove
    // nothing.
    holdOrder(served);
    holdBranch(osu);
    holdMember(ama);
    flush();

    openSetting(QStringLiteral("Data & Export"), QStringLiteral("/settingsData"));
    auto *data = page<DataManagementView>();
    ASSERT_NE(data, nullptr);
    // With the server away nothing comes back (home's refresh, say) before the cleared
    // device is looked at.
    server.stop();
    tap(data->resetRow());
    ASSERT_TRUE(eventually([&] { return dialogShown(); }));
    grab(QStringLiteral("10-reset-dialog"));
    ASSERT_TRUE(answer(true));
    EXPECT_TRUE(snackShows(QStringLiteral("Local data cleared")));
    EXPECT_TRUE(AppData::orders().orders().isEmpty());
    EXPECT_TRUE(AppData::branches().branches().isEmpty());
    EXPECT_TRUE(AppData::staff().members().isEmpty());
    EXPECT_TRUE(ops().empty());
    // The reset removes records and queued operations but not the session, so the screens below
    // open without a new sign-in.
    EXPECT_TRUE(authState().isLoggedIn());
    // The server has to answer again before the screens open, as their opening is what asks for
    // the records.
    ASSERT_TRUE(server.restart());

    // The shop's records come back as the screens that show them open.
    openFromDrawer(QStringLiteral("Branch Management"), QStringLiteral("/branchManagement"));
    EXPECT_TRUE(eventually([&] { return AppData::branches().byId(osu.id).has_value(); }));
    openFromDrawer(QStringLiteral("Staff Management"), QStringLiteral("/staffManagement"));
    EXPECT_TRUE(eventually([&] {
        // The list is kept in a local variable so that begin() and end() belong to the same
        // container.
        const auto members = AppData::staff().members();
        return std::any_of(members.begin(), members.end(), [&](const StaffMember &m) { return m.id == ama.id; });
    }));
    backHome();
    QWidget *viewAll = findByName<QWidget>(homeView(), QStringLiteral("sectionAction"));
    ASSERT_NE(viewAll, nullptr);
    // The object name "sectionAction" says nothing about which link was found, so its accessible
    // name is checked before the tap.
    ASSERT_EQ(viewAll->accessibleName(), QStringLiteral("View all"));
    tap(viewAll);
    ASSERT_TRUE(landsOn(QStringLiteral("/allOrders")));
    EXPECT_TRUE(eventually([&] { return AppData::orders().byId(served.id).has_value(); }));
    grab(QStringLiteral("10-orders-back"));
}

} // namespace
