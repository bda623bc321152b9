/*
 * Draws one attendance record as a card and lets the user add an early clock-out reason while the
 * shift's operation is still in the queue. The card follows a LiveOpLog and shows its button only
 * when opMatches finds a queued row for the shift. A tap starts addReason, which awaits the answer
 * from ReasonDialog, stores it and then requests a drain of the queue. The waits can outlast the
 * card, so that coroutine holds it through a QPointer.
 */
#include "features/staff/views/attendance_history_card.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/sync/op_log_sync.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/live_op_log.h"
#include "phone_widgets/modal_overlay.h"
#include "phone_widgets/pending_result.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela {

namespace {

// Counted in QString units, so a character outside the basic plane, such as many emoji, uses two.
constexpr int kReasonLimit = 500;

// The early clock-out reason form over the phone root.
class ReasonDialog : public ModalOverlay {
public:
    explicit ReasonDialog(QWidget *place) : ModalOverlay(place, 0.40, true) {
        setObjectName(QStringLiteral("reasonDialogOverlay"));
        card_ = new QWidget(this);
        card_->setObjectName(QStringLiteral("reasonDialog"));
        setRole(card_, "dialog");
        auto *col = new QVBoxLayout(card_);
        col->setContentsMargins(24, 24, 24, 16);
        col->setSpacing(8);
        auto *title = new QLabel(QStringLiteral("Early clock-out reason"), card_);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setFont(phoneFont(20, 800));
        auto *label = new QLabel(QStringLiteral("Reason"), card_);
        label->setFont(phoneFont(13, 700));
        text_ = new QPlainTextEdit(card_);
        text_->setObjectName(QStringLiteral("reasonText"));
        text_->setPlaceholderText(QStringLiteral("Why are you leaving before the scheduled end?"));
        // Without this, Tab would insert a tab character and keyboard users could not move on to
        // the buttons.
        text_->setTabChangesFocus(true);
        const int line = text_->fontMetrics().lineSpacing();
        // Room for four lines of text plus 16 pixels: with a line spacing of 17 the field is 84
        // high.
        text_->setFixedHeight(line * 4 + 16);
        text_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border: 1px solid #D9D5CE;"
                                            " border-radius: 12px; padding: 4px 8px; font-size: 14px; }"));
        counter_ = new QLabel(card_);
        counter_->setObjectName(QStringLiteral("reasonCounter"));
        counter_->setAlignment(Qt::AlignRight);
        counter_->setFont(phoneFont(11));
        error_ = new QLabel(card_);
        error_->setObjectName(QStringLiteral("reasonError"));
        error_->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 12px;"));
        error_->hide();
        // Typing removes the old error at once, and every change, pasted text included, goes
        // through the limit.
        connect(text_, &QPlainTextEdit::textChanged, this, [this] {
            error_->hide();
            limit();
        });
        col->addWidget(title);
        col->addWidget(label);
        col->addWidget(text_);
        col->addWidget(error_);
        col->addWidget(counter_);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        cancel_ = new PhoneButton(QStringLiteral("Cancel"), PhoneButton::Kind::Text, card_);
        cancel_->setObjectName(QStringLiteral("dialogCancel"));
        save_ = new PhoneButton(QStringLiteral("Save reason"), PhoneButton::Kind::Filled, card_);
        save_->setObjectName(QStringLiteral("dialogConfirm"));
        buttons->addWidget(cancel_);
        buttons->addWidget(save_);
        col->addLayout(buttons);
        connect(cancel_, &QPushButton::clicked, this, [this] { answer(std::nullopt); });
        connect(save_, &QPushButton::clicked, this, [this] { submit(); });
        // Fills the counter before any typing, so it starts at "0/500".
        limit();
    }
    // Ends the wait in run() even if the dialog is destroyed without an answer, for example
    // together with its parent. It also runs after a normal answer, so PendingResult has to accept
    // a second resolve.
    ~ReasonDialog() override { result_.resolve(std::nullopt); }

    // Waits on a local copy of the result, so after resuming it does not touch the dialog, which
    // may be gone by then. Geometry is set before show() so the card first appears in its place.
    QCoro::Task<std::optional<QString>> run() {
        PendingResult<std::optional<QString>> result = result_;
        layoutContent();
        show();
        raise();
        text_->setFocus();
        co_return co_await result;
    }
    QRect contentRect() const override { return card_->geometry(); }

