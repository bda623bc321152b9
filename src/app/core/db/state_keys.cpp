/*
 * Builds the state-table keys that depend on a value, by putting a fixed prefix before an
 * identifier or a period name.
 */
#include "core/db/state_keys.h"

namespace corvela::state_keys {

QString customerRekeyed(const QString &oldId) { return QStringLiteral("customer_rekeyed_v1:") + oldId; }

QString customerWritten(const QString &id) { return QStringLiteral("customer_written_v1:") + id; }

QString shopProfileSent(const QString &opId) { return QStringLiteral("shop_profile_sent_v1:") + opId; }

QString customerUnsent(const QString &id) { return QStringLiteral("customer_unsent_v1:") + id; }

QString notificationInbox(const QString &userId) { return QStringLiteral("notification_inbox_v2:") + userId; }

QString analyticsCache(const QString &periodName, const QDate &today) {
    QString key = QStringLiteral("analytics_v1_") + periodName;
    // The month keeps one month's answer from being read in the next: March 2031 gives
    // "analytics_v1_thisMonth_2031_3". Other periods have one key whatever the day.
    if (periodName == QLatin1String("thisMonth"))
        key += QStringLiteral("_%1_%2").arg(today.year()).arg(today.month());
    return key;
}

} // namespace corvela::state_keys
