#include "core/sync/op_replay.h"

#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/data/remote_branches_service.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/notifications/data/notification_remote.h"
#include "features/settings/data/appearance_remote.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/data/remote_attendance_service.h"
#include "features/staff/data/remote_staff_service.h"

#include <QStringList>

namespace corvela::sync {

namespace {

const QString kNeedsStaff = QStringLiteral("An older attendance record needs a staff identity before syncing.");

bool refusedMark(const ApiError &error) { return error.code() == 404 || error.code() == 403; }

// Nothing is sent for a delete without a record identifier.
template <typename Remote>
QCoro::Task<void> sendDelete(Remote remote, OpLogEntry entry, Json payload) {
    const QString id = recordId(entry, payload);
    if (id.isEmpty()) co_return;
    auto send = remote.remove(id, entry.opId);
    co_await send;
}

} // namespace

QCoro::Task<void> replayBranch(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    RemoteBranchesService remote(context->client);
    if (entry.verb == kDelete) {
        auto task = sendDelete(remote, std::move(entry), std::move(payload));
        co_await task;
        co_return;
    }
    const Branch branch = Branch::fromJson(payload);
    auto send = entry.verb == kCreate ? remote.create(branch, entry.opId) : remote.update(branch, entry.opId);
    const Branch server = co_await send;
    if (!context->current()) co_return;
    const std::optional<Branch> local = AppData::branches().byId(branch.id);
    if (local && jsonText(local->toJson()) == entry.payloadJson) AppData::branches().update(server, false);
}

QCoro::Task<void> replayStaff(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    RemoteStaffService remote(context->client);
    if (entry.verb == kDelete) {
        auto task = sendDelete(remote, std::move(entry), std::move(payload));
        co_await task;
        co_return;
    }
    const StaffMember member = StaffMember::fromJson(payload);
    // Sent again with every attempt; the drain deletes it once the row has succeeded.
    auto readPin = context->tokens.readPendingPin(entry.opId);
    const std::optional<QString> pin = co_await readPin;
    auto send = entry.verb == kCreate ? remote.create(member, entry.opId, pin) : remote.update(member, entry.opId, pin);
    const StaffMember server = co_await send;
    if (!context->current()) co_return;
    const std::optional<StaffMember> local = AppData::staff().byId(member.id);
    if (local && jsonText(local->toJson()) == entry.payloadJson) {
        StaffWriteOptions options;
        options.enqueueSync = false;
        AppData::staff().update(server, options);
    }
}

QCoro::Task<void> replayAttendance(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    const Json *staffValue = json::find(payload, "staffId");
    const QString staffId = staffValue ? json::anyToText(*staffValue) : QString();
    if (staffId.isEmpty()) throw refusal(kNeedsStaff);
    std::optional<AttendanceLog> log;
    if (entry.verb == QLatin1String("clockIn")) {
        RemoteAttendanceService remote(context->client);
        auto send = remote.clockIn(payload, entry.opId);
        log = co_await send;
    } else if (entry.verb == QLatin1String("clockOut")) {
        RemoteAttendanceService remote(context->client);
        auto send = remote.clockOut(entry.publicId.value_or(QString()), payload, entry.opId);
        log = co_await send;
    } else {
        RemoteStaffService remote(context->client);
        auto send = remote.logAttendance(payload, entry.opId);
        const Json answer = co_await send;
        if (json::find(answer, "id")) {
            AttendanceLog read = AttendanceLog::fromJson(answer);
            read.staffId = staffId;
            log = read;
        }
    }
    if (!log || !context->current()) co_return;
    QList<AttendanceLog> logs{*log};
    auto save = AppData::staff().saveAttendanceRemote(logs, entry.opId);
    co_await save;
}

QCoro::Task<void> replayAppearance(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    AppearanceRemote remote(context->client);
    auto send = remote.save(std::move(payload), entry.opId);
    const ShopAppearance server = co_await send;
    if (!context->current()) co_return;
    auto save = AppData::appearance().save(server, false, entry.opId);
    co_await save;
}

QCoro::Task<void> replayAttendanceSettings(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    RemoteAttendanceService remote(context->client);
    auto send = remote.saveSettings(std::move(payload), entry.opId);
    const AttendanceSettings server = co_await send;
    if (!context->current()) co_return;
    auto save = AppData::attendanceSettings().save(server, false, entry.opId);
    co_await save;
}

QCoro::Task<void> replayShop(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    const ShopProfile profile = RemoteShopService::fromBackend(payload);
    RemoteShopService remote(context->client);
    auto send = remote.update(profile);
    const ShopProfile server = co_await send;
    if (!context->current()) co_return;
    const std::optional<ShopProfile> &local = AppData::shop().shop();
    const QString localText = local ? jsonText(local->toJson()) : QStringLiteral("null");
    if (localText == entry.payloadJson) AppData::shop().save(server, false);
}

QCoro::Task<void> replayNotifications(OpLogEntry, Json payload, std::shared_ptr<ReplayContext> context) {
    QStringList ids;
    for (const Json &id : json::readArray(payload, "ids")) ids << json::toString(id);
    NotificationRemote remote(context->client);
    bool oneByOne = false;
    try {
        auto send = remote.markRead(ids);
        co_await send;
    } catch (const ApiError &error) {
        if (!refusedMark(error)) throw;
        oneByOne = true;
    }
    if (!oneByOne) co_return;
    // One unknown or foreign notice refuses the batch; the others still count.
    for (const QString &id : ids) {
        try {
            QStringList single{id};
            auto send = remote.markRead(single);
            co_await send;
        } catch (const ApiError &error) {
            if (!refusedMark(error)) throw;
        }
    }
}

} // namespace corvela::sync
