#pragma once

#include "features/receipts/receipt_data.h"
#include "features/receipts/receipt_paper.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPageLayout>
#include <QString>

#include <optional>

namespace corvela {

// Receipts of orders: the PDF, printing through the system dialog, saving, and the
// two receipt preferences.
class Receipts {
public:
    static const QString kAutoPrintKey; // "receipt_auto_print"

    static QCoro::Task<void> setAutoPrint(bool value);
    // After a new order is saved: starts its print when automatic printing is on, without
    // waiting for it; whatever the printer does, the order stays saved.
    static void printIfAutomatic(Order order);

    // The receipt as PDF bytes.
    static QCoro::Task<QByteArray> pdf(ReceiptData data, ReceiptPaper paper);
    // Opens the print dialog with the order's receipt as it is now; `paper` defaults to
    // the saved one. Completes when the dialog is done.
    static QCoro::Task<void> printReceipt(Order order, std::optional<ReceiptPaper> paper = std::nullopt);
    // Saves the receipt on the saved paper and returns "Saved to <path>".
    static QCoro::Task<QString> share(Order order);

    // The format the print dialog is offered for a receipt: the paper's width, the
    // receipt's height on a roll, the paper's print margins.
    static QPageLayout printFormat(const ReceiptData &data, ReceiptPaper paper);
    static QString jobName(const Order &order); // "Receipt " + id
};

} // namespace corvela
