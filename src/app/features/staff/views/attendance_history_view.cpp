/*
 * Shows shifts as cards under a summary, filling one scroll area again when the app data reports a
 * revision. rebuild() asks shifts() for the current list, compares it with the list last drawn,
 * and replaces the whole content only when the two differ. The list is the one given to the
 * constructor or, in live mode, the local staff data narrowed to what the session may see. All
 * cards share one operation-log follower. A session without history access gets only a bar and a
 * notice.
 */
#include "features/staff/views/attendance_history_view.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/perms.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/attendance_history_card.h"
#include "features/staff/views/live_op_log.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvela {

namespace {

constexpr char16_t kHistoryGlyph = 0xE889;

QWidget *summaryMetric(const QString &label, const QString &value, const QString &name, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *caption = new QLabel(label, box);
    caption->setFont(phoneFont(10, 700));
    caption->setStyleSheet(QStringLiteral("color: #737687; letter-spacing: 0.6px;"));
    caption->setAlignment(Qt::AlignCenter);
    auto *shown = new QLabel(value, box);
    shown->setObjectName(name);
    shown->setFont(phoneFont(22, 800));
    shown->setStyleSheet(QStringLiteral("color: %1;").arg(MainAppColors::of(parent).kPrimaryColor().name()));
    shown->setAlignment(Qt::AlignCenter);
    col->addWidget(caption);
    col->addWidget(shown);
    return box;
}

QWidget *summaryCard(qsizetype count, const QString &hours, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("historySummary"));
    card->setStyleSheet(QStringLiteral("#historySummary { background: white; border: 1px solid #E6E0D6; border-radius: 14px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    // Both metrics get stretch 1, so they share the width equally and the fixed rule between them
    // stays in the middle.
    row->addWidget(summaryMetric(QStringLiteral("TOTAL SHIFTS"), QString::number(count), QStringLiteral("historyCount"), card), 1);
    auto *rule = new QFrame(card);
    rule->setFixedSize(1, 40);
    rule->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    row->addWidget(rule);
    row->addWidget(summaryMetric(QStringLiteral("TOTAL HOURS"), hours, QStringLiteral("historyHours"), card), 1);
    return card;
}

} // namespace

AttendanceHistoryView::AttendanceHistoryView(QList<AttendanceLog> logs, QString title, bool live, QWidget *parent)
    : QWidget(parent), logs_(std::move(logs)), title_(std::move(title)), live_(live) {
    setObjectName(QStringLiteral("AttendanceHistoryView"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!Perms::seesAttendanceHistory()) {
        // This window has no system back: without the bar a sales user could not leave.
        col->addWidget(new SubAppBar(title_, this));
        auto *notice = new QLabel(QStringLiteral("Shift history is not available for Sales."), this);
        notice->setObjectName(QStringLiteral("historyNotAvailable"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setFont(phoneFont(15, 600));
        col->addWidget(notice, 1);
        // Returning here leaves scroll_ and ops_ null and connects nothing; rebuild() tests
        // scroll_ for this case, because it is public and can still be called.
        return;
    }
    col->addWidget(new SubAppBar(title_, this, true));
    scroll_ = staffScrollArea(this, QStringLiteral("historyScroll"));
    col->addWidget(scroll_, 1);
    // Must exist before the first rebuild(), which hands it to every card it makes.
    ops_ = new LiveOpLog(this);
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, [this] { rebuild(); });
    rebuild();
}

QList<AttendanceLog> AttendanceHistoryView::shifts() const {
    if (!live_) return logs_;
    const QList<AttendanceLog> &all = AppData::staff().attendance();
    if (Perms::seesStaff()) return all;
    QList<AttendanceLog> own;
    // The staffId test matters because two empty optionals compare equal: a session with no member
    // id would otherwise be shown the shifts that name nobody.
    for (const AttendanceLog &log : all)
        if (log.staffId && log.staffId == AppData::staffMemberId()) own << log;
    return own;
}

void AttendanceHistoryView::rebuild() {
    if (!scroll_) return;
    const QList<AttendanceLog> now = shifts();
    // The cards follow the operation log themselves; a revision that changes no shift
    // leaves them, and the scroll position, alone.
    if (built_ && now == shown_) return;
    // built_ covers the first call: an empty list equals the initial shown_, and without the flag
    // the empty-state placeholder would never be drawn.
    built_ = true;
    shown_ = now;
    // Read before the content is taken out, because the bar's range and value do not survive
    // without a widget to scroll.
    const int scrolled = scroll_->verticalScrollBar()->value();
    // takeWidget() hands ownership back, so the old content must be deleted here; deleteLater()
    // lets any event still running in one of its cards finish first.
    if (QWidget *old = scroll_->takeWidget()) old->deleteLater();
    const CentredColumn frame = centredColumn(560, {16, 16, 16, 32});
    QWidget *content = frame.content;
    QWidget *column = frame.column;
    QVBoxLayout *col = frame.layout;
    if (now.isEmpty()) {
        col->addSpacing(96);
        col->addWidget(new EmptyStatePlaceholder(kHistoryGlyph, QStringLiteral("No attendance records"),
                                                 QStringLiteral("Shift logs will appear here once you clock in and out."),
                                                 column));
    } else {
        col->addWidget(summaryCard(now.size(), totalHoursLabel(now), column));
        col->addSpacing(12);
        for (const AttendanceLog &log : now) col->addWidget(new AttendanceHistoryCard(log, ops_, column));
    }
    col->addStretch(1);
    // The scroll area takes ownership of the content, which is set only once its layout is filled.
    scroll_->setWidget(content);
    // The bar clamps the value to its range, so a position beyond the end of a shorter list lands
    // on the nearest valid one.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

} // namespace corvela
