#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvela::analytics {

// Orders are dated "Mar 2025, 14:05pm"; the part before the first comma is the month
// token that the figures group and filter by.

// The date text before its first comma, trimmed: "Mar 2025".
QString monthToken(const QString &date);
// The token of a calendar month: "Mar 2025".
QString monthTokenOf(const QDate &date);
// year * 12 + month (1-12) of a token, for ordering. The month name must match exactly
// ("Mar"); 0 when it does not. An unreadable year counts as 0, leaving a small key.
std::int64_t monthKey(const QString &token);

// year * 12 + month - 1 of an order date, reading the month name in any letter case;
// none when the month or the year cannot be read.
std::optional<std::int64_t> orderMonthIndex(const QString &date);
inline std::int64_t monthIndexOf(const QDate &date) {
    return std::int64_t(date.year()) * 12 + (date.month() - 1);
}

} // namespace corvela::analytics
