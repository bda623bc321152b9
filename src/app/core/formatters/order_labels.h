#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace corvela {

// The date text a new order stores: "Mar 2025, 14:05pm". The hour stays on the 24-hour
// clock and the day is left out; the part before the comma is the month token that the
// analytics group by. `time` is taken as the computer's local time.
QString orderDateLabel(const QDateTime &time);

// The pickup date text of an order: "5 Mar", no year.
QString pickupLabel(const QDate &date);

} // namespace corvela
