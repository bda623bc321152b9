// The device's own settings on the phone: the notification filters and their effect on
// the bell, the receipt paper, automatic printing and the test print, and a preference
// write that fails.

#include "settings_data_fixture.h"

#include "core/navigations/route_request.h"
#include "features/notifications/models/notification_preferences.h"
#include "features/receipts/receipts.h"
#include "features/settings/views/notifications_view.h"
#include "features/settings/views/receipt_settings_view.h"
#include "features/settings/views/settings_link_row.h"
#include "features/settings/views/settings_toggle_row.h"
#include "phone_widgets/radio_row.h"

#include <QPageSize>

using namespace corvela;
using namespace corvela::test;

namespace {

// Clicks through the notification and receipt settings screens and checks what the controls show,
// what the local store holds and what depends on it: the bell's count or the print jobs. The tests
// sign in and open a screen by its route, then work on that one view. The steps inside a test
// build on each other, because a stored preference or a recorded order carries over to the next
// click. The last test blocks the preferences file once its first screen is open and frees it at
// the end.
Json notice(const QString &id, const char *category, const char *type) {
    Json n = Json::object();
    n["id"] = id.toStdString();
    n["category"] = category;
    n["type"] = type;
    n["title"] = "Notice";
    n["message"] = "Something happened.";
    n["createdAt"] = "2026-12-14T09:00:00.000Z";
    // No read time, so all five notices enter the bell's count before a filter is switched off.
    n["readAt"] = nullptr;
    n["revision"] = 1;
    return n;
}

class DeviceSettingsTest : public SettingsDataTest {
protected:
    // Can be called again at no cost: openScreen() calls it after tests that already did, and the
    // two checks keep the window and the session as they are.
    void signedIn() {
        if (!app) openApp(size());
        if (!authState().isLoggedIn()) signIn();
        settle();
    }
    template <typename View> View *openScreen(const QString &path) {
        signedIn();
        return openRoute<View>(RouteRequest::to(path));
    }
};

INSTANTIATE_TEST_SUITE_P(Sizes, DeviceSettingsTest, ::testing::Values(kPhoneSmall, kPhoneWide));

TEST_P(DeviceSettingsTest, TheFiltersChangeWhatTheBellCounts) {
    signedIn();
    shop().notifications.push_back(notice(QStringLiteral("N-ORDER1"), "order", "order.created"));
    shop().notifications.push_back(notice(QStringLiteral("N-ORDER2"), "order", "order.ready"));
    shop().notifications.push_back(notice(QStringLiteral("N-PAY"), "payment", "payment.due"));
    shop().notifications.push_back(notice(QStringLiteral("N-SYS"), "system", "shop.updated"));
    shop().notifications.push_back(notice(QStringLiteral("N-ACCESS"), "system", "staff.access"));
    // The notices are in the fake shop before the center starts, so the bell can reach five
    // without a later push.
    startCenter();
    NotificationBell bell;
    ASSERT_TRUE(waitPatiently([&] { return bell.count() == 5; })) << bell.count();

    auto *view = openScreen<NotificationsView>(paths::kSettingsNotifications);
    ASSERT_TRUE(view);
    // First use: on, on, off, on.
    const std::pair<QString, bool> first[] = {{NotificationPreferences::kOrderUpdates, true},
                                              {NotificationPreferences::kPaymentReminders, true},
                                              {NotificationPreferences::kPromotions, false},
                                              {NotificationPreferences::kSystemAlerts, true}};
    for (const auto &[key, on] : first) EXPECT_EQ(view->row(key)->value(), on) << key.toStdString();
    grab(QStringLiteral("notifications"));

    // Each count follows from the steps before it. Five notices less two orders leave 3, less
    // N-SYS leave 2, less N-PAY leave only N-ACCESS, and orders back on give 3. The field "on" is
    // the state after the click, so it must be the opposite of the row's current state.
    const struct {
        QString key;
        bool on;
        int count;
    } steps[] = {
        {NotificationPreferences::kOrderUpdates, false, 3},
        {NotificationPreferences::kSystemAlerts, false, 2}, // the access notice stays
        {NotificationPreferences::kPromotions, true, 2},    // filters nothing
        {NotificationPreferences::kPaymentReminders, false, 1},
        {NotificationPreferences::kOrderUpdates, true, 3},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.key.toStdString());
        click(view->row(step.key));
        EXPECT_EQ(view->row(step.key)->value(), step.on) << "shown at once";
        EXPECT_TRUE(waitPatiently([&] { return bell.count() == step.count; })) << bell.count();
        // The fallback is the opposite of the expected value, so a key that was never written
        // fails here.
        EXPECT_EQ(LocalStore::instance().getBool(step.key, !step.on), step.on);
    }
}

