// Data & Export on the phone: the sections per role, the cached-data export and its copy,
// the reset of local data (and its failure), sync issues with retry and discard against
// the fake server, and the spreadsheet export sheet.

#include "settings_data_fixture.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/navigations/route_request.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/cached_data_export.h"
#include "features/settings/models/shop_appearance.h"
#include "features/settings/views/cached_export_dialog.h"
#include "features/settings/views/csv_export_sheet.h"
#include "features/settings/views/data_management_view.h"
#include "features/settings/views/settings_link_row.h"
#include "features/settings/views/settings_section_card.h"
#include "features/settings/views/sync_issues_view.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/radio_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

using namespace corvela;
using namespace corvela::test;

namespace {

// Works the data page and the views it opens (export dialog, reset dialog, sync issues and
// spreadsheet sheet) by clicks against a fake server. Most tests first arrange state in the app's
// lists, the op log or the server, then act on the page and read both the widgets and the stored
// data. Server failures are set up just before the request they are meant for, because a prepared
// failure applies to the next matching request. Results arrive later than the click, so they are
// polled.
const QString kAttendanceSettingsPath = QStringLiteral("/api/v1/shop/attendance/settings");

// The body of a refused request. Its "message" text is what the issue card later shows as the
// reason.
Json refusal(const char *text) {
    Json body = Json::object();
    body["message"] = text;
    return body;
}

TEST(SyncIssueCards, KindsAndTitles) {
    // The last two pairs are the fallback: a domain without a name of its own, such as "loyalty",
    // and an empty one both read "Change".
    const std::pair<const char *, const char *> kinds[] = {
        {"orders", "Order"},          {"customers", "Customer"},
        {"staff", "Staff member"},    {"branches", "Branch"},
        {"attendance", "Attendance"}, {"attendanceSettings", "Attendance settings"},
        {"shop", "Business profile"}, {"appearance", "Shop colors"},
        {"notifications", "Notification"}, {"loyalty", "Change"}, {"", "Change"}};
    for (const auto &[domain, kind] : kinds) EXPECT_EQ(SyncIssuesView::kindOf(QString::fromLatin1(domain)), kind) << domain;
    OpLogEntry entry;
    entry.domain = QStringLiteral("orders");
    entry.publicId = QStringLiteral("TR-1A2B3C4D");
    // The title is the kind, a middle dot and the public id. Without an id the kind stands alone,
    // with no dot left behind.
    EXPECT_EQ(SyncIssuesView::titleOf(entry), QStringLiteral("Order \u00B7 TR-1A2B3C4D"));
    entry.publicId.reset();
    EXPECT_EQ(SyncIssuesView::titleOf(entry), QStringLiteral("Order"));
}

TEST(SpreadsheetSheet, Captions) {
    // The sheet's button uses the same captions, so a changed text here also affects the sheet
    // test at the end.
    const std::pair<CsvExportKind, const char *> captions[] = {{CsvExportKind::orders, "Export orders"},
                                                               {CsvExportKind::orderItems, "Export order items"},
                                                               {CsvExportKind::customers, "Export customers"},
                                                               {CsvExportKind::attendance, "Export staff attendance"}};
    for (const auto &[kind, caption] : captions) EXPECT_EQ(CsvExportSheet::exportCaption(kind), caption);
}

// Adds to the shared fixture the ways into the data page and its views, and a helper that leaves a
// refused change in the op log. The finders poll because dialogs, snack bars and cards appear some
// time after the click that causes them.
class DataManagementTest : public SettingsDataTest {
protected:
    void signedIn() {
        // Does nothing twice: a test may sign in by itself first and then call openData(), which
        // signs in again.
        if (!app) openApp(size());
        if (!authState().isLoggedIn()) signIn();
        settle();
    }
    DataManagementView *openData() {
        signedIn();
        return openRoute<DataManagementView>(RouteRequest::to(paths::kSettingsData));
    }
    // Starts from the open data page. Returns null if the click led to some other page; otherwise
    // it waits for the list to load, so that the cards can be counted at once.
    SyncIssuesView *openIssues(DataManagementView *data) {
        click(data->syncIssuesRow());
        settle();
        auto *issues = current<SyncIssuesView>();
        if (issues) waitUntil([&] { return issues->loaded(); });
        return issues;
    }
    QStringList sectionTitles(QWidget *view) {
        QStringList out;
        // The titles come in the order of the widget tree, and the role test compares that order
        // too.
        for (auto *card : view->findChildren<SettingsSectionCard *>()) out << card->title();
        return out;
    }
    static QString titleOf(QWidget *card) { return card->findChild<QLabel *>(QStringLiteral("issueTitle"))->text(); }
    // Looks the button up by object name, "retry" or "discard", within the one card, since other
    // cards have buttons of the same names.
    static PhoneButton *button(QWidget *card, const char *name) {
        return card->findChild<PhoneButton *>(QString::fromLatin1(name));
    }
    bool snackShows(const QString &text) {
        return waitUntil([&] {
            // The current bar is fetched anew on each poll, because the wanted one may replace an
            // earlier bar. The text must match in full.
            SnackBar *bar = SnackBar::current(nav());
            return bar && bar->message() == text;
        });
    }
    CachedExportDialog *exportDialog() {
        CachedExportDialog *found = nullptr;
        waitUntil([&] {
            found = window->findChild<CachedExportDialog *>();
            // Existing is not enough: the dialog can be in the tree before it is shown.
            return found && found->isVisible();
        });
        return found;
    }
    // Stores the policy with the server refusing it for good: a failed row in the log.
    void refusedPolicy(const char *error) {
        // The refusal has to be in place before the save, which may start its upload at once. A
        // 422 is taken as final, so the row ends as "failed" and is not left waiting for another
        // try.
        server.failNext(QStringLiteral("PUT"), kAttendanceSettingsPath, 422, refusal(error));
        AttendanceSettings s;
        s.shiftStart = QStringLiteral("07:00");
        s.shiftEnd = QStringLiteral("15:00");
        // Saved without the false that other tests pass, so the change goes to the op log for
        // upload. drain() then makes sure that the server's answer is in before the helper
        // returns.
        runTask(AppData::attendanceSettings().save(s));
        drain();
    }
};

INSTANTIATE_TEST_SUITE_P(Sizes, DataManagementTest, ::testing::Values(kPhoneSmall, kPhoneWide));

TEST_P(DataManagementTest, TheSectionsFollowTheRole) {
    signedIn();
    // No role stands for the owner. Of the roles tried, only "sales" goes without the spreadsheet
    // section.
    const struct {
        std::optional<QString> role;
        bool spreadsheet;
    } cases[] = {{std::nullopt, true},
                 {QStringLiteral("manager"), true},
                 {QStringLiteral("auditing"), true},
                 {QStringLiteral("sales"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role.value_or(QStringLiteral("owner")).toStdString());
        // The id and the role are set together or cleared together. This comes before the page
        // opens, so the page is built for the role under test.
        AppData::setStaffSessionFacts(c.role ? std::optional(QStringLiteral("USR-STAFF")) : std::nullopt, c.role);
        auto *view = openRoute<DataManagementView>(RouteRequest::to(paths::kSettingsData));
        ASSERT_TRUE(view);
        QStringList expected{QStringLiteral("SYNC"), QStringLiteral("SPREADSHEET EXPORT"),
                             QStringLiteral("CACHED DATA EXPORT"), QStringLiteral("RESET")};
        // Index 1 is the spreadsheet section, so "sales" expects SYNC, CACHED DATA EXPORT and
        // RESET, in that order.
        if (!c.spreadsheet) expected.removeAt(1);
        EXPECT_EQ(sectionTitles(view), expected);
        if (!c.role) grab(QStringLiteral("data-export"));
        // Leaves the page, so that the next role gets a newly opened one.
        nav()->pop();
        settle();
    }
    // The loop ends as "sales", so the owner's session is put back.
    ownerSession();
}

TEST_P(DataManagementTest, TheCachedExportIsCopiedExactlyAsShown) {
    // The 7 milliseconds are there to test the padding: the export must write 10:00:05.007Z.
    const QDateTime at(QDate(2026, 3, 2), QTime(10, 0, 5, 7), QTimeZone::utc());
    // The export contains the time it was made. With a running clock the dialog's text and the one
    // built for comparison would differ.
    Clock::setForTesting([at] { return at; });
    signedIn();
    AppData::recordNewOrder(order(QStringLiteral("TR-EXP1")));
    flush();
    auto *view = openData();
    ASSERT_TRUE(view);
    click(view->exportRow());
    CachedExportDialog *dialog = exportDialog();
    ASSERT_TRUE(dialog);
    const QString shown = dialog->text();
    EXPECT_EQ(shown, CachedDataExport::text(at));
    const Json parsed = Json::parse(shown.toStdString());
    std::vector<std::string> keys;
    // The keys are compared in the order they are written. In a JSON type that sorts its keys
    // "appearance" would come first, so this check also needs Json to keep insertion order.
    for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"orders", "customers", "branches", "staff", "attendance", "shop",
                                              "appearance", "formatVersion", "scope", "restorable", "exportedAt"}));
    EXPECT_EQ(parsed["orders"].size(), 1u);
    EXPECT_EQ(parsed["orders"][0]["id"], "TR-EXP1");
    const std::optional<ShopProfile> &shopProfile = appdata::currentShop();
    // A missing shop profile is exported as null, and the key stays in the file.
    EXPECT_EQ(parsed["shop"], shopProfile ? shopProfile->toJson() : Json(nullptr));
    EXPECT_EQ(parsed["formatVersion"], 1);
    EXPECT_EQ(parsed["scope"], "device-cache-export");
    EXPECT_EQ(parsed["restorable"], false);
    EXPECT_EQ(parsed["exportedAt"], "2026-03-02T10:00:05.007Z");
    EXPECT_TRUE(shown.startsWith(QStringLiteral("{\n  \"orders\": [\n    {\n      \""))) << "two-space indent";
    grab(QStringLiteral("data-export-dialog"));

    // A known text goes in first, so that the later check cannot pass on something left in the
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click(dialog->copyButton());
    EXPECT_TRUE(snackShows(QStringLiteral("Copied to clipboard")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
    // Copying closes the dialog. It may be deleted or only hidden by now, and both count as
    // closed.
    EXPECT_FALSE(window->findChild<CachedExportDialog *>() && window->findChild<CachedExportDialog *>()->isVisible());
    // Gives the real clock back, since the override is static and would outlast this test.
    Clock::setForTesting(nullptr);
}

TEST_P(DataManagementTest, TheResetEmptiesEveryListAndTheLog) {
    signedIn();
    // With the server away the changes stay queued, and nothing the reset clears can come
    // back before it is read (a drained order's answer would bring its customer back).
    server.stop();
    // One entry goes into each kind of data that the reset must clear, so the empty lists at the
    // end are a result and not the starting state.
    AppData::recordNewOrder(order(QStringLiteral("TR-RESET1")));
    seed(member(QStringLiteral("ST-RESET01"), QStringLiteral("Ama Owusu")));
    seedBranch(QStringLiteral("BR-RESET1"), QStringLiteral("Osu"));
    runTask(AppData::attendanceSettings().save(AttendanceSettings{}, false));
    // Takes the last preset, because the check at the end compares with defaultAppearance().
    ShopAppearance dark = ShopAppearance::presets().back().second;
    runTask(AppData::appearance().save(dark, false));
    flush();
    // Without a queued row the later check for an empty log would prove nothing.
    ASSERT_FALSE(ops().empty());
    auto *view = openData();
    ASSERT_TRUE(view);

    click(view->resetRow());
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    grab(QStringLiteral("data-reset-dialog"));
    EXPECT_TRUE(answer(false));
    // Lets pending events run, so that a reset wrongly started by Cancel would show in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(appdata::orders().isEmpty()) << "Cancel changes nothing";
    EXPECT_FALSE(ops().empty());

    click(view->resetRow());
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    EXPECT_TRUE(answer(true));
    EXPECT_TRUE(snackShows(QStringLiteral("Local data cleared")));
    EXPECT_TRUE(appdata::orders().isEmpty());
    EXPECT_TRUE(appdata::customers().isEmpty());
    EXPECT_TRUE(appdata::branches().isEmpty());
    EXPECT_TRUE(appdata::staffMembers().isEmpty());
    EXPECT_TRUE(appdata::shiftHistory().isEmpty());
    EXPECT_FALSE(appdata::currentShop());
    EXPECT_TRUE(ops().empty());
    // The attendance policy is gone altogether after the reset, while the appearance goes back to
    // a default that can still be read.
    EXPECT_FALSE(AppData::attendanceSettings().settings());
    EXPECT_EQ(*AppData::appearance().appearance(), ShopAppearance::defaultAppearance());
    EXPECT_TRUE(authState().isLoggedIn()) << "the user stays signed in";
    // The page that was open stays open, and it is the same widget as before.
    EXPECT_EQ(nav()->currentPage(), view);
    ASSERT_TRUE(server.restart());
}

// A reset that fails says so and leaves the screen to try again.
TEST_P(DataManagementTest, AFailedResetSaysSoAndTheScreenStaysUsable) {
    signedIn();
    AppData::recordNewOrder(order(QStringLiteral("TR-KEEP1")));
    flush();
    runTask(LocalStore::instance().setBool(QStringLiteral("notif_promotions"), true));
    auto *view = openData();
    ASSERT_TRUE(view);
    // Broken only after the page is open and just before the reset, so that the reset is the step
    // that fails.
    breakPreferences();
    click(view->resetRow());
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    EXPECT_TRUE(answer(true));
    EXPECT_TRUE(snackShows(DataManagementView::kResetFailed));
    // The flag has to be cleared on failure too, or the row could not start the second attempt
    // below.
    EXPECT_FALSE(view->resetting());
    // The preferences are cleared before the database. A failure there stops the reset early, and
    // the recorded order survives.
    EXPECT_FALSE(appdata::orders().isEmpty()) << "the database part did not run";

    mendPreferences();
    SnackBar::current(nav())->dismiss();
    click(view->resetRow());
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    EXPECT_TRUE(answer(true));
    EXPECT_TRUE(snackShows(QStringLiteral("Local data cleared")));
    EXPECT_TRUE(appdata::orders().isEmpty());
}

TEST_P(DataManagementTest, ARefusedChangeIsRetriedAndThenDiscarded) {
    signedIn();
    // The server holds 09:00 to 17:00 and the refused change says 07:00 to 15:00, so the start
    // time alone tells which copy won.
    AttendanceSettings onServer;
    onServer.shiftStart = QStringLiteral("09:00");
    onServer.shiftEnd = QStringLiteral("17:00");
    shop().attendanceSettings = onServer.toJson();
    refusedPolicy("Shift hours are locked");
    ASSERT_EQ(ops().size(), 1u);
    // The row stays in the log as "failed", and this is what the issues page lists.
    ASSERT_EQ(ops().front().state, QStringLiteral("failed"));

    auto *data = openData();
    ASSERT_TRUE(data);
    SyncIssuesView *issues = openIssues(data);
    ASSERT_TRUE(issues);
    ASSERT_EQ(issues->cards().size(), 1);
    QWidget *card = issues->cards().first();
    EXPECT_EQ(titleOf(card), QStringLiteral("Attendance settings \u00B7 attendance_settings_v1"));
    EXPECT_TRUE(labelsOf(card).contains(QStringLiteral("Shift hours are locked")));
    EXPECT_TRUE(labelsOf(card).contains(QStringLiteral("Later changes to this record will wait until this issue is resolved.")));
    grab(QStringLiteral("sync-issues"));

    // The server accepts it now: Retry sends it again and the card goes.
    click(button(card, "retry"));
    ASSERT_TRUE(waitUntil([&] { return issues->cards().isEmpty() && !issues->busy(); }));
    EXPECT_TRUE(issues->emptyLabel()->isVisible());
    // Run before the server is read, so that nothing is still on its way.
    drain();
    EXPECT_EQ(shop().attendanceSettings.value("shiftStart", std::string()), "07:00");
    EXPECT_TRUE(ops().empty());
    grab(QStringLiteral("sync-issues-empty"));

    // Refused again: Discard, first cancelled, then confirmed, restores the server's copy.
    shop().attendanceSettings = onServer.toJson();
    refusedPolicy("Shift hours are locked");
    // The issues page has stayed open since the first part, so the new card must appear without
    // opening the page again.
    ASSERT_TRUE(waitUntil([&] { return issues->cards().size() == 1; }));
    // Fetched again, since the earlier card went away with its row.
    card = issues->cards().first();
    click(button(card, "discard"));
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    EXPECT_TRUE(answer(false));
    QCoreApplication::processEvents();
    EXPECT_EQ(issues->cards().size(), 1);
    click(button(card, "discard"));
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    EXPECT_TRUE(answer(true));
    ASSERT_TRUE(waitUntil([&] { return issues->cards().isEmpty() && !issues->busy(); }));
    // The card can go before the server's copy has been pulled, so the policy is polled on its own
    // until 07:00 has turned back into 09:00.
    ASSERT_TRUE(waitUntil([] {
        const auto &s = AppData::attendanceSettings().settings();
        return s && s->shiftStart == QStringLiteral("09:00");
    }));
    EXPECT_TRUE(ops().empty());
}

TEST_P(DataManagementTest, CardsListNewestAttemptFirstAndEveryButtonWaitsWhileOneRuns) {
    signedIn();
    // Written as failed at once, so that no upload picks them up first.
    sql(QStringLiteral("INSERT INTO op_log (op_id, domain, public_id, verb, payload_json, state, last_attempt_at, "
                       "last_error) VALUES ('OP-OLD', 'orders', 'TR-OLD', 'update', '{}', 'failed', 1000, "
                       "'Order is locked'), ('OP-NEW', 'loyalty', NULL, 'update', '{}', 'failed', 2000, NULL)"));
    auto *data = openData();
    ASSERT_TRUE(data);
    SyncIssuesView *issues = openIssues(data);
    ASSERT_TRUE(issues);
    ASSERT_EQ(issues->cards().size(), 2);
    // The row tried at 2000 comes first, although it was inserted second.
    QWidget *newest = issues->cards()[0];
    QWidget *oldest = issues->cards()[1];
    EXPECT_EQ(titleOf(newest), QStringLiteral("Change"));
    // The general sentence stands in for an error that was not recorded.
    EXPECT_TRUE(labelsOf(newest).contains(QStringLiteral("The server could not accept this change.")));
    EXPECT_EQ(titleOf(oldest), QStringLiteral("Order \u00B7 TR-OLD"));
    EXPECT_TRUE(labelsOf(oldest).contains(QStringLiteral("Order is locked")));
    grab(QStringLiteral("sync-issues-two"));

    // A retry waits for the running upload to end: every button stays disabled meanwhile.
    AppData::customers().add(customer(QStringLiteral("CUS-HOLD")));
    flush();
    // Set before the upload starts, or the request could be answered before it is held.
    server.holdNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/customers"));
    // Started without waiting, because the upload cannot end while its request is held. Waiting
    // for it here would keep the test from ever reaching the release.
    fireAndForget(OpLogSync::drainAll(), QStringLiteral("held upload"));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    click(button(oldest, "retry"));
    ASSERT_TRUE(issues->busy());
    // Both cards are checked, not only the one being retried: one running action blocks all four
    // buttons.
    for (QWidget *card : issues->cards())
        for (const char *name : {"retry", "discard"}) EXPECT_FALSE(button(card, name)->isEnabled()) << name;
    // A click on a disabled button must not open the discard dialog. Events are processed first,
    // so that a late dialog would be noticed.
    click(button(newest, "discard"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogShown());
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !issues->busy() && issues->cards().size() == 1; }));
    // Compares the widget itself, not its title: the remaining card is kept when the list changes
    // and is not built anew.
    EXPECT_EQ(issues->cards().first(), newest) << "the retried row left the list";
    for (QWidget *card : issues->cards()) EXPECT_TRUE(button(card, "discard")->isEnabled());
}

