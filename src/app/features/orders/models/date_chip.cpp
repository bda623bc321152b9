/*
 * Builds the pickup-date choices of a new order: three consecutive days from the given one, then a
 * custom entry with empty texts that is marked by its flag.
 */
#include "features/orders/models/date_chip.h"

#include <array>

namespace corvela {

namespace {

// English names regardless of the system locale.
QString shortMonth(int month) {
    static const std::array<const char *, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 1. An invalid date has month 0, which at() answers with std::out_of_range,
    // so callers must pass a valid day.
    return QString::fromLatin1(names.at(std::size_t(month - 1)));
}

QString shortWeekday(int dayOfWeek) {
    static const std::array<const char *, 7> names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return QString::fromLatin1(names.at(std::size_t(dayOfWeek - 1)));
}

DateChip chipFor(const QDate &date, const QString &label) {
    return {label, QString::number(date.day()), shortMonth(date.month()), false};
}

} // namespace

QList<DateChip> pickupDateChips(const QDate &today) {
    // addDays carries over month ends: from 31 January the second chip reads "1" and "Feb".
    const QDate tomorrow = today.addDays(1);
    const QDate dayAfter = today.addDays(2);
    return {chipFor(today, QStringLiteral("Today")),
            chipFor(tomorrow, shortWeekday(tomorrow.dayOfWeek())),
            chipFor(dayAfter, shortWeekday(dayAfter.dayOfWeek())),
            DateChip{QString(), QString(), QString(), true}};
}

} // namespace corvela