TEST_P(DeviceSettingsTest, PaperAutoPrintAndTheTestPrint) {
    signedIn();
    // The write is finished before the screen opens, so the view starts from this stored text.
    runTask(LocalStore::instance().setText(ReceiptPaper::kPreferenceKey, QStringLiteral("roll110")));
    auto *view = openScreen<ReceiptSettingsView>(paths::kSettingsReceipt);
    ASSERT_TRUE(view);
    // An unknown stored paper reads as the 80 mm roll.
    EXPECT_EQ(view->paper(), ReceiptPaper::roll80);
    EXPECT_TRUE(view->paperRow(ReceiptPaper::roll80)->isChecked());
    EXPECT_FALSE(view->paperRow(ReceiptPaper::roll58)->isChecked());
    EXPECT_FALSE(view->autoPrintRow()->value());
    grab(QStringLiteral("receipts"));

    // No order is recorded yet, so the click ends in a message and no job.
    click(view->testPrintRow());
    EXPECT_EQ(snackText(), QStringLiteral("Save an order first, then print its receipt."));
    EXPECT_TRUE(printing.jobs.isEmpty());

    click(view->paperRow(ReceiptPaper::roll58));
    EXPECT_TRUE(view->paperRow(ReceiptPaper::roll58)->isChecked());
    EXPECT_FALSE(view->paperRow(ReceiptPaper::roll80)->isChecked());
    ASSERT_TRUE(waitUntil([] { return ReceiptPaper::saved() == ReceiptPaper::roll58; }));
    click(view->autoPrintRow());
    EXPECT_TRUE(view->autoPrintRow()->value());
    // With false as the fallback, only a stored true ends the wait.
    ASSERT_TRUE(waitUntil([] { return LocalStore::instance().getBool(Receipts::kAutoPrintKey, false); }));

    // Two orders, so the test print has to choose: the job must carry the one recorded last.
    AppData::recordNewOrder(order(QStringLiteral("TR-OLD")));
    AppData::recordNewOrder(order(QStringLiteral("TR-NEW")));
    flush();
    click(view->testPrintRow());
    ASSERT_TRUE(waitUntil([&] { return !printing.jobs.isEmpty(); }));
    EXPECT_EQ(printing.jobs, QStringList{QStringLiteral("Receipt TR-NEW")});
    // The tolerance accepts 56 to 58 mm. A page still 80 mm wide would fail, so this shows that
    // the job used the newly chosen roll.
    const double offeredWidth = printing.format->pageSize().size(QPageSize::Millimeter).width();
    EXPECT_NEAR(offeredWidth, 57, 1.0);

    printing.fail = true;
    click(view->testPrintRow());
    // Waits for the exact text, since a bar with another message may still be showing.
    EXPECT_TRUE(waitUntil([&] {
        SnackBar *bar = SnackBar::current(nav());
        return bar && bar->message() == QStringLiteral("Printing could not start. Check the printer and try again.");
    }));
}

// A preference the store could not write puts its switch or radio back and says so.
TEST_P(DeviceSettingsTest, AFailedPreferenceWritePutsTheControlBack) {
    signedIn();
    auto *receipts = openScreen<ReceiptSettingsView>(paths::kSettingsReceipt);
    ASSERT_TRUE(receipts);
    // Broken only after the screen has opened with the 80 mm roll, which is the choice the failed
    // write must return to.
    breakPreferences();
    click(receipts->paperRow(ReceiptPaper::a4));
    EXPECT_EQ(snackText(), QStringLiteral("Could not save this setting. Please try again."));
    EXPECT_TRUE(waitUntil([&] { return receipts->paper() == ReceiptPaper::roll80; }));
    EXPECT_TRUE(receipts->paperRow(ReceiptPaper::roll80)->isChecked());
    EXPECT_FALSE(receipts->paperRow(ReceiptPaper::a4)->isChecked());
    // The next failure has the same text. With the old bar gone, snackText() can only read a new
    // one.
    SnackBar::current(nav())->dismiss();
    click(receipts->autoPrintRow());
    EXPECT_EQ(snackText(), QStringLiteral("Could not save this setting. Please try again."));
    EXPECT_TRUE(waitUntil([&] { return !receipts->autoPrintRow()->value(); }));
    SnackBar::current(nav())->dismiss();

    nav()->pop();
    settle();
    auto *filters = openRoute<NotificationsView>(RouteRequest::to(paths::kSettingsNotifications));
    ASSERT_TRUE(filters);
    click(filters->row(NotificationPreferences::kOrderUpdates));
    EXPECT_EQ(snackText(), QStringLiteral("Could not save this setting. Please try again."));
    // Order updates start switched on, so going back means true, in the row and in the view's own
    // value.
    EXPECT_TRUE(waitUntil([&] { return filters->row(NotificationPreferences::kOrderUpdates)->value(); }));
    EXPECT_TRUE(filters->value(NotificationPreferences::kOrderUpdates));
    mendPreferences();
}

} // namespace
