#include "features/receipts/receipt_printing.h"

#include "core/errors.h"
#include "ui/window_scrim.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoro/QCoroSignal>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <memory>

namespace corvela {

namespace {
ReceiptPrinting *installed = nullptr;

// Qt's print dialog on Linux cannot show the receipt's paper: whenever its page setup
// lists a printer's paper sizes it selects that printer's default one (Letter, A4), and
// it offers a size of its own only under "Custom", for printers whose driver allows one.
// So the dialog says beside its print button what the receipt is printed on.
QString paperText(const QPageLayout &format) {
    const QSizeF mm = format.pageSize().size(QPageSize::Millimeter);
    return QStringLiteral("Receipt paper: %1 \u00D7 %2 mm").arg(qRound(mm.width())).arg(qRound(mm.height()));
}

void showPaperBesideButtons(QPrintDialog &dialog, const QPageLayout &format) {
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    auto *column = qobject_cast<QBoxLayout *>(dialog.layout());
    const int at = column && buttons ? column->indexOf(buttons) : -1;
    if (at < 0) return;
    auto *paper = new QLabel(paperText(format), &dialog);
    paper->setObjectName(QStringLiteral("receiptPaper"));
    auto *row = new QHBoxLayout;
    column->removeWidget(buttons);
    row->addWidget(paper, 1);
    row->addWidget(buttons);
    column->insertLayout(at, row);
}

// The window the dialog belongs to: the active one, else the shown main window (a print
// started from a timer or a closed menu finds no active window).
QWidget *printingWindow() {
    if (QWidget *active = QApplication::activeWindow()) return active;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::Window && !top->parentWidget()) return top;
    return nullptr;
}

// The theme sits on the interface inside the window, which a child window does not
// inherit: the dialog takes the palette, font and style sheet of what the user works in.
void wearTheme(QDialog &dialog, QWidget *window) {
    if (!window) return;
    QWidget *source = QApplication::focusWidget();
    if (!source || source->window() != window) source = window;
    QWidget *root = source;
    while (root && root->styleSheet().isEmpty()) root = root->parentWidget();
    if (!root)
        for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->styleSheet().isEmpty() && !child->isWindow()) root = child;
    if (!root) return;
    dialog.setPalette(root->palette());
    dialog.setFont(root->font());
    dialog.setStyleSheet(root->styleSheet());
}

// The dimmed window stays until the dialog is done, however the print ends.
struct DimmedWhileOpen {
    QPointer<WindowScrim> scrim;
    explicit DimmedWhileOpen(QWidget *window) : scrim(window ? new WindowScrim(window) : nullptr) {}
    ~DimmedWhileOpen() { delete scrim.data(); }
};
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
    QWidget *window = printingWindow();
    auto dialog = std::make_unique<QPrintDialog>(printer.get(), window);
    dialog->setWindowTitle(jobName);
    wearTheme(*dialog, window);
    showPaperBesideButtons(*dialog, format);
    int result = QDialog::Rejected;
    {
        DimmedWhileOpen dimmed(window);
        dialog->open();
        result = co_await qCoro(dialog.get(), &QDialog::finished);
    }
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
