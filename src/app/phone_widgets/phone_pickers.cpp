/*
 * Builds the bottom sheets that ask for a date or a time and turns what they answer into an
 * optional. Each sheet builder fills a BottomSheet with its controls and a row of Cancel and OK;
 * the choice travels back as a single QVariant, invalid when there is none. The pick functions
 * build a sheet, run it, wait for that QVariant and unpack it. A caller that answers the sheet
 * itself uses the builders alone.
 */
#include "phone_widgets/phone_pickers.h"

#include "phone_widgets/bottom_sheet.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_style.h"
#include "ui/calendar_days.h"
#include "ui/main_app_colors.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvela {

namespace {

// Cancel answers with an invalid QVariant, which the pick functions read as no choice. value is
// called at the click on OK, not while the row is built, so it must read the controls live. The
// sheet is the context of both connections, so they end with it.
QHBoxLayout *answerButtons(BottomSheet *sheet, std::function<QVariant()> value) {
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new PhoneButton(QStringLiteral("Cancel"), PhoneButton::Kind::Text, sheet->sheet());
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    auto *ok = new PhoneButton(QStringLiteral("OK"), PhoneButton::Kind::Text, sheet->sheet());
    ok->setObjectName(QStringLiteral("pickerOk"));
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->answer(QVariant()); });
    QObject::connect(ok, &QPushButton::clicked, sheet, [sheet, value] { sheet->answer(value()); });
    row->addWidget(cancel);
    row->addWidget(ok);
    return row;
}

QLabel *sheetTitle(BottomSheet *sheet, const QString &text) {
    auto *title = new QLabel(text, sheet->sheet());
    title->setFont(phoneFont(18, 800));
    return title;
}

} // namespace

BottomSheet *PhonePickers::dateSheet(QWidget *place, QDate initial, QDate first, QDate last) {
    auto *sheet = new BottomSheet(place);
    sheet->setObjectName(QStringLiteral("datePickerSheet"));
    auto *calendar = new QCalendarWidget(sheet->sheet());
    calendar->setObjectName(QStringLiteral("pickerCalendar"));
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // The calendar keeps its selection inside the range: with 10 to 20 May allowed, an initial 25
    // May opens on 20 May, and OK returns that day.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    const LaundryColors colors = MainAppColors::of(sheet);
    const QColor primary = colors.kPrimaryColor();
    calendar->setStyleSheet(
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: transparent; }"
                       " QCalendarWidget QToolButton { color: %1; background: transparent; border: none;"
                       " font-size: 15px; font-weight: 700; padding: 6px; }"
                       " QCalendarWidget QToolButton::menu-indicator { image: none; }"
                       " QCalendarWidget QAbstractItemView { background: white; color: %1;"
                       " selection-background-color: %2; selection-color: %3; outline: none; border-radius: 12px; }"
                       " QCalendarWidget QAbstractItemView:disabled { color: #B8B3AA; }")
            .arg(colors.kTextColor().name(), primary.name(), ShopAppearance::foreground(primary).name()));
    // The month arrows in the icon font, like every other phone control.
    const std::pair<const char *, char16_t> arrows[] = {{"qt_calendar_prevmonth", 0xE5CB}, {"qt_calendar_nextmonth", 0xE5CC}};
    // The buttons are found by the object names Qt gives them inside its calendar. One that isn't
    // found is skipped and keeps Qt's own arrow.
    for (const auto &[name, code] : arrows)
        if (auto *arrow = calendar->findChild<QToolButton *>(QString::fromLatin1(name))) {
            // A tool button shows only its icon by default, so the icon has to go before the glyph
            // text can appear.
            arrow->setIcon(QIcon());
            arrow->setText(glyph(code));
            arrow->setFont(phoneIconFont(24));
            // The calendar's style sheet sets 15px bold on its tool buttons and would win over
            // setFont, so the button needs a sheet of its own.
            arrow->setStyleSheet(QStringLiteral("font-family: \"Material Icons\"; font-size: 24px; font-weight: 400;"));
        }
    // Qt paints Saturday and Sunday red unless they have a format of their own.
    QTextCharFormat weekend;
    weekend.setForeground(colors.kTextColor());
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    greyDaysOutOfRange(calendar, QColor(0xB8, 0xB3, 0xAA));
    // Day cells a finger can hit: the names row and six weeks, 44 high each.
    // The calendar's own size hint knows nothing of it, so the whole calendar asks for it.
    if (auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))) {
        // The grid gets 7 * 44 = 308; the month bar adds its size hint, or 44 if it isn't found. A
        // bar of 40 makes 348 for the whole calendar.
        days->setMinimumHeight(7 * 44);
        const QWidget *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        calendar->setMinimumHeight(days->minimumHeight() + (bar ? bar->sizeHint().height() : 44));
    }
    sheet->contentLayout()->addWidget(sheetTitle(sheet, QStringLiteral("Choose a date")));
    sheet->contentLayout()->addWidget(calendar);
    sheet->contentLayout()->addLayout(answerButtons(sheet, [calendar] { return QVariant(calendar->selectedDate()); }));
    return sheet;
}

BottomSheet *PhonePickers::timeSheet(QWidget *place, QTime initial) {
    auto *sheet = new BottomSheet(place);
    sheet->setObjectName(QStringLiteral("timePickerSheet"));
    auto *hours = new PhoneDropDown({}, sheet->sheet());
    hours->setObjectName(QStringLiteral("pickerHour"));
    auto *minutes = new PhoneDropDown({}, sheet->sheet());
    minutes->setObjectName(QStringLiteral("pickerMinute"));
    // Every hour and minute is listed from 0 up, so an item's index equals its value (7 is item 7,
    // shown as "07"). The setCurrentIndex calls below rely on this; a list in steps of five
    // minutes would need a lookup.
    for (int h = 0; h < 24; ++h) hours->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), h);
    for (int m = 0; m < 60; ++m) minutes->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), m);
    // An invalid initial time opens the sheet on 09:00.
    const QTime start = initial.isValid() ? initial : QTime(9, 0);
    hours->setCurrentIndex(start.hour());
    minutes->setCurrentIndex(start.minute());
    auto *row = new QHBoxLayout;
    auto *colon = new QLabel(QStringLiteral(":"), sheet->sheet());
    colon->setFont(phoneFont(22, 800));
    row->addWidget(hours, 1);
    row->addWidget(colon);
    row->addWidget(minutes, 1);
    sheet->contentLayout()->addWidget(sheetTitle(sheet, QStringLiteral("Choose a time")));
    sheet->contentLayout()->addLayout(row);
    // The answer is built from hour and minute alone, so an initial 14:35:20 comes back as
    // 14:35:00 even if nothing was touched.
    sheet->contentLayout()->addLayout(answerButtons(sheet, [hours, minutes] {
        return QVariant(QTime(hours->currentData().toInt(), minutes->currentData().toInt()));
    }));
    return sheet;
}

// QCoro tasks start at once, so the sheet is already built when the caller gets the task.
// isValid() asks whether the QVariant holds a value, not whether the date in it is valid; only the
// former tells a cancelled sheet from an answered one.
QCoro::Task<std::optional<QDate>> PhonePickers::pickDate(QWidget *place, QDate initial, QDate first, QDate last) {
    auto running = dateSheet(place, initial, first, last)->run();
    const QVariant answer = co_await running;
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toDate();
}

// Same path as pickDate, with the time sheet's answer.
QCoro::Task<std::optional<QTime>> PhonePickers::pickTime(QWidget *place, QTime initial) {
    auto running = timeSheet(place, initial)->run();
    const QVariant answer = co_await running;
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toTime();
}

} // namespace corvela
