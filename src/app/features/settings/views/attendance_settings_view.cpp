/*
 * Edits the business's shift hours, time zone and early clock-out rule. The constructor shows the
 * stored policy at once and starts loadFor(), which fetches the server's policy, stores it and
 * shows it unless the user has begun editing. Rows change the members and set edited_, rebuild()
 * copies the members to the widgets, and saveFor() checks, stores and tries to sync them. The
 * coroutines hold the view through a QPointer, and loading and saving also remember which database
 * was open, so that an account switch during a wait is noticed.
 */
#include "features/settings/views/attendance_settings_view.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/errors.h"
#include "core/sync/op_log_sync.h"
#include "features/settings/views/settings_link_row.h"
#include "features/settings/views/settings_section_card.h"
#include "features/settings/views/settings_text_card.h"
#include "features/settings/views/settings_toggle_row.h"
#include "features/settings/views/zone_picker_sheet.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/remote_attendance_service.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_pickers.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"
#include "ui/skeletons.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace corvela {

// Shown when loading fails and no policy is stored; saving is refused in that state, so a retry is
// the only way on.
const QString AttendanceSettingsView::kNoPolicy =
    QStringLiteral("Connect to load the business policy before editing. Tap retry.");
const QString AttendanceSettingsView::kSavedPolicy =
    QStringLiteral("Using the saved business policy. Changes will sync when connected.");
const QString AttendanceSettingsView::kWaiting = QStringLiteral("Saved on this device. Waiting to sync with the business.");
const QString AttendanceSettingsView::kSaved = QStringLiteral("Attendance settings saved.");
// Also serves as a marker: saveFor() compares its outcome with this text to decide whether the
// edits still count as unsaved.
const QString AttendanceSettingsView::kSaveFailed = QStringLiteral("Could not save settings. Please try again.");

namespace {

const QString kSelectTime = QStringLiteral("Select time");

// Muted lines keep the look that the settings note gives them; only the others get the standard
// font here.
QLabel *textLine(const QString &name, const QString &text, QWidget *parent, bool muted) {
    QLabel *label = muted ? SettingsTextCard::note(text, parent) : new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (!muted) label->setFont(phoneFont(13, 500));
    return label;
}

// Loading, saving and the button states all depend on this: without a stored policy there is
// nothing to edit.
bool hasPolicy() { return AppData::attendanceSettings().settings().has_value(); }

// Returns null when no database is open, so that the result can be compared before and after a
// wait to see whether the account changed.
AppDatabase *openDatabase() { return AppData::hasDatabase() ? &AppData::db() : nullptr; }

} // namespace

