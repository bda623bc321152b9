#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace corvela {

// One pickup-date choice of the new-order review.
struct DateChip {
    QString label;
    QString day;   // day of the month, no leading zero
    QString month; // "Jan" .. "Dec"
    bool isCustom = false;

    bool operator==(const DateChip &) const = default;
};

// Today ("Today"), the next two days (labelled with their weekday) and the custom chip.
QList<DateChip> pickupDateChips(const QDate &today);

} // namespace corvela
