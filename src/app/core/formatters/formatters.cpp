/*
 * Makes random identifiers and turns numbers into display text. Amounts and percentages go through
 * toFixedHalfAway, which rounds the exact binary value with integer arithmetic and returns plain
 * digits; the formatters then add grouping, the currency prefix or the percent sign. Text for a
 * value that is not finite has no decimal point, and formatAmount relies on that. Nothing here
 * keeps state of its own between calls.
 */
#include "core/formatters/formatters.h"

#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace corvela {

QString newEntityId(const QString &prefix) {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return prefix + QLatin1Char('-') + uuid.left(8).toUpper();
}

QString newOperationId() {
    quint64 bits[2];
    // The operating system's generator fills both words; their 16 bytes become 32 hex digits.
    QRandomGenerator::system()->fillRange(bits);
    const QByteArray bytes(reinterpret_cast<const char *>(bits), sizeof bits);
    return QStringLiteral("OP-") + QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {

__extension__ typedef unsigned __int128 u128;

// Rounds |value| * 10^decimals to a whole number, ties away from zero, exactly:
// value = m * 2^e with an integer m < 2^53, so the scaled value is m * 10^d / 2^-e.
// Returns false when the value is already an integer (e >= 0).
bool scaledFraction(double absValue, int decimals, u128 &out) {
    int exp = 0;
    const double mant = std::frexp(absValue, &exp); // absValue = mant * 2^exp, mant in [0.5,1)
    // Exact, since a double carries 53 significant bits: 0.125 gives m = 2^52 and e = -55.
    const auto m = static_cast<std::uint64_t>(std::ldexp(mant, 53));
    const int e = exp - 53; // absValue = m * 2^e
    if (e >= 0) return false;
    // The product stays below 2^127 for up to 22 decimals; a larger count could overflow and wrap.
    u128 scaled = m;
    for (int i = 0; i < decimals; ++i) scaled *= 10;
    const int shift = -e;
    if (shift >= 127) {
        out = 0; // far below half a unit
        return true;
    }
    // 0.125 to two places: 100 * 2^52 shifted right by 55 leaves q = 12 and a remainder of exactly
    // half, so 13.
    const u128 one = u128(1) << shift;
    u128 q = scaled >> shift;
    const u128 rem = scaled & (one - 1);
    if (rem * 2 >= one) ++q; // tie or above rounds up, i.e. away from zero
    out = q;
    return true;
}

QString u128ToString(u128 v) {
    if (v == 0) return QStringLiteral("0");
    // Room for the 39 digits of the largest value; they are written from the end backwards.
    char buf[48];
    int i = sizeof buf;
    buf[--i] = '\0';
    while (v > 0) {
        buf[--i] = char('0' + int(v % 10));
        v /= 10;
    }
    return QString::fromLatin1(buf + i);
}

} // namespace

QString toFixedHalfAway(double value, int decimals) {
    if (!std::isfinite(value)) return QString::number(value);
    const bool negative = std::signbit(value);
    const double absValue = std::fabs(value);
    QString digits;
    u128 scaled = 0;
    if (scaledFraction(absValue, decimals, scaled)) {
        digits = u128ToString(scaled);
        if (decimals > 0) {
            // Keeps a digit before the point: 0.05 scales to "5", is padded to "005" and reads
            // "0.05".
            if (digits.size() <= decimals) digits = QString(decimals + 1 - digits.size(), QLatin1Char('0')) + digits;
            digits.insert(digits.size() - decimals, QLatin1Char('.'));
        }
    } else {
        // A whole number; glibc prints integers exactly.
        char buf[400];
        // The largest double has 309 digits, so the buffer holds it.
        std::snprintf(buf, sizeof buf, "%.0f", absValue);
        digits = QString::fromLatin1(buf);
        if (decimals > 0) digits += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    }
    // -0.001 to two places must read "0.00", not "-0.00".
    const bool isZero = std::all_of(digits.cbegin(), digits.cend(),
                                    [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
    if (negative && !isZero) digits.prepend(QLatin1Char('-'));
    return digits;
}

QString groupThousands(const QString &digits) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        out += digits[i];
        const qsizetype remaining = digits.size() - i - 1;
        if (remaining > 0 && remaining % 3 == 0) out += QLatin1Char(',');
    }
    return out;
}

namespace {
// The sign stays out of the count, or -123 would become "-,123".
QString groupSigned(const QString &integerPart) {
    if (integerPart.startsWith(QLatin1Char('-'))) return QLatin1Char('-') + groupThousands(integerPart.mid(1));
    return groupThousands(integerPart);
}
} // namespace

QString formatAmount(double amount) {
    const QString fixed = toFixedHalfAway(amount, 2);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    if (dot < 0) return kCurrencyPrefix + fixed; // not finite
    return kCurrencyPrefix + groupSigned(fixed.left(dot)) + fixed.mid(dot);
}

QString formatCedi(double amount) {
    return kCurrencyPrefix + groupSigned(toFixedHalfAway(amount, 0));
}

QString formatPercent(double fraction) {
    const double pct = std::round(fraction * 100 * 100) / 100;
    QString text;
    if (pct == std::trunc(pct)) {
        text = toFixedHalfAway(pct, 0);
    } else {
        // Only a value with a fraction is stripped, so "7.50" becomes "7.5" while 10 keeps its
        // zero.
        text = toFixedHalfAway(pct, 2);
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    }
    return text + QLatin1Char('%');
}

QString taxLabel(double rate) {
    return QStringLiteral("Tax (") + formatPercent(rate) + QLatin1Char(')');
}

} // namespace corvela
