#include "features/receipts/receipt_printing.h"

#include "core/errors.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <memory>

namespace corvela {

namespace {
ReceiptPrinting *installed = nullptr;
} // namespace

ReceiptPrinting &ReceiptPrinting::instance() {
    static DialogReceiptPrinting system;
    return installed ? *installed : system;
}

void ReceiptPrinting::setInstanceForTesting(ReceiptPrinting *printing) { installed = printing; }

QCoro::Task<void> DialogReceiptPrinting::print(QString jobName, QPageLayout format, Render render) {
    // Declared first so that it outlives the dialog that points at it.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(format);
    auto dialog = std::make_unique<QPrintDialog>(printer.get(), QApplication::activeWindow());
    dialog->setWindowTitle(jobName);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted) co_return;
    // The dialog may have put the chosen printer's own default paper in (Letter, A4):
    // the receipt is laid out for its paper, so that is what it prints on. Our own layout
    // decides the page: draw from the paper's corner.
    printer->setPageLayout(format);
    printer->setFullPage(true);
    render(*printer);
    if (printer->printerState() == QPrinter::Error)
        throw StateError(QStringLiteral("The printer reported an error."));
}

} // namespace corvela
