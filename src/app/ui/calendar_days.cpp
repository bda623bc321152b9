/*
 * Greys the days outside a calendar's range by giving them a date format, now and again at each
 * page change.
 */
#include "ui/calendar_days.h"

#include <QCalendarWidget>
#include <QTextCharFormat>

namespace corvela {

namespace {

void greyShownPage(QCalendarWidget *calendar, const QColor &grey) {
    // A null date clears every date format, so days that a changed range now allows lose their
    // grey.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat unavailable;
    unavailable.setForeground(grey);
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    // These 52 days cover the six-week grid wherever the month starts in it.
    for (QDate day = first.addDays(-7); day <= first.addDays(44); day = day.addDays(1))
        if (day < calendar->minimumDate() || day > calendar->maximumDate()) calendar->setDateTextFormat(day, unavailable);
}

} // namespace

void greyDaysOutOfRange(QCalendarWidget *calendar, QColor grey) {
    static const char *kHooked = "corvelaGreysOutOfRange";
    greyShownPage(calendar, grey);
    // The mark on the calendar keeps repeated calls from connecting a second handler.
    if (calendar->property(kHooked).toBool()) return;
    calendar->setProperty(kHooked, true);
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                     [calendar, grey] { greyShownPage(calendar, grey); });
}

} // namespace corvela
