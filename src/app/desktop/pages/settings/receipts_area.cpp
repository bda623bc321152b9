/*
 * Shows the receipt settings and writes each change back as soon as it is made, with no save
 * button. The constructor reads the stored paper and print switch, puts them in the controls and
 * connects the signals last. Each handler updates its member first and then waits for the write,
 * so a test print uses the newly chosen paper even while it is still being saved. The test print
 * takes a real order from the local data.
 */
#include "desktop/pages/settings/receipts_area.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "desktop/controls/flow_layout.h"
#include "desktop/pages/settings/area_parts.h"
#include "desktop/pages/settings/centred_in_row.h"
#include "desktop/controls/toast.h"
#include "desktop/controls/toggle_switch.h"
#include "features/receipts/receipts.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela::desk {

ReceiptsArea::ReceiptsArea(QWidget *parent) : QWidget(parent), paper_(ReceiptPaper::saved()) {
    setObjectName(QStringLiteral("receiptsArea"));
    // Automatic printing is off until it has been switched on and stored.
    autoPrint_ = LocalStore::instance().getBool(Receipts::kAutoPrintKey, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FlowLayout *flow = addIntroAndRow(layout,
                                      QStringLiteral("Print or save a receipt from any order: right-click it, or use "
                                                     "the printer button in its details. Receipts work without internet."),
                                      this);
    QWidget *row = flow->parentWidget();
    auto *paperLabel = new QLabel(QStringLiteral("Paper"), row);
    paperBox_ = new QComboBox(row);
    paperBox_->setObjectName(QStringLiteral("receiptPaper"));
    paperBox_->setFixedWidth(200);
    for (ReceiptPaper paper : ReceiptPaper::kValues) paperBox_->addItem(paper.label());
    // The enum value serves as the box index, so the values have to follow the order of kValues,
    // which choosePaper uses to turn an index back into a paper.
    paperBox_->setCurrentIndex(int(ReceiptPaper::Value(paper_)));
    auto *testButton = new QPushButton(QStringLiteral("Print a test receipt"), row);
    testButton->setObjectName(QStringLiteral("testPrint"));
    // The label and the button are wrapped to the height of the paper box, so that all three line
    // up in the row.
    flow->addWidget(new CentredInRow(paperLabel, paperBox_, row));
    flow->addWidget(paperBox_);
    flow->addWidget(new CentredInRow(testButton, paperBox_, row));
    layout->addSpacing(12);

    autoPrintSwitch_ = new ToggleSwitch(QStringLiteral("Print after saving an order on this computer"), this);
    autoPrintSwitch_->setObjectName(QStringLiteral("autoPrint"));
    autoPrintSwitch_->setChecked(autoPrint_);
    layout->addWidget(autoPrintSwitch_, 0, Qt::AlignLeft);

    // Connected after the controls have their starting values; otherwise showing a stored setting
    // would write it again.
    connect(paperBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { fireAndForget(choosePaper(index), QStringLiteral("save receipt paper")); });
    connect(autoPrintSwitch_, &QAbstractButton::toggled, this,
            [this](bool on) { fireAndForget(setAutoPrint(on), QStringLiteral("save automatic printing")); });
    connect(testButton, &QPushButton::clicked, this,
            [this] { fireAndForget(testPrint(), QStringLiteral("test print")); });
}

QCoro::Task<void> ReceiptsArea::choosePaper(int index) {
    // Guards the lookup below against -1, which the box reports without a current item, and
    // against an index past the list.
    if (index < 0 || index >= int(ReceiptPaper::kValues.size())) co_return;
    paper_ = ReceiptPaper::kValues[size_t(index)];
    auto saving = ReceiptPaper::save(paper_);
    co_await saving;
}

QCoro::Task<void> ReceiptsArea::setAutoPrint(bool on) {
    autoPrint_ = on;
    auto saving = Receipts::setAutoPrint(on);
    co_await saving;
}

// Prints the first order on the current paper and reports back only when that fails; a print that
// starts is left without a message.
QCoro::Task<void> ReceiptsArea::testPrint() {
    // New orders go to the head of the list: the latest one is printed.
    const QList<Order> &orders = appdata::orders();
    // Nothing has been awaited yet, so the widget can be used directly here, unlike after the
    // print below.
    if (orders.isEmpty()) {
        showToast(this, QStringLiteral("Save an order first, then print its receipt."), ToastSeverity::Warning);
        co_return;
    }
    // Printing may outlast the settings page, so the toast afterwards is shown only if the area
    // still exists.
    QPointer<ReceiptsArea> self(this);
    bool failed = false;
    try {
        auto printing = Receipts::printReceipt(orders.first(), paper_);
        co_await printing;
    } catch (...) {
        // The cause is not kept: any failure leads to the same advice to check the printer.
        failed = true;
    }
    if (failed && self)
        showToast(self, QStringLiteral("Printing could not start. Check the printer and try again."),
                  ToastSeverity::Error);
}

} // namespace corvela::desk
