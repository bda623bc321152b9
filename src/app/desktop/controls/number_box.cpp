/*
 * Turns typed text into an optional number and back. When editing finishes, commit() has read()
 * strip, check, round and clamp the text, and setValue() then stores the result, rewrites the text
 * and reports a change. value_ is the last accepted value, which unreadable text falls back to.
 */
#include "desktop/controls/number_box.h"

#include "core/formatters/formatters.h"

#include <QRegularExpression>

namespace corvela::desk {

namespace {

// Rounds a plain decimal text ("-12.345") to `decimals` places on its digits, so what
// the user typed is rounded, not its nearest binary double.
QString roundDecimalText(const QString &text, int decimals) {
    // Expects text that passed the pattern in read(). The sign is set aside, so halves round away
    // from zero: -0.125 becomes -0.13.
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString body = negative ? text.mid(1) : text;
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? body : body.left(dot);
    QString frac = dot < 0 ? QString() : body.mid(dot + 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    if (frac.size() <= decimals) {
        frac = frac.leftJustified(decimals, QLatin1Char('0'));
    } else {
        const bool up = frac.at(decimals) >= QLatin1Char('5');
        // Both sides of the point are joined so that a carry can cross it: 9.995 to 2 places gives
        // 999, which turns to 000, gets a leading 1 and splits into 10.00.
        QString digits = whole + frac.left(decimals);
        if (up) {
            int i = int(digits.size()) - 1;
            for (; i >= 0; --i) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0) digits.prepend(QLatin1Char('1'));
        }
        whole = digits.left(digits.size() - decimals);
        frac = digits.right(decimals);
    }
    QString out = decimals > 0 ? whole + QLatin1Char('.') + frac : whole;
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace

NumberBox::NumberBox(QWidget *parent, int decimals) : QLineEdit(parent), decimals_(decimals) {
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::editingFinished, this, &NumberBox::commit);
}

NumberBox::Reading NumberBox::read(const QString &text, int decimals, std::optional<double> minimum,
                                   std::optional<double> maximum) {
    // Removed wherever it stands: "GHS 1,234.5" leaves 1234.5. A comma is never a decimal point,
    // so "12,5" reads as 125.
    static const QRegularExpression noise(QStringLiteral("[\\s,\u00A0\u202F]|GH\u20B5|GHS|\u20B5"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    QString t = text;
    t.remove(noise);
    if (t.isEmpty()) return {true, std::nullopt};
    if (!number.match(t).hasMatch()) return {false, std::nullopt};
    double v = roundDecimalText(t, decimals).toDouble();
    if (v == 0) v = 0; // no "-0.00"
    // Limits apply after rounding, and the maximum has the last word.
    if (minimum && v < *minimum) v = *minimum;
    if (maximum && v > *maximum) v = *maximum;
    return {true, v};
}

void NumberBox::setValue(std::optional<double> value) {
    const bool changed = value != value_;
    value_ = value;
    setText(value ? toFixedHalfAway(*value, decimals_) : QString());
    // Emitted last, so a listener already finds the new value and text.
    if (changed) emit valueChanged(value_);
}

void NumberBox::commit() {
    if (strict_) {
        const Reading exact = read(text(), 9, minimum_, maximum_);
        // With 2 decimals, 1.005 reads as 1.005 and as 1.01; they differ, so 1.005 is kept and the
        // text stays as typed. 1.5 reads the same both ways and goes on to be shown as 1.50.
        if (exact.readable && exact.value && exact.value != read(text(), decimals_, minimum_, maximum_).value) {
            const bool changed = exact.value != value_;
            value_ = exact.value;
            if (changed) emit valueChanged(value_);
            return;
        }
    }
    const Reading r = read(text(), decimals_, minimum_, maximum_);
    // For unreadable text this passes the current value, which restores the text without a signal.
    setValue(r.readable ? r.value : value_);
}

} // namespace corvela::desk
