/*
 * Lets a member, or an owner on a member's behalf, clock in and out, and shows the open shift and
 * the latest ones. Data signals, a new selection and busy changes lead to rebuild(), which works
 * out the widgets' state from AppData and a few flags; the ticker goes through updateClock()
 * alone. The work that waits runs in static coroutines holding a QPointer, because the view may be
 * deleted while they are suspended, so they test it again before touching the view. A completed
 * sync restarts postSync_, whose timeout runs another refresh.
 */
#include "features/staff/views/attendance_view.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/perms.h"
#include "core/db/app_database.h"
#include "core/errors.h"
#include "core/navigations/route_request.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/staff/data/attendance_refresh.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/attendance_history_card.h"
#include "features/staff/views/clock_button.h"
#include "features/staff/views/live_op_log.h"
#include "phone_widgets/phone_api.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_timings.h"
#include "phone_widgets/pull_to_refresh.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {

const QString kRefreshFailed =
    QStringLiteral("Could not refresh attendance. Saved shifts remain available. Pull down to retry.");
constexpr int kRecentShifts = 6;

// Falls back to default settings when none are stored, so the date and time can still be
// formatted. Code that must know whether real settings exist asks the optional itself, as
// rebuild() and toggleFor() do.
AttendanceSettings currentSettings() {
    const auto &stored = AppData::attendanceSettings().settings();
    return stored ? *stored : AttendanceSettings{};
}

// Turns an unknown time zone into empty text, which callers show as a blank or hidden label. Other
// exceptions pass through. Without this a bad zone name would throw out of a timer slot on every
// tick.
QString safely(const std::function<QString()> &format) {
    try {
        return format();
    } catch (const TimeZoneNotFoundError &) {
        return {};
    }
}

} // namespace

