/*
 * Declares a view whose paper_ and autoPrint_ hold what the screen shows, which can run ahead of
 * the stored values until a write ends.
 */
#pragma once

#include "features/receipts/receipt_paper.h"
#include "features/settings/views/settings_scaffold.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>

#include <array>

namespace corvela {

class RadioRow;
class SettingsLinkRow;
class SettingsToggleRow;

// This device's receipt paper, printing after each new order, and a test print of the
// latest order.
class ReceiptSettingsView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit ReceiptSettingsView(QWidget *parent = nullptr);

    ReceiptPaper paper() const { return paper_; }
    bool autoPrint() const { return autoPrint_; }
    RadioRow *paperRow(ReceiptPaper paper) const { return paperRows_[size_t(ReceiptPaper::Value(paper))]; }
    SettingsToggleRow *autoPrintRow() const { return autoPrintRow_; }
    SettingsLinkRow *testPrintRow() const { return testPrintRow_; }

    static QString subtitle(ReceiptPaper paper);

private:
    // Static with a QPointer, because a coroutine that outlives the view must not reach it through
    // this.
    static QCoro::Task<void> choosePaper(QPointer<ReceiptSettingsView> self, ReceiptPaper paper);
    static QCoro::Task<void> setAutoPrint(QPointer<ReceiptSettingsView> self, bool value);
    static QCoro::Task<void> testPrint(QPointer<ReceiptSettingsView> self);
    void showPaper();

    ReceiptPaper paper_;
    bool autoPrint_;
    // Slots are indexed by ReceiptPaper::Value, so the values must stay within 0 to 2; another
    // paper needs a larger array.
    std::array<RadioRow *, 3> paperRows_{};
    SettingsToggleRow *autoPrintRow_;
    SettingsLinkRow *testPrintRow_;
};

} // namespace corvela
