#pragma once

// The state behind AppData, shared by the files that make up the facade (state and
// counters; opening, accounts and closing; the sync glue; work across repositories).
// Nothing outside them includes it.

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/db/app_database.h"
#include "core/db/db_write_queue.h"
#include "core/errors.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/notifications/data/notification_repository.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QLoggingCategory>

#include <memory>

namespace corvela {

Q_DECLARE_LOGGING_CATEGORY(lcAppData)

namespace appdata_state {

struct State {
    std::unique_ptr<AppDatabase> db;
    quint64 databaseSerial = 0;
    std::unique_ptr<DbWriteQueue> queue;
    std::unique_ptr<AppearanceRepository> appearance;
    std::unique_ptr<AttendanceSettingsRepository> attendanceSettings;
    std::unique_ptr<NotificationRepository> notifications;
    std::unique_ptr<DriftOrdersRepository> orders;
    std::unique_ptr<DriftCustomersRepository> customers;
    std::unique_ptr<DriftBranchesRepository> branches;
    std::unique_ptr<DriftStaffRepository> staff;
    std::unique_ptr<DriftShopProfileRepository> shop;

    int revision = 0;
    int localOrderRevision = 0;
    std::optional<QString> lastChangedOrderId;
    QString databaseName = AppData::kDefaultDatabase;
    bool initialised = false;
    std::optional<QString> cacheOwner;
    std::optional<QString> cacheUser;
    std::optional<QString> staffMemberId;
    std::optional<QString> staffBranchId;
    std::optional<QString> staffRoleName;

    AppData::DatabaseFactory factory;
    AppData::LegacyImport legacyImport;
    AppData::DemoCleanup demoCleanup;

    // Set when the shutdown begins: no database opens after it.
    bool closing = false;
    // This run of the program: what is done once per run (the pruning of former customer
    // identifiers) is done at the first load of a database in it.
    QString run;
};

State &state();

template <typename T> T &need(const std::unique_ptr<T> &p) {
    if (!p) throw StateError(QStringLiteral("The local data is not loaded yet."));
    return *p;
}

// Raises the revision; returns its value from before.
int raiseRevision(bool atOnce = false);

} // namespace appdata_state
} // namespace corvela