TEST_P(DataManagementTest, TheSpreadsheetSheetShowsWhyAnExportFailed) {
    auto *view = openData();
    ASSERT_TRUE(view);
    click(view->spreadsheetRow());
    CsvExportSheet *sheet = nullptr;
    // The assignment inside the condition keeps the pointer for the rest of the test, and a sheet
    // that is not yet visible does not count.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<CsvExportSheet *>()) && sheet->isVisible(); }));
    EXPECT_TRUE(sheet->kindRow(CsvExportKind::orders)->isChecked());
    EXPECT_EQ(sheet->periodBox()->currentText(), QStringLiteral("This month"));
    EXPECT_EQ(sheet->exportButton()->text(), QStringLiteral("Export orders"));
    grab(QStringLiteral("csv-export-sheet"));

    // Customers has no period; the period chosen before comes back with orders.
    sheet->periodBox()->setFocus();
    // The box starts at "This month", so a single Down press selects "Last month".
    pressKey(sheet->periodBox(), Qt::Key_Down);
    EXPECT_EQ(sheet->period(), CsvExportPeriod::lastMonth);
    click(sheet->kindRow(CsvExportKind::customers));
    // The period box is only hidden for customers. Its choice is kept, which is why "Last month"
    // is back once orders is chosen again.
    EXPECT_FALSE(sheet->periodBox()->isVisible());
    EXPECT_EQ(sheet->exportButton()->text(), QStringLiteral("Export customers"));
    click(sheet->kindRow(CsvExportKind::orders));
    EXPECT_TRUE(sheet->periodBox()->isVisible());
    EXPECT_EQ(sheet->periodBox()->currentText(), QStringLiteral("Last month"));

    // Each failure is arranged right before its own click. The offline case comes last, because
    // the server then stays stopped until the restart after the loop.
    const struct {
        const char *name;
        std::function<void()> arrange;
        const char *text;
    } cases[] = {
        {"403", [&] { server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/orders.csv"), 403); },
         "Your role cannot export this."},
        {"500", [&] { server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/orders.csv"), 500); },
         "The export could not be created. Please try again."},
        {"offline", [&] { server.stop(); }, "Spreadsheet export needs an internet connection. Try again when online."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        click(sheet->exportButton());
        // Both conditions are needed: the error text must be there and the sheet must be free
        // again before the next case clicks the same button.
        ASSERT_TRUE(waitUntil([&] { return sheet->error().has_value() && !sheet->busy(); }));
        EXPECT_EQ(sheet->errorLabel()->text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open";
        EXPECT_TRUE(sheet->exportButton()->isEnabled());
        if (QLatin1String(c.name) == QLatin1String("offline")) grab(QStringLiteral("csv-export-offline"));
    }
    ASSERT_TRUE(server.restart());

    // While an export runs, the choices wait.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/orders.csv"));
    click(sheet->exportButton());
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(sheet->exportButton()->text(), QStringLiteral("Preparing\u2026"));
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    // Starting a new export takes the previous error away at once, before the answer arrives.
    EXPECT_FALSE(sheet->errorLabel()->isVisible());
    // The click must have no effect: the kind stays at orders while that export is under way.
    click(sheet->kindRow(CsvExportKind::customers));
    EXPECT_EQ(sheet->kind(), CsvExportKind::orders);
    server.releaseHeld();
    EXPECT_TRUE(waitUntil([&] {
        SnackBar *bar = SnackBar::current(nav());
        // Only the start of the message is compared, as the rest says where the file went.
        return bar && bar->message().startsWith(QStringLiteral("Saved to "));
    }));
    // Success closes the sheet, unlike the failures above, which leave it open for another try.
    EXPECT_FALSE(window->findChild<CsvExportSheet *>() && window->findChild<CsvExportSheet *>()->isVisible());
}

} // namespace