protected:
    // Centres the card with at least 24 pixels on each side and a width of at most 420. A root 390
    // wide gives a card of 342 at x = 24; one 800 wide gives 420 at x = 190.
    void layoutContent() override {
        const int w = std::min(width() - 48, 420);
        const int h = card_->layout()->hasHeightForWidth() ? card_->layout()->heightForWidth(w) : card_->sizeHint().height();
        card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
    // Dismissing counts the same as Cancel: no reason was given.
    void onDismiss() override { result_.resolve(std::nullopt); }

private:
    void limit() {
        const QString text = text_->toPlainText();
        if (text.size() > kReasonLimit) {
            // The field takes no character past the limit.
            QSignalBlocker block(text_);
            // Signals are blocked because setPlainText emits textChanged, which would call limit()
            // again from within itself. It also puts the cursor at the start, hence the move to
            // the end, where typing can go on.
            text_->setPlainText(text.left(kReasonLimit));
            text_->moveCursor(QTextCursor::End);
        }
        // Reads the field again, since the text may just have been cut: after pasting 620
        // characters it shows "500/500".
        counter_->setText(QStringLiteral("%1/%2").arg(text_->toPlainText().size()).arg(kReasonLimit));
    }
    // The reason is trimmed first, so spaces alone are refused and the dialog stays open.
    void submit() {
        const QString reason = text_->toPlainText().trimmed();
        if (reason.isEmpty()) {
            error_->setText(QStringLiteral("Please provide a reason."));
            error_->show();
            // The error line adds to the card's height, so the card is measured and centred again.
            layoutContent();
            return;
        }
        answer(reason);
    }
    void answer(std::optional<QString> reason) {
        // Resolved before finish(), so that closing the dialog cannot settle the result as nullopt
        // first.
        result_.resolve(std::move(reason));
        finish();
    }

    QWidget *card_;
    QPlainTextEdit *text_;
    QLabel *counter_;
    QLabel *error_;
    PhoneButton *cancel_;
    PhoneButton *save_;
    PendingResult<std::optional<QString>> result_;
};

// Returns an empty string for a missing key or a value that is not a string. The order of the
// tests matters: the const subscript must not be used with a key that is absent.
QString payloadText(const Json &payload, const char *key) {
    if (!payload.is_object() || !payload.contains(key) || !payload[key].is_string()) return {};
    return QString::fromStdString(payload[key].get<std::string>());
}

} // namespace

// Gives the trimmed reason, or nullopt if the dialog was cancelled, dismissed or destroyed.
QCoro::Task<std::optional<QString>> requestClockOutReason(QWidget *place) {
    auto *dialog = new ReasonDialog(place);
    auto running = dialog->run();
    co_return co_await running;
}

// Decides whether a queued operation belongs to this shift. A clock-in is ruled out first, and a
// public id, if present, settles the question alone. Otherwise staff id, date label, check-in and
// check-out must all agree. An absent value counts as empty on both sides, so a payload without
// "staffId" matches a log without one.
bool AttendanceHistoryCard::opMatches(const OpLogEntry &op, const AttendanceLog &log) {
    if (op.verb == QLatin1String("clockIn")) return false;
    if (op.publicId) return *op.publicId == log.id;
    Json payload;
    try {
        payload = json::parseObjectText(op.payloadJson, QStringLiteral("The queued shift"));
    } catch (...) {
        // An unreadable payload counts as no match, so one bad row does not stop follow() from
        // looking at the rest.
        return false;
    }
    return payloadText(payload, "staffId") == log.staffId.value_or(QString()) &&
           payloadText(payload, "dateLabel") == log.dateLabel && payloadText(payload, "checkIn") == log.checkIn &&
           payloadText(payload, "checkOut") == log.checkOut.value_or(QString());
}

