#include "desktop/controls/date_picker.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "ui/calendar_days.h"
#include "ui/popup_windows.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace corvela::desk {

DatePicker::DatePicker(const QDate &date, QWidget *parent) : QDateEdit(date, parent) {
    setLocale(QLocale(QLocale::English));
    setDisplayFormat(QStringLiteral("d MMM yyyy"));
    setButtonSymbols(QAbstractSpinBox::NoButtons);

    // A flyout of our own: the box's built-in one opens only from its drop-down arrow,
    // which this box doesn't draw. As the box's child it takes the theme's style sheet.
    flyout_ = new QFrame(this, Qt::Popup);
    flyout_->setObjectName(QStringLiteral("date-picker-flyout"));
    // A rounded panel: the window is clear and cut to its corners; a card inside it
    // paints the panel, since a translucent window paints no style sheet background.
    flyout_->setAttribute(Qt::WA_TranslucentBackground);
    keepRoundedMask(flyout_, 8);
    auto *card = new QFrame(flyout_);
    card->setObjectName(QStringLiteral("date-picker-card"));
    card->setStyleSheet(QStringLiteral("QFrame#date-picker-card { background-color: #FFFFFF;"
                                       " border: 1px solid %1; border-radius: 8px; }")
                            .arg(kLine.name()));
    auto *window = new QVBoxLayout(flyout_);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(card);
    calendar_ = new QCalendarWidget(card);
    calendar_->setLocale(locale());
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setFont(desktopTextStyles().body.font());
    // Weekends are days like the others here, not the stock red ones.
    QTextCharFormat weekend;
    weekend.setForeground(kTextPrimary);
    calendar_->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar_->setWeekdayTextFormat(Qt::Sunday, weekend);
    // The month arrows in the glyphs of the other controls.
    const std::pair<const char *, char16_t> arrows[] = {{"qt_calendar_prevmonth", glyphs::kChevronLeft},
                                                        {"qt_calendar_nextmonth", glyphs::kChevronRight}};
    for (const auto &[name, glyph] : arrows)
        if (auto *arrow = calendar_->findChild<QToolButton *>(QLatin1String(name)))
            arrow->setIcon(glyphIcon(glyph, kTextPrimary, 20));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate picked) {
        setDate(picked);
        flyout_->hide();
        setFocus(Qt::PopupFocusReason);
    });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate picked) {
        setDate(picked);
        flyout_->hide();
        setFocus(Qt::PopupFocusReason);
    });

    QAction *open = lineEdit()->addAction(glyphIcon(glyphs::kCalendar, kTextSecondary, 18), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("date-picker-open"));
    open->setToolTip(QStringLiteral("Choose a date (F4)"));
    connect(open, &QAction::triggered, this, &DatePicker::openCalendar);
}

void DatePicker::openCalendar() {
    if (isReadOnly() || !isEnabled()) return;
    calendar_->setDateRange(minimumDate(), maximumDate());
    calendar_->setSelectedDate(date());
    calendar_->setCurrentPage(date().year(), date().month());
    greyDaysOutOfRange(calendar_, kTextTertiary);
    flyout_->adjustSize();
    // Under the box, or above it when the window has no room below.
    const QRect anchor(mapToGlobal(QPoint(0, -2)), size() + QSize(0, 4));
    flyout_->setGeometry(placeInsideWindow(QRect(anchor.bottomLeft() + QPoint(0, 1), flyout_->size()), anchor, window()));
    flyout_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DatePicker::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F4 && !(event->modifiers() & ~Qt::KeypadModifier)) {
        openCalendar();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// A year away may lie outside the range, where the box alone would not move at all:
// the year steps to the nearest date it allows instead.
void DatePicker::stepBy(int steps) {
    if (currentSection() != YearSection) {
        QDateEdit::stepBy(steps);
        return;
    }
    const QDate stepped = date().addYears(steps);
    setDate(qBound(minimumDate(), stepped, maximumDate()));
    setSelectedSection(YearSection);
}

QAbstractSpinBox::StepEnabled DatePicker::stepEnabled() const {
    if (currentSection() != YearSection || isReadOnly()) return QDateEdit::stepEnabled();
    StepEnabled enabled = StepNone;
    if (date() < maximumDate()) enabled |= StepUpEnabled;
    if (date() > minimumDate()) enabled |= StepDownEnabled;
    return enabled;
}

} // namespace corvela::desk
