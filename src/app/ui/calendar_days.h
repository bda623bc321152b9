#pragma once

#include <QColor>

class QCalendarWidget;

namespace corvela {

// A calendar refuses the days outside its range but paints them like the others: they
// must look as unavailable as they are. Greys them in every page the calendar shows,
// the days of the months before and after included; call again after the range changes.
void greyDaysOutOfRange(QCalendarWidget *calendar, QColor grey);

} // namespace corvela
