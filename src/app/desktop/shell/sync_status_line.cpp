/*
 * Shows the sync state as one line of icon and text, and emits clicked() for a mouse click or an
 * activating key. Signals from the sync engine, the desktop refresher and the sign-in state, and
 * the watch on failed operations, lead to refresh(), which takes a new status from
 * SyncStatus::current() and writes it to the labels and the tooltip. current() gathers the live
 * values and evaluate() ranks them. Hover and focus change the painted background alone.
 */
#include "desktop/shell/sync_status_line.h"

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/network/api_client.h"
#include "core/sync/failed_ops.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "desktop/controls/icons.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/elided_label.h"
#include "features/auth/data/auth_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace corvela::desk {

namespace {

constexpr char16_t kCloudOff = 0xE2C1;
constexpr char16_t kSync = 0xE627;
constexpr char16_t kCloudDone = 0xE2BF;

char16_t iconFor(SyncStatus::Kind kind) {
    switch (kind) {
    case SyncStatus::Kind::offline: return kCloudOff;
    case SyncStatus::Kind::attention: return glyphs::kWarning;
    case SyncStatus::Kind::syncing: return kSync;
    case SyncStatus::Kind::saved: return kCloudDone;
    }
    // Reached only by a value outside the enumerators; it keeps a return on that path too.
    return kCloudDone;
}


} // namespace

// The order of the tests is the ranking: offline with a refused change gives attention, and
// offline during a running sync gives offline, not "Syncing".
SyncStatus SyncStatus::evaluate(bool offline, bool needsReview, bool syncing, bool refreshing) {
    if (needsReview) return {Kind::attention, QStringLiteral("Changes need attention"), true};
    if (offline) return {Kind::offline, QStringLiteral("Offline \u00B7 saving on this PC"), true};
    if (syncing || refreshing) return {Kind::syncing, QStringLiteral("Syncing\u2026"), false};
    return {Kind::saved, QStringLiteral("All changes saved"), false};
}

SyncStatus SyncStatus::current(qsizetype refusedChanges) {
    const std::optional<QString> &error = OpLogSync::lastError();
    // The missing connection is recognised by its message text, so the engine has to report
    // exactly this constant; another wording would count as an error that needs review.
    const bool noConnection = error && *error == ApiClient::kOfflineMessage;
    return evaluate(authState().offline() || noConnection, refusedChanges > 0 || (error && !noConnection),
                    OpLogSync::isSyncing(), DesktopRefresh::instance().busy());
}

QString SyncStatus::tooltip(const std::optional<QDateTime> &lastRefreshedAt) {
    if (!lastRefreshedAt) return QStringLiteral("Press F5 to refresh");
    return QStringLiteral("Last refreshed ") + lastRefreshedAt->toLocalTime().toString(QStringLiteral("HH:mm")) +
           QStringLiteral(" \u00B7 F5 to refresh");
}

SyncStatusLine::SyncStatusLine(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("syncStatus"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QStringLiteral("Opens the sync settings"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(8);
    icon_ = new QLabel(this);
    icon_->setFont(iconFont(14));
    row->addWidget(icon_);
    auto *text = new ElidedLabel(this);
    text->setObjectName(QStringLiteral("syncStatusText"));
    text->setFont(desktopFont(12, 600));
    text_ = text;
    // The stretch gives the text the width the icon leaves.
    row->addWidget(text_, 1);

    connect(OpLogSync::notifier(), &OpLogSyncNotifier::isSyncingChanged, this, &SyncStatusLine::refresh);
    connect(OpLogSync::notifier(), &OpLogSyncNotifier::lastErrorChanged, this, &SyncStatusLine::refresh);
    connect(&DesktopRefresh::instance(), &DesktopRefresh::changed, this, &SyncStatusLine::refresh);
    connect(&authState(), &AuthState::changed, this, &SyncStatusLine::refresh);
    // The engine's error names only the latest failure: a refused change still waits for
    // review when the next drain found no connection.
    if (AppData::hasDatabase())
        watchFailedOps(AppData::db(), this, [this](std::vector<OpLogEntry> refused) {
            // Kept in a member because the other signals also call refresh() and need the last
            // known count.
            refused_ = qsizetype(refused.size());
            refresh();
        });
    // The first fill has to come after both labels exist; the connections report only later
    // changes.
    refresh();
}

void SyncStatusLine::mouseReleaseEvent(QMouseEvent *event) {
    // Letting go outside the widget emits nothing, so a press can be cancelled by dragging off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void SyncStatusLine::keyPressEvent(QKeyEvent *event) {
    // Qt reports the main Return key and the keypad's Enter as different keys.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SyncStatusLine::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    // The background depends on hovered_, so the change shows only after a repaint.
    update();
    QWidget::enterEvent(event);
}

void SyncStatusLine::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void SyncStatusLine::paintEvent(QPaintEvent *) {
    if (!hovered_ && !hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Hover wins over focus when both hold: alpha 20 of 255 against 12.
    p.setBrush(QColor(255, 255, 255, hovered_ ? 20 : 12));
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 0, -2, 0), 6, 6);
}

void SyncStatusLine::refresh() {
    status_ = SyncStatus::current(refused_);
    const QColor colour = status_.highlighted ? desktopThemeAt(this)->brand().highlight : QColor(255, 255, 255, 178);
    // The plain state gives "color: rgba(255, 255, 255, 178);", where the alpha runs from 0 to 255
    // and 178 is about 70 %.
    const QString style = QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
    icon_->setText(glyphText(iconFor(status_.kind)));
    icon_->setStyleSheet(style);
    text_->setStyleSheet(style);
    text_->setFullText(status_.text);
    setToolTip(SyncStatus::tooltip(DesktopRefresh::instance().lastRefreshedAt()));
}

} // namespace corvela::desk
