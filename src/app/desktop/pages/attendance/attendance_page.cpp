/*
 * Builds the attendance section and clocks one person in or out. The constructor lays out the
 * widgets once, and rebuild() then derives what they show from the staff data, the shop's
 * settings, selected_ and busy_. The data and refresh signals, a new choice in the owner's list
 * and setBusy() all lead to rebuild(), so no other code has to patch single labels. A click on the
 * button starts toggle(), a coroutine that may ask for a reason, saves the record, requests a sync
 * and reports by toast. Because it suspends, it checks that the page still exists before touching
 * it again.
 */
#include "desktop/pages/attendance/attendance_page.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/perms.h"
#include "core/errors.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/busy_button.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/field.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/panel.h"
#include "desktop/controls/toast.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/attendance/early_leave_dialog.h"
#include "desktop/pages/attendance/people_combo.h"
#include "desktop/pages/attendance/shift_clock.h"
#include "desktop/pages/attendance/shift_history.h"
#include "desktop/shell/shell_controller.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/models/shift_rules.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

const std::optional<AttendanceSettings> &currentSettings() { return AppData::attendanceSettings().settings(); }

// Searches the loaded members by id; an id that is not among them gives the general wording, so a
// toast always has a subject.
QString memberName(const QString &id) {
    for (const StaffMember &m : AppData::staff().members())
        if (m.id == id) return m.name;
    return QStringLiteral("Staff member");
}

} // namespace

// Searches the attendance data anew on each call and keeps no copy, so rebuild() and toggle()
// decide "in" or "out" by the same rule.
std::optional<AttendanceLog> AttendancePage::activeFor(const std::optional<QString> &staffId) {
    return openShiftOf(AppData::staff().attendance(), staffId);
}

