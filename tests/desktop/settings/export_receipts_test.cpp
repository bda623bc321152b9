/*
 * Tests the export and receipt sections of the settings page through their boxes and buttons. An
 * export goes from the chosen kind and period to the fake server, and the answer ends up as a file
 * in the downloads folder or as an error toast. Receipts go to a recording printer, so the tests
 * can read the job names and the page format offered. The client factory, the stored sign-in
 * tokens and the printing instance are shared state, which is put back after each change.
 */
#include "settings_fixture.h"

#include "core/clock.h"
#include "core/formatters/order_labels.h"
#include "features/receipts/receipt_printing.h"
#include "features/receipts/receipts.h"
#include "recording_printing.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPushButton>
#include <QScrollArea>

using namespace corvela;
using namespace corvela::test;

namespace {

// The using declaration makes options public because the failure cases call it through an
// ExportAreaTest reference. A test class derived from this one could not reach a protected member
// that way.
class ExportAreaTest : public SettingsTest {
public:
    using SettingsTest::options;

protected:
    // The base class comes first, since opening the page needs the database and server it
    // prepares. The section is expanded so that its controls can be clicked.
    void SetUp() override {
        SettingsTest::SetUp();
        openPage();
        expand(QStringLiteral("export"));
    }
    QComboBox *kinds() { return find<QComboBox>(QStringLiteral("exportKind")); }
    QComboBox *periods() { return find<QComboBox>(QStringLiteral("exportPeriod")); }
    QPushButton *exportButton() { return find<QPushButton>(QStringLiteral("exportButton")); }
    static QStringList downloads() { return QDir(downloadsDir()).entryList(QDir::Files, QDir::Name); }
    // Steps are relative to the current entry: positive ones press Down and negative ones Up, so
    // -2 moves two entries back.
    void choose(QComboBox *box, int steps) {
        box->setFocus();
        for (int i = 0; i < std::abs(steps); ++i) pressKey(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }
};

TEST_F(ExportAreaTest, TheFileLandsInDownloadsWithTheServersBytes) {
    // Taken this month, the period the page offers first.
    Order taken = order(QStringLiteral("TR-EXPORT1"));
    // The page starts with this month as its period, so an order with a fixed date would fall
    // outside the export in other months.
    taken.date = orderDateLabel(Clock::now());
    AppData::recordNewOrder(taken);
    // The file is made from the server's data, so the order has to reach the server before the
    // export.
    drain();
    EXPECT_EQ(kinds()->currentText(), "Orders");
    EXPECT_EQ(periods()->currentText(), "This month");
    EXPECT_EQ(find<QLabel>(QStringLiteral("exportDescription"))->text(),
              "One row per order: customer, status, totals, paid and balance due");

    // Holding the answer keeps the export in progress, so the busy state can be checked. Nothing
    // is saved until releaseHeld lets the answer through.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/orders.csv"));
    click(exportButton());
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(exportButton()->text(), "Preparing\u2026");
    EXPECT_FALSE(exportButton()->isEnabled());
    EXPECT_FALSE(kinds()->isEnabled());
    EXPECT_FALSE(periods()->isEnabled());
    // The disabled button's focus does not pass on to a section's header, whose ring
    // would stay around it after the export.
    const auto headerFocused = [&] {
        for (auto *header : page_->findChildren<desk::ExpanderHeader *>())
            if (header->hasFocus()) return true;
        return false;
    };
    EXPECT_FALSE(headerFocused());
    server.releaseHeld();

    const QString name = CsvExport::fileName(CsvExportKind::orders);
    const QString path = QDir(downloadsDir()).filePath(name);
    expectToast(QStringLiteral("Saved to ") + path);
    EXPECT_EQ(downloads(), QStringList{name});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"TR-EXPORT1\""));
    EXPECT_EQ(exportButton()->text(), "Export");
    EXPECT_TRUE(exportButton()->isEnabled());
    EXPECT_FALSE(headerFocused());
    EXPECT_TRUE(exportButton()->hasFocus()) << "the focus is back where the export began";
    // Scrolling and the short wait serve the picture only: the button is brought into view with a
    // vertical margin of 120 pixels and the page gets time to repaint.
    if (auto *scroll = page_->findChild<QScrollArea *>()) scroll->ensureWidgetVisible(exportButton(), 0, 120);
    QTest::qWait(50);
    EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/settings/export-after-an-export.png")));
    const auto asked = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/orders.csv"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].queryValue(QStringLiteral("from")).has_value()) << "this month's dates";
}

TEST_F(ExportAreaTest, CustomersHaveNoPeriodAndTheOtherKindsKeepTheChosenOne) {
    // The period is chosen first, while its box is still visible, because the box disappears once
    // Customers is selected.
    choose(periods(), 1); // Last month
    choose(kinds(), 2);   // Customers
    EXPECT_EQ(kinds()->currentText(), "Customers");
    // isVisibleTo asks whether the box itself is hidden within the page, regardless of whether the
    // window is on screen.
    EXPECT_FALSE(periods()->isVisibleTo(page_));
    EXPECT_EQ(find<QLabel>(QStringLiteral("exportDescription"))->text(), "Names, phone numbers, order count and amount owed");
    click(exportButton());
    expectToast(QStringLiteral("Saved to ") + QDir(downloadsDir()).filePath(CsvExport::fileName(CsvExportKind::customers)));
    const auto asked = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/customers.csv"));
    ASSERT_EQ(asked.size(), 1);
    // Last month is still selected in the hidden box, but it must not reach the request.
    EXPECT_FALSE(asked[0].queryValue(QStringLiteral("from")).has_value());

    choose(kinds(), -2);
    EXPECT_TRUE(periods()->isVisibleTo(page_));
    EXPECT_EQ(periods()->currentText(), "Last month");
}

