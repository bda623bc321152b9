#pragma once

#include <QString>

namespace corvela {

// prefix + "-" + the first 8 characters of a fresh version-4 UUID, upper case.
QString newEntityId(const QString &prefix);

// "OP-" + 32 upper-case hex digits: 128 random bits. An idempotency key must not collide
// among the tens of thousands a server keeps for one shop, which 8 digits would.
QString newOperationId();

// The exact decimal value of `value` rounded to `decimals` places, exact ties away
// from zero (0.125 -> "0.13", while 2.675, stored just below the tie, -> "2.67").
QString toFixedHalfAway(double value, int decimals);

QString formatAmount(double amount);  // "GH₵ 1,234.50"
QString formatCedi(double amount);    // "GH₵ 1,235"
QString formatPercent(double fraction); // "7.5%"
QString taxLabel(double rate);        // "Tax (7.5%)"

// Inserts "," every three digits from the right.
QString groupThousands(const QString &digits);

inline const QString kCurrencyPrefix = QStringLiteral("GH\u20B5 ");

} // namespace corvela
