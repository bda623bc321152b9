/*
 * Picks the largest whole unit that fits the elapsed time and falls back to the calendar date from
 * 24 hours on.
 */
#include "desktop/pages/notifications/notice_when.h"

namespace corvela::desk {

QString noticeWhen(const std::optional<QDateTime> &createdAt, const QDateTime &now) {
    if (!createdAt || !createdAt->isValid()) return {};
    const QDateTime local = createdAt->toLocalTime();
    const qint64 seconds = local.secsTo(now.toLocalTime());
    if (seconds < 60) return QStringLiteral("Just now");
    // Integer division rounds down: 119 seconds gives 1 min, and 7199 seconds gives 1 h.
    if (seconds < 3600) return QStringLiteral("%1 min ago").arg(seconds / 60);
    if (seconds < 24 * 3600) return QStringLiteral("%1 h ago").arg(seconds / 3600);
    const QDate day = local.date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

} // namespace corvela::desk