TEST_F(ExportAreaTest, FailuresReadAsTheirMessagesAndWriteNothing) {
    // Each case breaks one thing before the click through arrange, and the end of the loop repairs
    // it.
    struct Case {
        const char *name;
        std::function<void(ExportAreaTest &)> arrange;
        const char *message;
    };
    const QList<Case> cases{
        {"a role that may not export",
         [](ExportAreaTest &t) {
             // Replacing the stored tokens with those of a sales user makes the next request run
             // under that role. runTask finishes the write before the button is clicked.
             const FakeUser sales = t.server.addStaffUser(t.tenant, QStringLiteral("0209000111"), QStringLiteral("4321"),
                                                          QStringLiteral("sales"));
             runTask(AuthTokenStore().writeTokens(t.server.tokenFor(t.tenant, sales)));
         },
         "Your role cannot export this."},
        {"no answer",
         [](ExportAreaTest &t) {
             CsvExport::setClientFactory([&t] {
                 // The options are copied so that only the server address differs. The new address
                 // is a local port from which no answer is expected.
                 HttpOptions o = t.options();
                 o.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:1"));
                 return ApiClient(o);
             });
         },
         "Spreadsheet export needs an internet connection. Try again when online."},
        {"a server error",
         [](ExportAreaTest &t) {
             t.server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/orders.csv"), 500);
         },
         "The export could not be created. Please try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        click(exportButton());
        expectToast(QString::fromUtf8(c.message), desk::ToastSeverity::Error);
        // The folder is never emptied between rounds, so a file written by any earlier case would
        // be noticed here too.
        EXPECT_TRUE(downloads().isEmpty());
        EXPECT_TRUE(exportButton()->isEnabled());
        // The factory and the owner's tokens are both restored after every case, whichever of them
        // was changed. Otherwise one failure would spill into the next case.
        CsvExport::setClientFactory([this] { return client(); });
        runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner)));
    }
}

// The page is not opened in SetUp, so each test decides when, and one opens it twice to read the
// stored choices again.
class ReceiptsAreaTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // This hands out the address of a member, so TearDown must take it back before the fixture
        // and its recorder are destroyed.
        ReceiptPrinting::setInstanceForTesting(&printing);
    }
    void TearDown() override {
        ReceiptPrinting::setInstanceForTesting(nullptr);
        SettingsTest::TearDown();
    }
    RecordingPrinting printing;
};

TEST_F(ReceiptsAreaTest, ATestPrintGoesThroughThePrintDialogOnTheChosenPaper) {
    openPage();
    expand(QStringLiteral("receipts"));
    auto *paper = find<QComboBox>(QStringLiteral("receiptPaper"));
    EXPECT_EQ(paper->currentText(), "80 mm till roll");
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("autoPrint"))->isChecked());

    // With no orders there is nothing to print, and the page warns instead of starting a job.
    click(find(QStringLiteral("testPrint")));
    expectToast(QStringLiteral("Save an order first, then print its receipt."), desk::ToastSeverity::Warning);
    EXPECT_TRUE(printing.jobs.isEmpty());

    // Two orders are recorded so that the test can tell which one is used: the later one, TR-NEW.
    AppData::recordNewOrder(order(QStringLiteral("TR-OLD")));
    AppData::recordNewOrder(order(QStringLiteral("TR-NEW")));
    flush();
    paper->setFocus();
    pressKey(paper, Qt::Key_Up); // 58 mm
    ASSERT_EQ(paper->currentText(), "58 mm till roll");
    click(find(QStringLiteral("testPrint")));
    ASSERT_TRUE(waitUntil([&] { return !printing.jobs.isEmpty(); }));
    EXPECT_EQ(printing.jobs, QStringList{"Receipt TR-NEW"});
    // Millimetres become points at 72 points to 25.4 mm. A width of 58 mm gives 58 * 72 / 25.4,
    // about 164.4 points; the tolerance of 1.5 points is roughly half a millimetre.
    const double offeredWidth = printing.format->pageSize().size(QPageSize::Millimeter).width() * 72 / 25.4;
    EXPECT_NEAR(offeredWidth, ReceiptPaper(ReceiptPaper::roll58).format().pageWidth, 1.5);

    printing.fail = true;
    click(find(QStringLiteral("testPrint")));
    expectToast(QStringLiteral("Printing could not start. Check the printer and try again."), desk::ToastSeverity::Error);
}

TEST_F(ReceiptsAreaTest, PaperAndAutomaticPrintingAreStoredAndShownAgain) {
    openPage();
    expand(QStringLiteral("receipts"));
    auto *paper = find<QComboBox>(QStringLiteral("receiptPaper"));
    paper->setFocus();
    pressKey(paper, Qt::Key_Down); // A4
    click(find(QStringLiteral("autoPrint")));
    // The fallback is the opposite of the awaited value, so a missing key cannot end the wait. The
    // last wait below does the same with true.
    ASSERT_TRUE(waitUntil([] { return LocalStore::instance().getBool(Receipts::kAutoPrintKey, false); }));
    ASSERT_TRUE(waitUntil([] { return ReceiptPaper::saved() == ReceiptPaper::a4; }));

    // The old window is destroyed here, so paper must not be used any more. The new page can only
    // get its choices from what was stored.
    openPage();
    EXPECT_EQ(find<QComboBox>(QStringLiteral("receiptPaper"))->currentText(), "A4 page");
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("autoPrint"))->isChecked());
    click(find(QStringLiteral("autoPrint")));
    ASSERT_TRUE(waitUntil([] { return !LocalStore::instance().getBool(Receipts::kAutoPrintKey, true); }));
}

} // namespace