// A caller can pass in one LiveOpLog for several cards. Without one, the card creates its own as a
// child, which is destroyed with it.
AttendanceHistoryCard::AttendanceHistoryCard(const AttendanceLog &log, LiveOpLog *ops, QWidget *parent)
    : QFrame(parent), log_(log), ops_(ops ? ops : new LiveOpLog(this)) {
    setObjectName(QStringLiteral("attendanceHistoryCard"));
    // The selector names this object, so the border and background do not spread to the labels
    // inside.
    setStyleSheet(QStringLiteral("#attendanceHistoryCard { background: white; border: 1px solid #E6E0D6; border-radius: 14px; }"));
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto *icon = new QLabel(glyph(phoneGlyphs::kCalendar), this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFont(phoneIconFont(20));
    icon->setStyleSheet(QStringLiteral("color: %1; background: #E6E0D6; border-radius: 22px;").arg(primary.name()));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(3);
    if (log.staffName && !log.staffName->isEmpty()) {
        auto *name = new QLabel(*log.staffName, this);
        name->setObjectName(QStringLiteral("shiftStaffName"));
        name->setFont(phoneFont(13, 600));
        middle->addWidget(name);
    }
    auto *date = new QLabel(log.dateLabel, this);
    date->setFont(phoneFont(14, 600));
    middle->addWidget(date);
    line_ = new QLabel(shiftLine(), this);
    line_->setObjectName(QStringLiteral("shiftLine"));
    line_->setFont(phoneFont(11, 700));
    line_->setStyleSheet(QStringLiteral("color: %1; letter-spacing: 0.4px;").arg(kMutedGrey.name()));
    middle->addWidget(line_);
    const bool hasReason = log.earlyClockOutReason && !log.earlyClockOutReason->trimmed().isEmpty();
    if (log.earlyClockOutReason && !log.earlyClockOutReason->isEmpty()) {
        auto *reason = new QLabel(QStringLiteral("Early clock-out: ") + *log.earlyClockOutReason, this);
        reason->setObjectName(QStringLiteral("shiftReason"));
        reason->setWordWrap(true);
        reason->setFont(phoneFont(12));
        middle->addWidget(reason);
    }
    // Created hidden for every shift; only follow() can show it.
    reason_ = new PhoneButton(QStringLiteral("Add clock-out reason"), PhoneButton::Kind::Text, this);
    reason_->setObjectName(QStringLiteral("shiftAddReason"));
    reason_->hide();
    middle->addWidget(reason_, 0, Qt::AlignLeft);
    row->addLayout(middle, 1);

    auto *hours = new QLabel(log.totalHours, this);
    hours->setObjectName(QStringLiteral("shiftHours"));
    hours->setFont(phoneFont(12, 800));
    const QColor green(0x2E, 0x7D, 0x32);
    // The background needs the HexArgb form, because the plain name() would drop the transparency.
    hours->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 10px;")
                             .arg(green.name(), withAlpha(green, 0.1).name(QColor::HexArgb)));
    row->addWidget(hours, 0, Qt::AlignTop);

    // The reason action exists only for a closed shift without a reason.
    if (!isOpenShift(log) && !hasReason) {
        connect(ops_, &LiveOpLog::changed, this, [this] { follow(); });
        connect(reason_, &QPushButton::clicked, this, [this] {
            fireAndForget(addReason(QPointer<AttendanceHistoryCard>(this)), QStringLiteral("Adding a clock-out reason"));
        });
        // The signal reports later changes only, so rows already in the queue need this first
        // call.
        follow();
    }
}

// An open shift shows dashes for its end: type "morning" from 08:00 reads "MORNING • 08:00 -
// --:--".
QString AttendanceHistoryCard::shiftLine() const {
    return log_.shiftType.toUpper() + QStringLiteral(" \u2022 ") + log_.checkIn + QStringLiteral(" - ") +
           log_.checkOut.value_or(QStringLiteral("--:--"));
}

// Works out visibility afresh from all rows, so the button disappears again once the shift's
// operation has left the queue.
void AttendanceHistoryCard::follow() {
    bool queued = false;
    for (const OpLogEntry &op : ops_->rows())
        if (opMatches(op, log_)) queued = true;
    reason_->setVisible(queued);
}

QCoro::Task<void> AttendanceHistoryCard::addReason(QPointer<AttendanceHistoryCard> self) {
    if (!self) co_return;
    auto asking = requestClockOutReason(self);
    const std::optional<QString> reason = co_await asking;
    // The dialog may stay open for a long time, and the card can be destroyed meanwhile, so both
    // the answer and the card are checked.
    if (!reason || !self) co_return;
    // Copied out of the card before the next wait, so the write can finish without it.
    const QString id = self->log_.id;
    const QString text = *reason;
    try {
        auto adding = AppData::addClockOutReason(id, text);
        co_await adding;
        // Requested only after the reason has been stored; if storing throws, this line is
        // skipped.
        OpLogSync::requestDrain();
    } catch (...) {
        // Any failure gives the same message, and none is shown if the card is gone.
        if (self)
            SnackBar::show(self, QStringLiteral("This shift changed while adding its reason. Refresh and try again."));
    }
}

} // namespace corvela
