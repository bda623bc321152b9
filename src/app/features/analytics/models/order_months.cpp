/*
 * Turns order date texts and calendar dates into month tokens, and those into integers that grow
 * by one from month to month. monthToken() cuts the text and orderMonthIndex() builds on it, while
 * monthKey() takes a token that is already cut; both share the month table and the strict year
 * reader. The two numberings differ by one: "Mar 2025" has key 2025 * 12 + 3 = 24303 but index
 * 24302, so a key must not be compared with an index.
 */
#include "features/analytics/models/order_months.h"

#include <QStringList>

#include <array>

namespace corvela::analytics {

namespace {

constexpr std::array<const char *, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 1-12 for an exact month name, else 0.
int monthNumber(const QString &name, Qt::CaseSensitivity cs) {
    for (std::size_t i = 0; i < kMonthNames.size(); ++i)
        if (name.compare(QLatin1String(kMonthNames[i]), cs) == 0) return int(i) + 1;
    return 0;
}

// An optional sign and decimal digits, nothing else.
std::optional<std::int64_t> readInteger(const QString &text) {
    qsizetype start = (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) ? 1 : 0;
    // A lone sign has no digits after it and is refused here, as is an empty text.
    if (start >= text.size()) return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const std::int64_t value = text.toLongLong(&ok);
    // Beyond any calendar: refusing also keeps the month arithmetic from overflowing.
    if (!ok || value > 1'000'000'000 || value < -1'000'000'000) return std::nullopt;
    return value;
}

} // namespace

QString monthToken(const QString &date) {
    const qsizetype comma = date.indexOf(QLatin1Char(','));
    return (comma < 0 ? date : date.left(comma)).trimmed();
}

QString monthTokenOf(const QDate &date) {
    return QLatin1String(kMonthNames.at(std::size_t(date.month() - 1))) + QLatin1Char(' ')
           + QString::number(date.year());
}

std::int64_t monthKey(const QString &token) {
    const QStringList parts = token.split(QLatin1Char(' '));
    // Two spaces in a row give an empty second part, so such a "Mar" token takes year 0 and gets
    // key 3.
    if (parts.size() < 2) return 0;
    const int month = monthNumber(parts[0], Qt::CaseSensitive);
    if (month == 0) return 0;
    return readInteger(parts[1]).value_or(0) * 12 + month;
}

std::optional<std::int64_t> orderMonthIndex(const QString &date) {
    const QStringList parts = monthToken(date).toLower().split(QLatin1Char(' '));
    if (parts.size() < 2) return std::nullopt;
    const int month = monthNumber(parts[0], Qt::CaseInsensitive);
    const std::optional<std::int64_t> year = readInteger(parts[1]);
    if (month == 0 || !year) return std::nullopt;
    return *year * 12 + (month - 1);
}

} // namespace corvela::analytics
