#pragma once

#include "features/receipts/receipt_paper.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QComboBox;

namespace corvela::desk {

class ToggleSwitch;

// The receipt paper of this computer, printing after each new order, and a test print.
class ReceiptsArea : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptsArea(QWidget *parent = nullptr);

    QCoro::Task<void> testPrint();

private:
    QCoro::Task<void> choosePaper(int index);
    QCoro::Task<void> setAutoPrint(bool on);

    ReceiptPaper paper_;
    bool autoPrint_ = false;
    QComboBox *paperBox_;
    ToggleSwitch *autoPrintSwitch_;
};

} // namespace corvela::desk
