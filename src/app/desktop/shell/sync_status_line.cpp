#include "desktop/shell/sync_status_line.h"

#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "desktop/controls/icons.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/elided_label.h"
#include "features/auth/data/auth_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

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
    return kCloudDone;
}


} // namespace

SyncStatus SyncStatus::evaluate(bool offlineSession, bool hasSyncError, bool syncing, bool refreshing) {
    if (offlineSession) return {Kind::offline, QStringLiteral("Offline \u00B7 saving on this PC"), true};
    if (hasSyncError) return {Kind::attention, QStringLiteral("Changes need attention"), true};
    if (syncing || refreshing) return {Kind::syncing, QStringLiteral("Syncing\u2026"), false};
    return {Kind::saved, QStringLiteral("All changes saved"), false};
}

SyncStatus SyncStatus::current() {
    return evaluate(authState().offline(), OpLogSync::lastError().has_value(), OpLogSync::isSyncing(),
                    DesktopRefresh::instance().busy());
}

QString SyncStatus::tooltip(const std::optional<QDateTime> &lastRefreshedAt) {
    if (!lastRefreshedAt) return QStringLiteral("Press F5 to refresh");
    return QStringLiteral("Last refreshed ") + lastRefreshedAt->toLocalTime().toString(QStringLiteral("HH:mm")) +
           QStringLiteral(" \u00B7 F5 to refresh");
}

SyncStatusLine::SyncStatusLine(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("syncStatus"));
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
    row->addWidget(text_, 1);

    connect(OpLogSync::notifier(), &OpLogSyncNotifier::isSyncingChanged, this, &SyncStatusLine::refresh);
    connect(OpLogSync::notifier(), &OpLogSyncNotifier::lastErrorChanged, this, &SyncStatusLine::refresh);
    connect(&DesktopRefresh::instance(), &DesktopRefresh::changed, this, &SyncStatusLine::refresh);
    connect(&authState(), &AuthState::changed, this, &SyncStatusLine::refresh);
    refresh();
}

void SyncStatusLine::refresh() {
    status_ = SyncStatus::current();
    const QColor colour = status_.highlighted ? desktopThemeAt(this)->brand().highlight : QColor(255, 255, 255, 178);
    const QString style = QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
    icon_->setText(glyphText(iconFor(status_.kind)));
    icon_->setStyleSheet(style);
    text_->setStyleSheet(style);
    text_->setFullText(status_.text);
    setToolTip(SyncStatus::tooltip(DesktopRefresh::instance().lastRefreshedAt()));
}

} // namespace corvela::desk