// Reads ownership once and builds the page to suit it. saveFor() asks again, so the answer at the
// time of saving is the one that counts.
AttendanceSettingsView::AttendanceSettingsView(QWidget *parent)
    : SettingsScaffold(QStringLiteral("Attendance Settings"), nullptr, parent), owner_(AppData::isOwner()) {
    setObjectName(QStringLiteral("AttendanceSettingsView"));
    QVBoxLayout *column = scrollingBody(QStringLiteral("attendanceSettingsScroll"));
    placeholder_ = new SkeletonForm(4, this);
    placeholder_->setObjectName(QStringLiteral("policyPlaceholder"));
    column->addWidget(placeholder_);

    content_ = new QWidget(this);
    auto *layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    progress_ = new QProgressBar(content_);
    progress_->setObjectName(QStringLiteral("savingProgress"));
    // An empty range makes Qt draw a moving busy bar, since a save has no measurable progress.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);
    // The track color needs the HexArgb form because the plain name() drops the alpha, which would
    // make the track as strong as the chunk.
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                            " QProgressBar::chunk { background: %2; }")
                                 .arg(withAlpha(primary, 0.15).name(QColor::HexArgb), primary.name()));
    layout->addWidget(progress_);
    layout->addWidget(textLine(QStringLiteral("policyIntro"),
                               QStringLiteral("Set the scheduled working hours for your business. Each new shift uses "
                                              "these hours and the selected time zone. Changes apply to future shifts."),
                               content_, false));

    startRow_ = new SettingsLinkRow(phoneGlyphs::kSchedule, QStringLiteral("Shift start"), {}, content_, false);
    startRow_->setObjectName(QStringLiteral("shiftStartRow"));
    endRow_ = new SettingsLinkRow(phoneGlyphs::kSchedule, QStringLiteral("Shift end"), {}, content_, false);
    endRow_->setObjectName(QStringLiteral("shiftEndRow"));
    zoneRow_ = new SettingsLinkRow(0xE80B, QStringLiteral("Business time zone"), {}, content_, false);
    zoneRow_->setObjectName(QStringLiteral("zoneRow"));
    // Taps are checked in the handler because the rows stay enabled for staff. The flag passed to
    // pickFor() selects the start (true) or the end (false).
    connect(startRow_, &SettingsLinkRow::clicked, this, [this] {
        if (canEdit()) fireAndForget(pickFor(QPointer<AttendanceSettingsView>(this), true), QStringLiteral("pick shift start"));
    });
    connect(endRow_, &SettingsLinkRow::clicked, this, [this] {
        if (canEdit()) fireAndForget(pickFor(QPointer<AttendanceSettingsView>(this), false), QStringLiteral("pick shift end"));
    });
    connect(zoneRow_, &SettingsLinkRow::clicked, this, [this] {
        if (canEdit()) fireAndForget(pickZoneFor(QPointer<AttendanceSettingsView>(this)), QStringLiteral("pick zone"));
    });
    layout->addWidget(new SettingsSectionCard(QStringLiteral("WORKING HOURS"),
                                              QList<QWidget *>{startRow_, endRow_, zoneRow_}, content_));

    // The initial false is a placeholder; rebuild() sets the real value from requireReason_.
    reasonRow_ = new SettingsToggleRow(
        0xE0B9, QStringLiteral("Require a reason"),
        QStringLiteral("Staff must explain why they are clocking out before the scheduled shift end."), false,
        [this](bool value) {
            if (!canEdit()) return;
            requireReason_ = value;
            edited_ = true;
            rebuild();
        });
    reasonRow_->setObjectName(QStringLiteral("requireReasonRow"));
    layout->addWidget(new SettingsSectionCard(QStringLiteral("EARLY CLOCK-OUT"), QList<QWidget *>{reasonRow_}, content_));
    layout->addWidget(textLine(QStringLiteral("overnightNote"),
                               QStringLiteral("An end time earlier than the start time creates an overnight shift."),
                               content_, true));
    message_label_ = textLine(QStringLiteral("policyMessage"), {}, content_, false);
    message_label_->setFont(phoneFont(14, 600));
    layout->addWidget(message_label_);
    retry_ = new PhoneButton(QStringLiteral("Retry"), PhoneButton::Kind::Text, content_);
    retry_->setObjectName(QStringLiteral("policyRetry"));
    connect(retry_, &QPushButton::clicked, this, [this] { fireAndForget(reload(), QStringLiteral("load policy")); });
    layout->addWidget(retry_, 0, Qt::AlignLeft);
    // Owners get the save button and staff get a note in its place, so code using save_ has to
    // check it first.
    if (owner_) {
        save_ = new PhoneButton(QStringLiteral("Save attendance settings"), PhoneButton::Kind::Filled, content_);
        save_->setObjectName(QStringLiteral("savePolicy"));
        connect(save_, &QPushButton::clicked, this, [this] { fireAndForget(save(), QStringLiteral("save policy")); });
        layout->addWidget(save_);
    } else {
        staffNote_ = textLine(QStringLiteral("staffNote"),
                              QStringLiteral("Only the business owner can change attendance settings."), content_, true);
        layout->addWidget(staffNote_);
    }
    column->addWidget(content_);
    column->addStretch(1);

    // Has to come before rebuild(), which shows what the members hold. With a stored policy the
    // form is readable while the server's copy is still on its way.
    if (const auto &stored = AppData::attendanceSettings().settings()) apply(*stored);
    rebuild();
    fireAndForget(loadFor(QPointer<AttendanceSettingsView>(this)), QStringLiteral("load policy"));
}