AttendancePage::AttendancePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("attendancePage"));
    const bool owner = AppData::isOwner();
    // A staff user gets no chooser, so this id stays selected as long as the page lives; for the
    // owner selected_ starts empty.
    if (!owner) selected_ = AppData::staffMemberId();

    QList<QAction *> commands;
    auto *refresh = new QAction(glyphIcon(glyphs::kRefresh, kTextPrimary, 16, 4), QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("attendanceRefresh"));
    refresh->setToolTip(QStringLiteral("F5"));
    refresh->setShortcut(Qt::Key_F5);
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context covers this widget and its children, so the action must belong to the
    // page itself for F5 to work while focus is inside it.
    addAction(refresh);
    connect(refresh, &QAction::triggered, this,
            [] { fireAndForget(DesktopRefresh::instance().refreshAll(), QStringLiteral("Refreshing attendance")); });
    commands << refresh;
    if (owner) {
        auto *settings =
            new QAction(glyphIcon(glyphs::kSettings, kTextPrimary, 16, 4), QStringLiteral("Shift settings"), this);
        settings->setObjectName(QStringLiteral("attendanceShiftSettings"));
        connect(settings, &QAction::triggered, this, [this] {
            // Outside a shell maybeOf() gives null and the click does nothing.
            if (auto *shell = ShellScope::maybeOf(this)) shell->go(DesktopSection::settings);
        });
        commands << settings;
    }

    // The clock panel.
    auto *clockBox = new QWidget;
    auto *col = new QVBoxLayout(clockBox);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    if (owner) {
        chooser_ = new QComboBox;
        chooser_->setObjectName(QStringLiteral("attendanceChooser"));
        // activated fires only when the user picks an entry, not when code changes the index, so
        // the list update inside rebuild() cannot call back into this handler.
        connect(chooser_, &QComboBox::activated, this, [this](int index) {
            selected_ = chooser_->itemData(index).toString();
            rebuild();
        });
        col->addWidget(new Field(QStringLiteral("Staff member"), chooser_));
    }
    clock_ = new ShiftClock(shiftDurationText);
    col->addSpacing(8);
    col->addWidget(clock_, 0, Qt::AlignHCenter);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("attendanceStatus"));
    status_->setProperty("role", QStringLiteral("secondary"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    col->addWidget(status_);
    button_ = new BusyButton(QStringLiteral("Clock in"));
    button_->setObjectName(QStringLiteral("clock-toggle"));
    button_->setProperty("role", QStringLiteral("filled"));
    button_->setFont(desktopFont(16, 600));
    button_->setMinimumHeight(44);
    connect(button_, &QPushButton::clicked, this,
            [this] { fireAndForget(toggle(), QStringLiteral("Clocking in or out")); });
    col->addWidget(button_);
    noSettings_ = new InfoBar(InfoBarSeverity::Warning, QStringLiteral("Shift settings not loaded"),
                              QStringLiteral("Connect to the internet once so this computer knows the shop's shift hours."));
    noSettings_->setObjectName(QStringLiteral("attendanceNoSettings"));
    noSettings_->setClosable(false);
    col->addWidget(noSettings_);
    auto *panel = new Panel(owner ? QStringLiteral("Clock a staff member in or out") : QStringLiteral("Your shift"),
                            clockBox);
    panel->setObjectName(QStringLiteral("attendanceClockPanel"));
    panel->setFixedWidth(340);

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(panel, 0, Qt::AlignTop);
    // Without this permission history_ stays null, which rebuild() checks, and a stretch takes the
    // space so the clock panel keeps to the left.
    if (Perms::seesAttendanceHistory()) {
        history_ = new ShiftHistory(owner);
        row->addWidget(history_, 1);
    } else {
        row->addStretch(1);
    }

    page_ = new DesktopPage(QStringLiteral("Attendance"), subtitle(), commands, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    // Connected last, since rebuild() uses the page, clock, status, button and info bar without
    // null checks. The direct call afterwards fills them for the first time.
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, [this] { rebuild(); });
    connect(&DesktopRefresh::instance(), &DesktopRefresh::changed, this, [this] { rebuild(); });
    rebuild();
}

QString AttendancePage::subtitle() const {
    // The rows the history marks "On shift", deactivated members' included.
    const QString count =
        QString::number(openShiftCount(AppData::staff().attendance())) + QStringLiteral(" on shift now");
    const auto &s = currentSettings();
    // The hours appear only when both ends are set. With start "08:00", end "17:00", zone
    // "Africa/Accra" and three open shifts the result is "Shift 08:00–17:00 (Africa/Accra) · 3 on
    // shift now"; otherwise just "3 on shift now".
    if (s && s->shiftStart && s->shiftEnd)
        return QStringLiteral("Shift ") + *s->shiftStart + QStringLiteral("\u2013") + *s->shiftEnd + QStringLiteral(" (") +
               s->timeZone + QStringLiteral(") \u00B7 ") + count;
    return count;
}

// Refills the owner's list and finds the selected id again by value, because its position can
// change when members come or go. It may clear selected_, so callers must read the selection
// afterwards.
void AttendancePage::rebuildChooser() {
    if (!chooser_) return;
    QList<std::pair<QString, QString>> items;
    for (const StaffMember &m : clockableMembers(AppData::staff().members(), AppData::staff().attendance()))
        items.push_back({m.id, m.name});
    chooser_->setPlaceholderText(items.isEmpty() ? QStringLiteral("Add staff first") : QStringLiteral("Choose a person"));
    int at = -1;
    // Without a selection the loop body never runs and at stays -1, the index for no choice.
    for (int i = 0; selected_ && i < items.size(); ++i)
        if (items[i].first == *selected_) at = i;
    // A deactivated member leaves the list once clocked out: nobody is chosen then.
    if (at < 0) selected_.reset();
    syncPeopleCombo(chooser_, items, at);
}

// Brings every widget in line with the current data; it can run at any time and as often as
// needed. The chooser comes before the shift lookup because it may drop the selection.
void AttendancePage::rebuild() {
    page_->setSubtitle(subtitle());
    rebuildChooser();
    const auto open = activeFor(selected_);
    clock_->setStart(open ? open->clockInAt : std::nullopt);
    if (!selected_) {
        status_->setText(QStringLiteral("Nobody selected"));
    } else if (!open) {
        status_->setText(QStringLiteral("Not clocked in"));
    } else {
        QString text = QStringLiteral("Clocked in at ") + open->checkIn;
        if (open->expectedEndAt) {
            // Only the zone matters for formatting, so a blank settings object carries the one
            // stored with the shift; the shop's present zone may differ or not be loaded.
            AttendanceSettings zone;
            zone.timeZone = open->timeZone;
            try {
                // An unknown zone throws before anything is appended, so the status simply stays
                // at "Clocked in at ..." without an end time.
                text += QStringLiteral(" \u00B7 ends ") + zone.formatTime(*open->expectedEndAt);
            } catch (const TimeZoneNotFoundError &) {
            }
        }
        status_->setText(text);
    }
    button_->setText(open ? QStringLiteral("Clock out") : QStringLiteral("Clock in"));
    // A style sheet does not re-evaluate property selectors when a dynamic property changes, hence
    // the unpolish and polish. The comparison limits that work to real changes; an unset property
    // reads as false.
    if (button_->property("destructive").toBool() != open.has_value()) {
        button_->setProperty("destructive", open.has_value());
        button_->style()->unpolish(button_);
        button_->style()->polish(button_);
    }
    // Clocking out needs only the open record, so it stays possible without settings, while
    // clocking in needs them. With a person selected, no open shift and no settings the button is
    // disabled.
    button_->setEnabled(!busy_ && selected_ && (open || currentSettings()));
    noSettings_->setVisible(!currentSettings());
    if (history_) history_->refresh();
}

// busy_ must be set before rebuild(), which reads it to enable or disable the button.
void AttendancePage::setBusy(bool busy) {
    busy_ = busy;
    button_->setBusy(busy);
    rebuild();
}

QCoro::Task<void> AttendancePage::toggle() {
    if (busy_ || !selected_) co_return;
    QPointer<AttendancePage> self(this);
    const QString staffId = *selected_;
    // Read once, so the early-leave check and the saved record use the same instant, however long
    // the dialog stays open.
    const QDateTime now = Clock::now().toUTC();
    const auto open = activeFor(staffId);
    std::optional<QString> reason;
    if (open && needsEarlyLeaveReason(*open, now)) {
        auto asking = askEarlyLeaveReason(this);
        reason = co_await asking;
        // No reason means the dialog was cancelled, and nothing has been saved or marked busy yet.
        // The page may also have been destroyed during the wait.
        if (!reason || !self) co_return;
    }
    setBusy(true);
    try {
        if (!open) {
            // A copy held by the coroutine, so the values stay the same across the wait even if
            // the shop's settings are reloaded.
            const auto settings = currentSettings();
            if (!settings) throw ArgumentError(QStringLiteral("Connect once to load the shop's attendance settings."));
            auto clocking = AppData::staff().clockIn(staffId, *settings, now);
            co_await clocking;
        } else {
            auto clocking = AppData::staff().clockOut(open->id, now, reason);
            co_await clocking;
        }
        // Requested before the page check, so a saved record is sent on even when the page has
        // closed meanwhile.
        OpLogSync::requestDrain();
        if (self)
            showToast(this, memberName(staffId) +
                                (open ? QStringLiteral(" clocked out.") : QStringLiteral(" clocked in.")));
    } catch (const ArgumentError &e) {
        if (self) showToast(this, e.message(), ToastSeverity::Error);
    } catch (...) {
        if (self) showToast(this, QStringLiteral("Could not save attendance. Please try again."), ToastSeverity::Error);
    }
    // Reached after success and after both handlers, so the button is released either way; the
    // rebuild inside also shows the new state.
    if (self) setBusy(false);
}

} // namespace corvela::desk