// owner_ is read once here and decides which widgets are built. The picker, its label and the add,
// assign and hours buttons stay null for a member, and member_ stays null for an owner, so later
// code must branch on owner_ or test the pointer.
AttendanceView::AttendanceView(QWidget *parent) : QWidget(parent), owner_(AppData::isOwner()) {
    setObjectName(QStringLiteral("AttendanceView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SubAppBar(QStringLiteral("Attendance"), this, true));
    scroll_ = staffScrollArea(this, QStringLiteral("attendanceScroll"));
    outer->addWidget(scroll_, 1);
    const CentredColumn frame = centredColumn(560, {16, 16, 16, 32}, 10);
    QWidget *content = frame.content;
    QWidget *column = frame.column;
    QVBoxLayout *col = frame.layout;
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();

    errorLabel_ = new QLabel(column);
    errorLabel_->setObjectName(QStringLiteral("attendanceError"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 13px;"));
    errorLabel_->hide();
    col->addWidget(errorLabel_);
    date_ = new QLabel(column);
    date_->setObjectName(QStringLiteral("attendanceDate"));
    date_->setAlignment(Qt::AlignCenter);
    date_->setFont(phoneFont(12, 800));
    date_->setStyleSheet(QStringLiteral("color: %1; letter-spacing: 1px;").arg(kMutedGrey.name()));
    time_ = new QLabel(column);
    time_->setObjectName(QStringLiteral("attendanceTime"));
    time_->setAlignment(Qt::AlignCenter);
    time_->setFont(phoneFont(44, 800));
    col->addWidget(date_);
    col->addWidget(time_);

    if (owner_) {
        pickerLabel_ = new QLabel(QStringLiteral("Staff member"), column);
        pickerLabel_->setFont(phoneFont(13, 700));
        picker_ = new PhoneDropDown({}, column);
        picker_->setObjectName(QStringLiteral("attendancePicker"));
        picker_->setPlaceholderText(QStringLiteral("Choose a staff member"));
        // activated fires only for a choice made by the user, so the index changes made in
        // rebuildPicker() do not come back here. The member id travels as item data, because names
        // need not be unique.
        connect(picker_, &QComboBox::activated, this, [this](int index) {
            selected_ = picker_->itemData(index).toString();
            rebuild();
        });
        col->addWidget(pickerLabel_);
        col->addWidget(picker_);
        addStaff_ = new PhoneButton(QStringLiteral("Add a staff member to track attendance"), PhoneButton::Kind::Text, column);
        addStaff_->setObjectName(QStringLiteral("attendanceAddStaff"));
        connect(addStaff_, &QPushButton::clicked, this, [this] {
            if (auto *nav = PhoneNavigator::of(this)) nav->open(RouteRequests::staffManagement());
        });
        col->addWidget(addStaff_, 0, Qt::AlignHCenter);
        assign_ = new PhoneButton(QStringLiteral("Assign older unsynced shifts to selected staff"), PhoneButton::Kind::Text,
                                  column);
        assign_->setObjectName(QStringLiteral("attendanceAssign"));
        connect(assign_, &QPushButton::clicked, this, [this] {
            fireAndForget(assignFor(QPointer<AttendanceView>(this)), QStringLiteral("Assigning older shifts"));
        });
        col->addWidget(assign_, 0, Qt::AlignHCenter);
    } else {
        member_ = new QLabel(column);
        member_->setObjectName(QStringLiteral("attendanceMember"));
        member_->setAlignment(Qt::AlignCenter);
        member_->setFont(phoneFont(16, 600));
        col->addWidget(member_);
    }

    clock_ = new ClockButton(
        [this] { fireAndForget(toggleFor(QPointer<AttendanceView>(this)), QStringLiteral("Clocking in or out")); }, column);
    col->addWidget(clock_, 0, Qt::AlignHCenter);
    progress_ = new QProgressBar(column);
    progress_->setObjectName(QStringLiteral("attendanceProgress"));
    // A range of 0 to 0 makes QProgressBar show a moving busy indicator instead of a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                            " QProgressBar::chunk { background: %2; }")
                                 .arg(withAlpha(primary, 0.15).name(QColor::HexArgb), primary.name()));
    progress_->hide();
    col->addWidget(progress_);
    scheduledEnd_ = new QLabel(column);
    scheduledEnd_->setObjectName(QStringLiteral("attendanceScheduledEnd"));
    scheduledEnd_->setAlignment(Qt::AlignCenter);
    scheduledEnd_->setFont(phoneFont(13, 600));
    col->addWidget(scheduledEnd_);
    statusPill_ = new QLabel(column);
    statusPill_->setObjectName(QStringLiteral("attendanceStatusPill"));
    statusPill_->setFont(phoneFont(13, 700));
    col->addWidget(statusPill_, 0, Qt::AlignHCenter);
    if (owner_) {
        setHours_ = new PhoneButton(QStringLiteral("Set business attendance hours"), PhoneButton::Kind::Text, column);
        setHours_->setObjectName(QStringLiteral("attendanceSetHours"));
        connect(setHours_, &QPushButton::clicked, this, [this] {
            if (auto *nav = PhoneNavigator::of(this)) nav->open(RouteRequests::settingsAttendance());
        });
        col->addWidget(setHours_, 0, Qt::AlignHCenter);
    }

    // Without this permission history_ and its children stay null, and rebuildHistory() returns at
    // once.
    if (Perms::seesAttendanceHistory()) {
        history_ = new QWidget(column);
        history_->setObjectName(QStringLiteral("attendanceHistory"));
        auto *hCol = new QVBoxLayout(history_);
        hCol->setContentsMargins(0, 16, 0, 0);
        hCol->setSpacing(12);
        auto *heading = new QHBoxLayout;
        auto *title = new QLabel(QStringLiteral("Recent History"), history_);
        title->setFont(phoneFont(18, 800));
        heading->addWidget(title, 1);
        viewAll_ = new PhoneButton(QStringLiteral("View All"), PhoneButton::Kind::Text, history_);
        viewAll_->setObjectName(QStringLiteral("attendanceViewAll"));
        connect(viewAll_, &QPushButton::clicked, this, [this] {
            auto *nav = PhoneNavigator::of(this);
            if (!nav) return;
            const QList<AttendanceLog> all = shownShifts();
            nav->open(RouteRequests::staffAttendanceHistory(
                RouteMap().set(QStringLiteral("logs"), all).set(QStringLiteral("live"), true)));
        });
        heading->addWidget(viewAll_);
        hCol->addLayout(heading);
        noShifts_ = new QLabel(QStringLiteral("Your saved shifts will appear here."), history_);
        noShifts_->setObjectName(QStringLiteral("attendanceNoShifts"));
        noShifts_->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        hCol->addWidget(noShifts_);
        // The cards have a layout of their own so that rebuildHistory() can empty it without
        // disturbing the heading or the empty text.
        cards_ = new QVBoxLayout;
        cards_->setSpacing(12);
        hCol->addLayout(cards_);
        col->addWidget(history_);
    }
    col->addStretch(1);
    scroll_->setWidget(content);
    pull_ = new PullToRefresh(scroll_, [this] { return refreshFor(QPointer<AttendanceView>(this)); });

    // Must be made before the rebuild() below, which reads its rows for an owner and passes it to
    // the history cards.
    ops_ = new LiveOpLog(this);
    connect(ops_, &LiveOpLog::changed, this, [this] { rebuild(); });
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, [this] { rebuild(); });
    // Coming back to the foreground pulls again, since shifts may have changed elsewhere while the
    // app was in the background.
    connect(&PhonePlatform::instance(), &PhonePlatform::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            fireAndForget(refreshFor(QPointer<AttendanceView>(this)), QStringLiteral("Refreshing attendance"));
    });
    syncConnection_ = connect(OpLogSync::notifier(), &OpLogSyncNotifier::completedRevisionChanged, this,
                              [this] { syncFinished(); });
    // Single shot, so one sync completion leads to one refresh rather than a repeating one;
    // syncFinished() starts it.
    postSync_.setSingleShot(true);
    postSync_.setInterval(PhoneTimings::current().attendanceRefresh);
    connect(&postSync_, &QTimer::timeout, this,
            [this] { fireAndForget(refreshFor(QPointer<AttendanceView>(this)), QStringLiteral("Refreshing attendance")); });
    ticker_.setInterval(PhoneTimings::current().ticker);
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
    ticker_.start();
    // Draws the saved shifts at once; the refresh that follows may take a while or fail, and the
    // view is usable meanwhile.
    rebuild();
    fireAndForget(refreshFor(QPointer<AttendanceView>(this)), QStringLiteral("Refreshing attendance"));
}

// Timers and the sync signal are cut off first. QObject drops its connections only in its own
// destructor, which runs after members such as postSync_ are gone, so a late signal could
// otherwise reach a destroyed timer.
AttendanceView::~AttendanceView() {
    ticker_.stop();
    postSync_.stop();
    disconnect(syncConnection_);
}

QList<StaffMember> AttendanceView::choosableMembers() {
    return clockableMembers(AppData::staff().members(), AppData::staff().attendance());
}

QList<AttendanceLog> AttendanceView::shownShifts() {
    if (AppData::isOwner()) return AppData::staff().attendance();
    QList<AttendanceLog> own;
    const std::optional<QString> &me = AppData::staffMemberId();
    // The test on me keeps a session whose member id is not known yet from matching shifts that
    // have no staffId, as two empty optionals are equal.
    for (const AttendanceLog &log : AppData::staff().attendance())
        if (me && log.staffId == me) own << log;
    return own;
}

std::optional<AttendanceLog> AttendanceView::openShift() const { return openShiftOf(shownShifts(), selected_); }

QString AttendanceView::refreshError() const { return error_.value_or(QString()); }

// Makes selected_ valid for the current data. A member's session always takes its own id. An
// owner's choice is kept while that person can still be chosen; otherwise a sole candidate is
// picked, and with none or several the choice is cleared. If B was chosen and drops out of A, B
// and C, nothing is selected and the clock button goes off, rather than the next tap landing on A.
void AttendanceView::correctSelection() {
    if (!owner_) {
        selected_ = AppData::staffMemberId();
        return;
    }
    const QList<StaffMember> choosable = choosableMembers();
    for (const StaffMember &m : choosable)
        if (selected_ && m.id == *selected_) return;
    selected_ = choosable.size() == 1 ? std::optional(choosable.first().id) : std::nullopt;
}

void AttendanceView::rebuildPicker(const QList<StaffMember> &choosable) {
    QList<std::pair<QString, QString>> items;
    for (const StaffMember &m : choosable) items.push_back({m.id, m.name});
    // The list is touched only when its items change, so an open list stays open.
    if (items != pickerItems_) {
        pickerItems_ = items;
        // Refilling moves the current index; the blocker keeps those passing values from being
        // signalled as choices.
        QSignalBlocker block(picker_);
        picker_->clear();
        for (const auto &[id, name] : items) picker_->addItem(name, id);
    }
    // findData() looks in the user-data role, where addItem() put the id. An index of -1 means no
    // selection and brings up the placeholder text.
    const int at = selected_ ? picker_->findData(*selected_) : -1;
    if (picker_->currentIndex() != at) {
        QSignalBlocker block(picker_);
        picker_->setCurrentIndex(at);
    }
    picker_->setEnabled(!busy_);
}

void AttendanceView::rebuildHistory(const QList<AttendanceLog> &shown) {
    if (!history_) return;
    // Set before the early return below: cardShifts_ starts empty, so a first call with no shifts
    // returns there and would leave this label's state unset.
    noShifts_->setVisible(shown.isEmpty());
    // The list is newest first, so the front holds the latest shifts: of nine the first six are
    // shown, of four all four.
    const QList<AttendanceLog> recent = shown.mid(0, kRecentShifts);
    // Unchanged shifts keep their cards, so a rebuild for some other reason, such as a busy
    // change, does not recreate them.
    if (recent == cardShifts_) return;
    cardShifts_ = recent;
    // takeAt() passes ownership of the layout item only; the card still belongs to history_. It is
    // hidden at once so it does not linger beside the new cards, and is deleted once control
    // returns to the event loop.
    while (QLayoutItem *item = cards_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const AttendanceLog &log : recent) {
        auto *card = new AttendanceHistoryCard(log, ops_, history_);
        cards_->addWidget(card);
        // A child created after its parent has been shown starts hidden, so it is shown
        // explicitly.
        card->show();
    }
}

// True when at least one queued operation has a missing or blank staffId. A payload that cannot be
// read is skipped, so one bad row does not stop the search through the others.
bool AttendanceView::unidentifiedQueued() const {
    for (const OpLogEntry &op : ops_->rows()) {
        try {
            const Json payload = json::parseObjectText(op.payloadJson, QStringLiteral("The queued shift"));
            if (!payload.contains("staffId") || json::anyToText(payload["staffId"]).isEmpty()) return true;
        } catch (...) {
        }
    }
    return false;
}

// Brings every part of the view into line with the data and is fit to be called at any time. The
// selection is corrected first because the open shift, the buttons and the running time all depend
// on it; updateClock() comes last so that a newly chosen member's running time appears without
// waiting for a tick.
void AttendanceView::rebuild() {
    correctSelection();
    const QList<StaffMember> choosable = owner_ ? choosableMembers() : QList<StaffMember>();
    const QList<AttendanceLog> shown = shownShifts();
    const std::optional<AttendanceLog> open = openShiftOf(shown, selected_);
    const bool hasSettings = AppData::attendanceSettings().settings().has_value();
    const AttendanceSettings settings = currentSettings();

    errorLabel_->setVisible(error_.has_value());
    errorLabel_->setText(error_.value_or(QString()));
    if (owner_) {
        rebuildPicker(choosable);
        bool anyActive = false;
        for (const StaffMember &m : AppData::staff().members()) anyActive = anyActive || !m.deactivated;
        // An open shift hides the hint even when nobody is active, because a deactivated member
        // may still have to be clocked out.
        addStaff_->setVisible(!anyActive && !open);
        assign_->setVisible(unidentifiedQueued());
        assign_->setEnabled(selected_.has_value() && !busy_);
    } else {
        const std::optional<StaffMember> me =
            AppData::staffMemberId() ? AppData::staff().byId(*AppData::staffMemberId()) : std::nullopt;
        member_->setText(me ? me->name : QStringLiteral("Loading your staff profile\u2026"));
    }
    clock_->setActive(open.has_value());
    // Clocking in needs stored settings, clocking out does not. With none stored, a member on
    // shift can still finish, while one off shift finds the button disabled.
    clock_->setEnabled(!busy_ && selected_.has_value() && (open || hasSettings));
    progress_->setVisible(busy_);
    QString end;
    if (open && open->expectedEndAt) {
        // The end is formatted in the time zone kept on the shift itself, not in the business's
        // current one, so a throwaway settings object carries that zone. If the zone is unknown
        // the text stays empty and the label is hidden.
        AttendanceSettings zone;
        zone.timeZone = open->timeZone;
        const QString at = safely([&] { return zone.formatTime(*open->expectedEndAt); });
        if (!at.isEmpty()) end = QStringLiteral("Scheduled end: ") + at + QStringLiteral(" (") + open->timeZone + QStringLiteral(")");
    }
    scheduledEnd_->setText(end);
    scheduledEnd_->setVisible(!end.isEmpty());
    const QColor pillColour = open ? QColor(0x00, 0x64, 0x43) : kMutedGrey;
    statusPill_->setText(QStringLiteral("\u25CF  ") +
                         (open ? QStringLiteral("Status: On Duty") : QStringLiteral("Status: Off Duty")));
    statusPill_->setStyleSheet(QStringLiteral("color: %1; background: #E6E0D6; border-radius: 14px; padding: 6px 14px;")
                                   .arg(pillColour.name()));
    // Null outside an owner's session. Either time missing is enough to show the button.
    if (setHours_) setHours_->setVisible(!settings.shiftStart || !settings.shiftEnd);
    rebuildHistory(shown);
    updateClock();
}

void AttendanceView::tick() {
    ++ticks_;
    updateClock();
}

void AttendanceView::updateClock() {
    // Taken once, so the date, time and running time agree even when a tick falls on midnight.
    const QDateTime now = Clock::now().toUTC();
    const AttendanceSettings settings = currentSettings();
    const QString date = safely([&] { return settings.dateLabel(now).toUpper(); });
    const QString time = safely([&] { return settings.formatTime(now); });
    if (date_->text() != date) date_->setText(date);
    if (time_->text() != time) time_->setText(time);
    const std::optional<AttendanceLog> open = openShift();
    // With a clock-in at 09:00:00 and now 10:01:05 the label is made from 3665 seconds. No open
    // shift, or one without a clock-in time, counts as 0.
    clock_->setLabel(shiftDurationText(open && open->clockInAt ? open->clockInAt->secsTo(now) : 0));
}

// Each completion starts the wait again, so several that come closer together than the interval
// cause one refresh, a full interval after the last.
void AttendanceView::syncFinished() {
    postSync_.stop();
    postSync_.start();
}

// The rebuild is what makes the flag visible: the clock button, picker and assign button go off
// and the progress bar appears.
void AttendanceView::setBusy(bool busy) {
    busy_ = busy;
    rebuild();
}

QCoro::Task<void> AttendanceView::refresh() { return refreshFor(QPointer<AttendanceView>(this)); }
QCoro::Task<void> AttendanceView::toggleClock() { return toggleFor(QPointer<AttendanceView>(this)); }
QCoro::Task<void> AttendanceView::assignUnidentified() { return assignFor(QPointer<AttendanceView>(this)); }

// Sends queued operations first and pulls afterwards, so the pulled data can already reflect them.
// A failure in the first step skips the second, and either one gives the same message. Calls made
// while a refresh is running return at once, which lets the timer, the foreground signal and a
// pull gesture overlap harmlessly.
QCoro::Task<void> AttendanceView::refreshFor(QPointer<AttendanceView> self) {
    if (!self || self->refreshing_) co_return;
    self->refreshing_ = true;
    // Clears an earlier message as soon as a new attempt starts.
    self->error_.reset();
    self->rebuild();
    try {
        auto draining = OpLogSync::drainAll();
        co_await draining;
        AttendanceRefresh refresher(PhoneApi::makeClient());
        auto pulling = refresher.refresh();
        co_await pulling;
    } catch (...) {
        if (self) self->error_ = kRefreshFailed;
    }
    if (!self) co_return;
    // Reached after success and failure alike; a flag left set would turn away every later
    // refresh.
    self->refreshing_ = false;
    self->rebuild();
}

// Chooses between clocking in and out from the stored shifts, not from how the button looks. An
// early clock-out asks for a reason first, and the write goes ahead only if one is given.
QCoro::Task<void> AttendanceView::toggleFor(QPointer<AttendanceView> self) {
    if (!self || self->busy_) co_return;
    const std::optional<QString> staffId = self->owner_ ? self->selected_ : AppData::staffMemberId();
    if (!staffId) co_return;
    // Remembered so that, after the wait for a reason, a change of account can be noticed before
    // the shift is written to the wrong database.
    AppDatabase *db = &AppData::db();
    // Taken before the question is asked, so the recorded clock-out is the moment of the tap:
    // tapping at 16:40 and typing until 16:42 still records 16:40.
    const QDateTime now = Clock::now().toUTC();
    const std::optional<AttendanceLog> open = openShiftOf(shownShifts(), staffId);
    std::optional<QString> reason;
    if (open && needsEarlyLeaveReason(*open, now)) {
        auto asking = requestClockOutReason(self);
        reason = co_await asking;
        // Cancelled, gone, or another account's database now: nothing is written.
        if (!reason || !self || !AppData::hasDatabase() || &AppData::db() != db) co_return;
    }
    self->setBusy(true);
    try {
        if (!open) {
            const auto &settings = AppData::attendanceSettings().settings();
            // The button is off without settings, but toggleClock() can also be called directly.
            // The throw lands in the handler below, which shows this text.
            if (!settings) throw ArgumentError(QStringLiteral("Connect once to load the business attendance settings."));
            auto clocking = AppData::staff().clockIn(*staffId, *settings, now);
            co_await clocking;
        } else {
            auto clocking = AppData::staff().clockOut(open->id, now, reason);
            co_await clocking;
        }
        // Reached only when the write succeeded, since a failure jumps past it. It is not awaited,
        // so the view does not stay busy while the change is sent.
        OpLogSync::requestDrain();
    } catch (const ArgumentError &e) {
        if (self) SnackBar::show(self, e.message());
    } catch (...) {
        if (self) SnackBar::show(self, QStringLiteral("Could not save attendance. Please try again."));
    }
    if (self) self->setBusy(false);
}

// The id is copied before the wait, as the owner may choose someone else meanwhile. Each outcome
// only sets the message, shown once at the end if the view still exists; three shifts give "3
// older shifts assigned." The assign button itself follows the log and data signals through
// rebuild().
QCoro::Task<void> AttendanceView::assignFor(QPointer<AttendanceView> self) {
    if (!self || !self->selected_) co_return;
    const QString staffId = *self->selected_;
    QString message;
    try {
        auto assigning = AppData::assignUnidentifiedAttendance(staffId);
        const int n = co_await assigning;
        message = QString::number(n) + QStringLiteral(" older shifts assigned.");
    } catch (const ArgumentError &e) {
        message = e.message();
    } catch (...) {
        message = QStringLiteral("Could not assign older shifts. Please try again.");
    }
    if (self) SnackBar::show(self, message);
}

} // namespace corvela
