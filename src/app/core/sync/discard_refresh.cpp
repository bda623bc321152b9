#include "core/sync/op_replay.h"

#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/data/remote_branches_service.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/settings/data/appearance_remote.h"
#include "features/settings/data/appearance_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/data/remote_attendance_service.h"
#include "features/staff/data/remote_staff_service.h"

namespace corvela::sync {

namespace {

// After the server has answered: the same account, and still nothing of the record queued.
QCoro::Task<bool> mayApply(AppData::Generation started, QString domain, QString publicId) {
    if (!AppData::isCurrent(started)) co_return false;
    auto check = AppData::canApplyRemote(domain, publicId);
    const bool free = co_await check;
    co_return free && AppData::isCurrent(started);
}

QCoro::Task<void> refreshOrder(QString id, ApiClient client, AppData::Generation started) {
    RemoteOrdersService remote(std::move(client));
    auto fetch = remote.get(id);
    const Order server = co_await fetch;
    auto apply = mayApply(started, QStringLiteral("orders"), id);
    if (!co_await apply) co_return;
    if (AppData::orders().byId(id)) AppData::orders().update(server, false);
    else AppData::orders().addFirst(server, false);
}

QCoro::Task<void> refreshCustomer(QString id, ApiClient client, AppData::Generation started) {
    RemoteCustomersService remote(std::move(client));
    auto fetch = remote.get(id);
    const Customer server = co_await fetch;
    auto apply = mayApply(started, QStringLiteral("customers"), id);
    if (co_await apply) AppData::customers().add(server, false);
}

QCoro::Task<void> refreshBranch(QString id, ApiClient client, AppData::Generation started) {
    RemoteBranchesService remote(std::move(client));
    auto fetch = remote.get(id);
    const Branch server = co_await fetch;
    auto apply = mayApply(started, QStringLiteral("branches"), id);
    if (co_await apply) AppData::branches().add(server, false);
}

QCoro::Task<void> refreshStaff(QString id, ApiClient client, AppData::Generation started) {
    RemoteStaffService remote(std::move(client));
    auto fetch = remote.get(id);
    const StaffMember server = co_await fetch;
    auto apply = mayApply(started, QStringLiteral("staff"), id);
    if (!co_await apply) co_return;
    StaffWriteOptions options;
    options.enqueueSync = false;
    if (AppData::staff().byId(id)) AppData::staff().update(server, options);
    else AppData::staff().add(server, options);
}

QCoro::Task<void> refreshAttendance(QString id, Json payload, ApiClient client, AppData::Generation started) {
    const Json *staffValue = json::find(payload, "staffId");
    std::optional<QString> staffId;
    if (staffValue && !json::anyToText(*staffValue).isEmpty()) staffId = json::anyToText(*staffValue);
    RemoteAttendanceService remote(std::move(client));
    auto fetch = remote.history(staffId);
    const QList<AttendanceLog> server = co_await fetch;
    auto apply = mayApply(started, QStringLiteral("attendance"), id);
    if (!co_await apply) co_return;
    auto save = AppData::staff().saveAttendanceRemote(server);
    co_await save;
}

QCoro::Task<void> refreshSettings(QString id, ApiClient client, AppData::Generation started) {
    RemoteAttendanceService remote(std::move(client));
    auto fetch = remote.settings();
    const AttendanceSettings server = co_await fetch;
    auto apply = mayApply(started, QStringLiteral("attendanceSettings"), id);
    if (!co_await apply) co_return;
    auto save = AppData::attendanceSettings().save(server, false);
    co_await save;
}

QCoro::Task<void> refreshAppearance(QString id, ApiClient client, AppData::Generation started) {
    AppearanceRemote remote(std::move(client));
    auto fetch = remote.fetch();
    const ShopAppearance server = co_await fetch;
    auto apply = mayApply(started, QStringLiteral("appearance"), id);
    if (!co_await apply) co_return;
    auto save = AppData::appearance().save(server, false);
    co_await save;
}

} // namespace

QCoro::Task<void> refreshDiscarded(OpLogEntry entry, ApiClient client) {
    if (!entry.publicId) co_return;
    const QString id = *entry.publicId;
    const AppData::Generation started = AppData::generation();
    const QString &domain = entry.domain;
    if (domain == QLatin1String("orders")) {
        auto task = refreshOrder(id, std::move(client), started);
        co_await task;
    } else if (domain == QLatin1String("customers")) {
        auto task = refreshCustomer(id, std::move(client), started);
        co_await task;
    } else if (domain == QLatin1String("branches")) {
        auto task = refreshBranch(id, std::move(client), started);
        co_await task;
    } else if (domain == QLatin1String("staff")) {
        auto task = refreshStaff(id, std::move(client), started);
        co_await task;
    } else if (domain == QLatin1String("attendance")) {
        const Json payload = json::parseText(entry.payloadJson, QStringLiteral("The operation payload"));
        auto task = refreshAttendance(id, payload, std::move(client), started);
        co_await task;
    } else if (domain == QLatin1String("attendanceSettings")) {
        auto task = refreshSettings(id, std::move(client), started);
        co_await task;
    } else if (domain == QLatin1String("appearance")) {
        auto task = refreshAppearance(id, std::move(client), started);
        co_await task;
    }
}

} // namespace corvela::sync
