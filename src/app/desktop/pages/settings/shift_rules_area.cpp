/*
 * Shows the attendance rules as a form and saves them through the attendance settings repository.
 * The constructor fills the fields once from the loaded settings, or from defaults when there are
 * none. save() gathers the fields into a new settings object, validates it, stores it and then
 * asks the operation log to drain. While a save runs, saving_ and the disabled button keep a
 * second one from starting.
 */
#include "desktop/pages/settings/shift_rules_area.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/errors.h"
#include "core/network/api_error.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/auto_suggest_box.h"
#include "desktop/controls/field.h"
#include "desktop/controls/toast.h"
#include "desktop/controls/toggle_switch.h"
#include "desktop/pages/settings/area_parts.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/models/attendance_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

QTimeEdit *timePicker(const QString &objectName, QTime time, QWidget *parent) {
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(objectName);
    edit->setDisplayFormat(QStringLiteral("h:mm AP"));
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Stepping past the end of the range comes round to its start instead of stopping there.
    edit->setWrapping(true);
    edit->setTime(time);
    edit->setMinimumWidth(150);
    return edit;
}

} // namespace

ShiftRulesArea::ShiftRulesArea(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shiftRulesArea"));
    // Empty when no settings are loaded. The form then shows 8:00, 17:00 and Africa/Accra, but
    // save() refuses to store them. With settings present, a missing start or end falls back on
    // its own, so an unset start gives 8:00 beside the stored end.
    const std::optional<AttendanceSettings> current = AppData::attendanceSettings().settings();
    const QTime defaultStart(8, 0), defaultEnd(17, 0);
    const QTime start = current && current->shiftStart
                            ? AttendanceSettings::parseShiftTime(*current->shiftStart, defaultStart)
                            : defaultStart;
    const QTime end =
        current && current->shiftEnd ? AttendanceSettings::parseShiftTime(*current->shiftEnd, defaultEnd) : defaultEnd;
    zone_ = current ? current->timeZone : QStringLiteral("Africa/Accra");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    start_ = timePicker(QStringLiteral("shiftStart"), start, this);
    end_ = timePicker(QStringLiteral("shiftEnd"), end, this);
    auto *times = new QHBoxLayout;
    times->setSpacing(20);
    times->addWidget(new Field(QStringLiteral("Shift starts"), start_, {}, this));
    times->addWidget(new Field(QStringLiteral("Shift ends"), end_, {}, this));
    times->addStretch(1);
    layout->addLayout(times);

    zoneBox_ = new AutoSuggestBox(this);
    zoneBox_->setObjectName(QStringLiteral("timeZone"));
    zoneBox_->setSuggestions(AttendanceSettings::zones());
    zoneBox_->setText(zone_);
    zoneBox_->setMaximumWidth(360);
    auto *zoneField = new Field(QStringLiteral("Time zone"), zoneBox_, QStringLiteral("Current: ") + zone_, this);
    // The lookup depends on the field's help label having the object name "help"; the handler
    // below writes through this pointer.
    zoneHelp_ = zoneField->findChild<QLabel *>(QStringLiteral("help"));
    // zone_ follows chosen suggestions only. Text that is typed but not picked leaves it alone, so
    // the "Current:" line, not the box, shows which zone will be saved.
    connect(zoneBox_, &AutoSuggestBox::suggestionChosen, this, [this](const QString &zone) {
        zone_ = zone;
        zoneHelp_->setText(QStringLiteral("Current: ") + zone_);
    });
    layout->addWidget(zoneField);

    reason_ = new ToggleSwitch(QStringLiteral("Ask for a reason when someone clocks out early"), this);
    reason_->setObjectName(QStringLiteral("earlyReason"));
    reason_->setChecked(current && current->requireEarlyReason);
    layout->addWidget(reason_);

    save_ = addActionButton(layout, QStringLiteral("Save shift rules"), QStringLiteral("saveShiftRules"), this);
    connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(save(), QStringLiteral("save shift rules")); });
}

// The flag and the button change together, so each way out of save() after setSaving(true) must
// call this with false while the widget still exists.
void ShiftRulesArea::setSaving(bool saving) {
    saving_ = saving;
    save_->setEnabled(!saving);
}

QCoro::Task<void> ShiftRulesArea::save() {
    // save() is public, so the disabled button alone would not stop a second call from elsewhere.
    if (saving_) co_return;
    // Without loaded settings the fields hold defaults the user never chose, and saving would put
    // those in place of the shop's real rules.
    if (!AppData::attendanceSettings().settings()) {
        showToast(this, QStringLiteral("Connect once to load the current settings before changing them."),
                  ToastSeverity::Warning);
        co_return;
    }
    AttendanceSettings next;
    next.shiftStart = AttendanceSettings::formatShiftTime(start_->time());
    next.shiftEnd = AttendanceSettings::formatShiftTime(end_->time());
    next.timeZone = zone_;
    next.requireEarlyReason = reason_->isChecked();
    next.revision = 0;
    try {
        next.validate();
    } catch (const ArgumentError &e) {
        // ArgumentError brings its own wording for the user; other exceptions from validate() get
        // the time zone message below.
        showToast(this, e.message(), ToastSeverity::Error);
        co_return;
    } catch (...) {
        showToast(this, QStringLiteral("Choose a valid time zone."), ToastSeverity::Error);
        co_return;
    }

    // The widget can be destroyed while the save is suspended. After the co_await, self must be
    // checked before any member is used.
    QPointer<ShiftRulesArea> self(this);
    setSaving(true);
    std::exception_ptr failure;
    try {
        auto saving = AppData::attendanceSettings().save(next);
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!self) co_return;
        setSaving(false);
        showToast(self, errorText(failure), ToastSeverity::Error);
        co_return;
    }
    // The save has succeeded by now, so the drain is requested before the check on self and
    // happens even if the settings page has closed.
    OpLogSync::requestDrain();
    if (!self) co_return;
    showToast(self, QStringLiteral("Shift rules saved. They apply from the next clock-in."));
    setSaving(false);
}

} // namespace corvela::desk
