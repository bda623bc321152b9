#pragma once

#include <QCoro/QCoroTask>
#include <QMarginsF>
#include <QString>

#include <array>
#include <optional>

namespace corvela {

// A paper kind's sizes, in points. A height of 0 means a roll: the page grows with
// the receipt.
struct ReceiptPaperFormat {
    double pageWidth = 0;
    double pageHeight = 0;
    double printMargin = 0;      // what the print dialog is offered, on every side
    QMarginsF documentMargins;   // what the receipt is laid out with
    double baseFontSize = 0;
};

// The paper a receipt is laid out for; stored by name.
class ReceiptPaper {
public:
    enum Value { roll58, roll80, a4 };
    static constexpr std::array<Value, 3> kValues{roll58, roll80, a4};
    static const QString kPreferenceKey; // "receipt_paper"

    constexpr ReceiptPaper(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    QString name() const;  // "roll58"
    QString label() const; // "58 mm till roll"
    const ReceiptPaperFormat &format() const;
    bool isRoll() const { return value_ != a4; }

    static std::optional<ReceiptPaper> fromName(const QString &name);
    // The stored paper; roll80 when nothing or an unknown name is stored.
    static ReceiptPaper saved();
    static QCoro::Task<void> save(ReceiptPaper paper);

private:
    Value value_;
};

} // namespace corvela
