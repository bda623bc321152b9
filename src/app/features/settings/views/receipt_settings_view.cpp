/*
 * Builds the screen from the saved paper and printing flag, then keeps its controls in step with
 * storage. A tap starts one of three coroutines through fireAndForget. The two that change a
 * setting update member and control first, await the write, and put the earlier value back when
 * writePreference answers false. The third prints the first order in the list on the paper now
 * chosen. They hold the view by QPointer, since it may be closed while they wait, and test it
 * again afterwards.
 */
#include "features/settings/views/receipt_settings_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "features/receipts/receipts.h"
#include "features/settings/views/preference_write.h"
#include "features/settings/views/settings_link_row.h"
#include "features/settings/views/settings_section_card.h"
#include "features/settings/views/settings_text_card.h"
#include "features/settings/views/settings_toggle_row.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/radio_row.h"
#include "phone_widgets/snack_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

namespace {

QLabel *paragraph(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(phoneFont(13, 500));
    return label;
}

} // namespace

QString ReceiptSettingsView::subtitle(ReceiptPaper paper) {
    return paper.isRoll() ? QStringLiteral("Thermal receipt printers") : QStringLiteral("Office printers");
}

// A device with no stored printing flag starts with it off.
ReceiptSettingsView::ReceiptSettingsView(QWidget *parent)
    : SettingsScaffold(QStringLiteral("Receipts"), nullptr, parent), paper_(ReceiptPaper::saved()),
      autoPrint_(LocalStore::instance().getBool(Receipts::kAutoPrintKey, false)) {
    setObjectName(QStringLiteral("ReceiptSettingsView"));
    QVBoxLayout *column = scrollingBody(QStringLiteral("receiptScroll"));
    auto *intro = paragraph(QStringLiteral("Print or share a receipt from any order: open the order and tap the printer "
                                           "or share button. Receipts work without internet."),
                            this);
    intro->setObjectName(QStringLiteral("receiptIntro"));
    column->addWidget(intro);

    QList<QWidget *> paperRows;
    for (ReceiptPaper paper : ReceiptPaper::kValues) {
        // One parent per row, so that the card's lines can sit between them; the screen
        // keeps them exclusive itself.
        auto *row = new RadioRow(paper.label(), subtitle(paper), this);
        row->setObjectName(QStringLiteral("paper_") + paper.name());
        row->setAutoExclusive(false);
        connect(row, &QAbstractButton::clicked, this, [this, paper] {
            fireAndForget(choosePaper(QPointer<ReceiptSettingsView>(this), paper), QStringLiteral("receipt paper"));
        });
        // Indexed by the paper's enum value, not by its place in the loop; showPaper and paperRow
        // look rows up the same way.
        paperRows_[size_t(ReceiptPaper::Value(paper))] = row;
        paperRows << row;
    }
    column->addWidget(new SettingsSectionCard(QStringLiteral("PAPER"), paperRows, this));
    // Runs once the loop has filled paperRows_, because it uses the entries without a null test.
    showPaper();

    // No parent is passed: the section card built below adopts the row, as it does with each row
    // it is given.
    autoPrintRow_ = new SettingsToggleRow(0xE8AD, QStringLiteral("Print after saving an order"),
                                          QStringLiteral("Opens the print screen for each new order on this device"),
                                          autoPrint_, [this](bool value) {
                                              fireAndForget(setAutoPrint(QPointer<ReceiptSettingsView>(this), value),
                                                            QStringLiteral("automatic printing"));
                                          });
    autoPrintRow_->setObjectName(QStringLiteral("autoPrint"));
    testPrintRow_ = new SettingsLinkRow(0xE8AD, QStringLiteral("Print a test receipt"),
                                        QStringLiteral("Uses your most recent order"), this, false);
    testPrintRow_->setObjectName(QStringLiteral("testPrint"));
    connect(testPrintRow_, &SettingsLinkRow::clicked, this,
            [this] { fireAndForget(testPrint(QPointer<ReceiptSettingsView>(this)), QStringLiteral("test print")); });
    column->addWidget(
        new SettingsSectionCard(QStringLiteral("PRINTING"), QList<QWidget *>{autoPrintRow_, testPrintRow_}, this));

    auto *note = SettingsTextCard::note(QStringLiteral("Printing uses the printers your phone or computer already knows. On Android, "
                                          "add the printer's print service app first (for example from the printer "
                                          "maker). Shared receipts are PDF files you can send on WhatsApp or by email."),
                                        this);
    note->setObjectName(QStringLiteral("receiptNote"));
    column->addWidget(note);
    column->addStretch(1);
}

// Sets every row from paper_, so checking one also unchecks the others, now that automatic
// exclusion is off.
void ReceiptSettingsView::showPaper() {
    for (ReceiptPaper paper : ReceiptPaper::kValues) paperRows_[size_t(ReceiptPaper::Value(paper))]->setChecked(paper == paper_);
}

QCoro::Task<void> ReceiptSettingsView::choosePaper(QPointer<ReceiptSettingsView> self, ReceiptPaper paper) {
    const ReceiptPaper before = self->paper_;
    self->paper_ = paper;
    // Done before the equality test, so a tap on the paper already chosen also sets the check
    // marks again, without writing anything.
    self->showPaper();
    if (paper == before) co_return;
    auto writing = writePreference(self.get(), ReceiptPaper::save(paper));
    const bool stored = co_await writing;
    // If the change from paper A to paper B was not stored, before is A and the check mark goes
    // back to A.
    if (!stored && self) {
        self->paper_ = before;
        self->showPaper();
    }
}

// Same course as choosePaper but without the equality test: each call writes, even when the value
// is unchanged.
QCoro::Task<void> ReceiptSettingsView::setAutoPrint(QPointer<ReceiptSettingsView> self, bool value) {
    const bool before = self->autoPrint_;
    self->autoPrint_ = value;
    self->autoPrintRow_->setValue(value);
    auto writing = writePreference(self.get(), Receipts::setAutoPrint(value));
    const bool stored = co_await writing;
    if (!stored && self) {
        self->autoPrint_ = before;
        self->autoPrintRow_->setValue(before);
    }
}

QCoro::Task<void> ReceiptSettingsView::testPrint(QPointer<ReceiptSettingsView> self) {
    // Orders made on this device head the list: the latest one is printed.
    const QList<Order> &orders = appdata::orders();
    // self needs no test here, as nothing has been awaited since the tap.
    if (orders.isEmpty()) {
        SnackBar::show(self, QStringLiteral("Save an order first, then print its receipt."));
        co_return;
    }
    bool failed = false;
    try {
        // paper_ already holds a new choice while its write is still running, so the test receipt
        // uses the paper the screen shows.
        auto printing = Receipts::printReceipt(orders.first(), self->paper_);
        co_await printing;
    } catch (...) {
        // Whatever was thrown stops here and becomes one message, shown only if the view outlived
        // the printing.
        failed = true;
    }
    if (failed && self)
        SnackBar::show(self, QStringLiteral("Printing could not start. Check the printer and try again."));
}

} // namespace corvela