QWidget *AttendanceSettingsView::placeholder() const { return placeholder_; }

// Collects the members into a policy that can be validated and saved. The revision is a fixed 0,
// so the draft does not tell which stored revision it came from.
AttendanceSettings AttendanceSettingsView::draft() const {
    AttendanceSettings policy;
    policy.shiftStart = start_;
    policy.shiftEnd = end_;
    policy.timeZone = zone_;
    policy.requireEarlyReason = requireReason_;
    policy.revision = 0;
    return policy;
}

// An empty string means the policy is valid. An ArgumentError supplies its own text, while any
// other exception is reported as a time zone problem.
QString AttendanceSettingsView::validationMessage(const AttendanceSettings &policy) {
    try {
        policy.validate();
    } catch (const ArgumentError &e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("Select a valid time zone.");
    }
    return {};
}

// Only copies values into the members: the caller calls rebuild() to show them and must make sure
// that no unsaved edits are overwritten.
void AttendanceSettingsView::apply(const AttendanceSettings &policy) {
    start_ = policy.shiftStart;
    end_ = policy.shiftEnd;
    zone_ = policy.timeZone;
    requireReason_ = policy.requireEarlyReason;
}

// Brings the widgets in line with the members. It has to follow each change to them, including
// loading_, saving_ and message_.
void AttendanceSettingsView::rebuild() {
    const bool stored = hasPolicy();
    // Exactly one of placeholder and form is visible: the placeholder only during a load with
    // nothing stored. A load that fails with nothing stored shows the form with the retry button.
    placeholder_->setVisible(loading_ && !stored);
    content_->setVisible(!(loading_ && !stored));
    progress_->setVisible(saving_);
    startRow_->setValue(start_.value_or(kSelectTime));
    endRow_->setValue(end_.value_or(kSelectTime));
    zoneRow_->setValue(zone_);
    reasonRow_->setValue(requireReason_);
    for (QWidget *row : {static_cast<QWidget *>(startRow_), static_cast<QWidget *>(endRow_),
                         static_cast<QWidget *>(zoneRow_), static_cast<QWidget *>(reasonRow_)}) {
        // Staff read the values as they are: their taps do nothing.
        row->setEnabled(!saving_);
        row->setCursor(owner_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    message_label_->setText(message_.value_or(QString()));
    message_label_->setVisible(message_.has_value());
    retry_->setVisible(!stored && !loading_);
    if (save_) {
        save_->setBusy(saving_, QStringLiteral("Saving\u2026"));
        // Left alone during a save, after setBusy() has been told of it. Otherwise saving needs a
        // stored policy and no load in progress.
        if (!saving_) save_->setEnabled(!loading_ && stored);
    }
}

// Started by the retry button; a second tap during a load returns at once. loading_ is set and
// shown before the request begins, and loadFor() clears it.
QCoro::Task<void> AttendanceSettingsView::reload() {
    if (loading_) co_return;
    loading_ = true;
    rebuild();
    auto loading = loadFor(QPointer<AttendanceSettingsView>(this));
    co_await loading;
}

// The fetched policy is stored even if the view has been closed meanwhile, because the checks on
// self guard only the screen. An account switch drops the result without any message.
QCoro::Task<void> AttendanceSettingsView::loadFor(QPointer<AttendanceSettingsView> self) {
    // A QPointer becomes null if this database object is destroyed during the wait, so the
    // comparison below does not rest on a dead address.
    QPointer<AppDatabase> db = openDatabase();
    bool failed = false;
    try {
        RemoteAttendanceService service(PhoneApi::makeClient());
        auto fetching = service.settings();
        AttendanceSettings server = co_await fetching;
        // Another account's database opened meanwhile: its policy is not this one.
        if (db && openDatabase() == db.get()) {
            auto storing = AppData::attendanceSettings().save(server, false);
            co_await storing;
            // Edits made during the load win over the fetched values. Otherwise the form is filled
            // from the repository, so it shows what was actually stored.
            if (self && !self->edited_) {
                if (const auto &stored = AppData::attendanceSettings().settings()) self->apply(*stored);
            }
        }
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    // The wording depends on whether a stored policy is there to fall back on.
    if (failed) self->message_ = hasPolicy() ? kSavedPolicy : kNoPolicy;
    self->loading_ = false;
    self->rebuild();
}

QCoro::Task<void> AttendanceSettingsView::save() { return saveFor(QPointer<AttendanceSettingsView>(this)); }

// Saves first on the device, then tries to send the change and reports how far it got. Nothing
// happens for a non-owner, during another save or without a stored policy.
QCoro::Task<void> AttendanceSettingsView::saveFor(QPointer<AttendanceSettingsView> self) {
    if (!self || !AppData::isOwner() || self->saving_ || !hasPolicy()) co_return;
    // Taken before the first wait, so the values that were validated are the ones saved.
    const AttendanceSettings policy = self->draft();
    const QString invalid = validationMessage(policy);
    if (!invalid.isEmpty()) {
        self->message_ = invalid;
        self->rebuild();
        co_return;
    }
    self->saving_ = true;
    // Removes the message of an earlier attempt, so it is not read as the result of this one.
    self->message_.reset();
    self->rebuild();
    QPointer<AppDatabase> db = openDatabase();
    std::optional<QString> outcome;
    bool ended = false;
    try {
        auto storing = AppData::attendanceSettings().save(policy);
        co_await storing;
        auto draining = OpLogSync::drainAll();
        co_await draining;
        // If the view is gone or another database is open, the queue no longer answers for this
        // save, so no result is reported.
        if (!self || !db || openDatabase() != db.get()) {
            ended = true;
        } else {
            // A change still queued after the drain has not been sent, which gives the waiting
            // message; an empty queue for this kind means it was saved.
            auto reading = db->read([](DbConnection &c) {
                return queries::hasQueuedOp(c, QStringLiteral("attendanceSettings"), std::nullopt);
            });
            outcome = co_await reading ? kWaiting : kSaved;
        }
    } catch (...) {
        outcome = kSaveFailed;
    }
    if (!self) co_return;
    if (!ended && outcome) {
        self->message_ = outcome;
        // After a failure the edits stay marked, so a later load will not overwrite them. Waiting
        // to sync counts as success because the values are stored.
        if (*outcome != kSaveFailed) self->edited_ = false;
    }
    self->saving_ = false;
    self->rebuild();
}

// Cancelling the picker leaves the time and edited_ unchanged. The caller must pass a live view,
// since self is read before its first check.
QCoro::Task<void> AttendanceSettingsView::pickFor(QPointer<AttendanceSettingsView> self, bool start) {
    // This refers to a member of the view, so it may be used only before the wait, when the view
    // is sure to exist.
    const std::optional<QString> &value = start ? self->start_ : self->end_;
    const QTime now = Clock::now().toLocalTime().time();
    // The picker opens at the current local time when no shift time has been set.
    const QTime initial = value ? AttendanceSettings::parseShiftTime(*value, now) : now;
    auto picking = PhonePickers::pickTime(self, initial);
    const std::optional<QTime> picked = co_await picking;
    if (!picked || !self) co_return;
    (start ? self->start_ : self->end_) = AttendanceSettings::formatShiftTime(*picked);
    self->edited_ = true;
    self->rebuild();
}

// Follows the same pattern as pickFor(): the new zone reaches the members only if one was chosen
// and the view still exists. Saving remains a separate step.
QCoro::Task<void> AttendanceSettingsView::pickZoneFor(QPointer<AttendanceSettingsView> self) {
    auto picking = ZonePickerSheet::pick(self, self->zone_);
    const std::optional<QString> zone = co_await picking;
    if (!zone || !self) co_return;
    self->zone_ = *zone;
    self->edited_ = true;
    self->rebuild();
}

} // namespace corvela
