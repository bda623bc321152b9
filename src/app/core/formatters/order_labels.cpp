/*
 * Builds the date texts of orders from a shared table of English month names, so both labels spell
 * a month alike.
 */
#include "core/formatters/order_labels.h"

#include <array>

namespace corvela {

namespace {

// English whatever the system's language: the analytics read these tokens back.
QString monthName(int month) {
    static const std::array<const char *, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months run from 1 to 12; an invalid date has month 0, for which at() throws.
    return QString::fromLatin1(names.at(static_cast<std::size_t>(month - 1)));
}

} // namespace

QString orderDateLabel(const QDateTime &time) {
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    // Only the minutes are padded: five past nine in the morning ends in "9:05am".
    return QStringLiteral("%1 %2, %3:%4%5")
        .arg(monthName(date.month()))
        .arg(date.year())
        .arg(clock.hour())
        .arg(clock.minute(), 2, 10, QLatin1Char('0'))
        .arg(clock.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString pickupLabel(const QDate &date) {
    return QStringLiteral("%1 %2").arg(date.day()).arg(monthName(date.month()));
}

} // namespace corvela
