/*
 * Lets the user choose one time zone from a searchable list on a bottom sheet and hands the choice
 * to the awaiting caller. pick() puts the widget into a new sheet and waits while the sheet runs.
 * Typing refills the list through filter(), and a tap on a row or on Cancel calls answer() on the
 * sheet, whose value pick() turns into a zone or nothing.
 */
#include "features/settings/views/zone_picker_sheet.h"

#include "features/home/views/custom_search_field.h"
#include "features/staff/models/attendance_settings.h"
#include "phone_widgets/bottom_sheet.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace corvela {

// The sheet must not be null, because the parent widget is taken from it before the body runs.
ZonePickerSheet::ZonePickerSheet(BottomSheet *sheet, const QString &current)
    : QWidget(sheet->sheet()), sheet_(sheet), current_(current) {
    setObjectName(QStringLiteral("zonePicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 4);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Business time zone"), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setFont(phoneFont(20, 800));
    column->addWidget(title);
    auto *field = new CustomSearchField(QStringLiteral("Search time zones"), [this](const QString &text) { filter(text); },
                                        this);
    search_ = field->edit();
    search_->setObjectName(QStringLiteral("zoneSearch"));
    column->addWidget(field);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("zoneList"));
    list_->setFont(phoneFont(15, 500));
    list_->setMinimumHeight(320);
    // The chosen zone as the drop-down lists mark theirs: a rounded tint, no focus box.
    const LaundryColors colors = MainAppColors::of(sheet);
    list_->setStyleSheet(QStringLiteral("QListWidget { border: none; background: transparent; outline: none; }"
                                        " QListWidget::item { min-height: 40px; padding: 0 8px; border-radius: 8px; color: %1; }"
                                        " QListWidget::item:selected { background: %2; color: %1; }")
                             .arg(colors.kTextColor().name(), withAlpha(colors.kPrimaryColor(), 0.12).name(QColor::HexArgb)));
    // A click or tap arrives as itemClicked and the activation key as itemActivated, so both
    // answer with the row's text.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { sheet_->answer(item->text()); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { sheet_->answer(item->text()); });
    column->addWidget(list_, 1);
    cancel_ = new PhoneButton(QStringLiteral("Cancel"), PhoneButton::Kind::Text, this);
    cancel_->setObjectName(QStringLiteral("zoneCancel"));
    // An invalid QVariant stands for no choice, which pick() tests for.
    connect(cancel_, &QPushButton::clicked, this, [this] { sheet_->answer(QVariant()); });
    column->addWidget(cancel_, 0, Qt::AlignRight);
    // The first fill has to come after list_ is created, since filter() clears it straight away.
    filter(QString());
}

// Rebuilds the rows from nothing, so the mark on the current zone is set again whenever its row
// returns. While the search leaves that zone out, this method selects no row.
void ZonePickerSheet::filter(const QString &text) {
    list_->clear();
    for (const QString &zone : AttendanceSettings::searchZones(text)) {
        auto *item = new QListWidgetItem(zone, list_);
        if (zone == current_) {
            item->setSelected(true);
            list_->setCurrentItem(item);
        }
    }
}

QStringList ZonePickerSheet::shownZones() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->text();
    return out;
}

QCoro::Task<std::optional<QString>> ZonePickerSheet::pick(QWidget *place, QString current) {
    auto *sheet = new BottomSheet(place, 0.9);
    sheet->setObjectName(QStringLiteral("zonePickerSheet"));
    sheet->contentLayout()->addWidget(new ZonePickerSheet(sheet, current));
    auto running = sheet->run();
    const QVariant answer = co_await running;
    // An answer without text counts as no choice too, so a caller that gets a value has a zone
    // name that is not empty.
    if (!answer.isValid() || answer.toString().isEmpty()) co_return std::nullopt;
    co_return answer.toString();
}

} // namespace corvela
