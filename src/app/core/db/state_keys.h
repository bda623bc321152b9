#pragma once

// The keys of the state table (sync_state), one database per account.

#include <QDate>
#include <QString>

namespace corvela::state_keys {

inline const QString kShopCacheOwner = QStringLiteral("shop_cache_owner_v1");
inline const QString kStaffCacheUser = QStringLiteral("staff_cache_user_v1");
inline const QString kStaffMember = QStringLiteral("staff_member_v1");
inline const QString kStaffBranch = QStringLiteral("staff_branch_v1");
inline const QString kStaffRole = QStringLiteral("staff_role_v1");
inline const QString kPrefsMigrated = QStringLiteral("prefs_migrated_v1");
// The legacy preference entries the one-time import could not read, kept as they were.
inline const QString kPrefsSkipped = QStringLiteral("prefs_import_skipped_v1");
inline const QString kDemoCleanup = QStringLiteral("demo_cleanup_v1");
inline const QString kShopAppearance = QStringLiteral("shop_appearance_v1");
inline const QString kAttendanceSettings = QStringLiteral("attendance_settings_v1");

// The identifier a customer the server re-keyed goes by now, kept under the one it had:
// a write or an operation naming the old one lands on the customer.
QString customerRekeyed(const QString &oldId);
// The run of the program that last let go of the former identifiers nothing names.
inline const QString kCustomerRekeyedRun = QStringLiteral("customer_rekeyed_run_v1");
// The log's sequence of the customer's last logged write: an answer to an operation queued
// before it says less of the customer than the row does, even once that write went out.
QString customerWritten(const QString &id);
// A shop-profile update: the server's profile as it was just before its first attempt,
// kept until its row leaves, to tell each later attempt what of the update arrived.
QString shopProfileSent(const QString &opId);
// Marks a customer made in a staff session that the server has not met yet: it reaches
// the server inside an order, and the edits queued for it wait until then.
QString customerUnsent(const QString &id);
// A user's saved notices.
QString notificationInbox(const QString &userId);
// A cached dashboard answer: "analytics_v1_<period>", and for "thisMonth" also
// "_<year>_<month>" (month without padding) of `today`.
QString analyticsCache(const QString &periodName, const QDate &today);

} // namespace corvela::state_keys
