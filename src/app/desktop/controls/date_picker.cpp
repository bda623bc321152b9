#include "desktop/controls/date_picker.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_theme.h"

#include <QCalendarWidget>
#include <QLocale>

namespace corvela::desk {

DatePicker::DatePicker(const QDate &date, QWidget *parent) : QDateEdit(date, parent) {
    setLocale(QLocale(QLocale::English));
    setDisplayFormat(QStringLiteral("d MMM yyyy"));
    setCalendarPopup(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto *calendar = new QCalendarWidget(this);
    calendar->setLocale(locale());
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setFont(desktopTextStyles().body.font());
    setCalendarWidget(calendar);
}

} // namespace corvela::desk
