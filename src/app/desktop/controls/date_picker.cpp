#include "desktop/controls/date_picker.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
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
    // The calendar glyph at the end opens the flyout, as F4 does.
    QAction *open = lineEdit()->addAction(glyphIcon(glyphs::kCalendar, kTextSecondary, 18), QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Choose a date"));
    connect(open, &QAction::triggered, this, [this] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(this, &press);
    });
}

} // namespace corvela::desk
