#include "core/sync/op_replay.h"

#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/db/state_keys.h"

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

// The server's profile noted before an update went, or nothing when it cannot be read.
std::optional<Json> notedProfile(const QString &text) {
    try {
        return json::parseObjectText(text, QStringLiteral("The noted shop profile"));
    } catch (...) {
        return std::nullopt;
    }
}

// The server's profile noted before a row's first attempt, or nothing when there is none
// or it cannot be read.
QCoro::Task<std::optional<Json>> sentNote(QString key) {
    auto read = AppData::db().stateValue(key);
    const std::optional<QString> text = co_await read;
    co_return text ? notedProfile(*text) : std::nullopt;
}

// Stored before the request goes, so that a quit or a crash while it is out keeps it.
QCoro::Task<void> noteBeforeFirstAttempt(QString key, Json held) {
    auto write = AppData::db().transaction(
        [key, text = jsonText(held)](DbConnection &c) { queries::setStateValue(c, key, text); });
    co_await write;
}

// What of a profile update the server lacks, judged field by field against the profile it
// held before the update went: a field it still holds as it was is missing; one changed
// since to anything else was changed elsewhere (after the update arrived, or before) and
// stays as the server has it. Gives the server's profile with the missing fields put
// back, or nothing when none is missing.
std::optional<Json> stillMissing(const Json &sending, const Json &before, const Json &now) {
    Json merged = now;
    bool missing = false;
    for (const auto &[key, value] : sending.items()) {
        const auto held = now.find(key);
        const Json heldValue = held == now.end() ? Json(nullptr) : *held;
        if (heldValue == value) continue;
        const auto was = before.find(key);
        if (was == before.end() || *was != heldValue) continue;
        merged[key] = value;
        missing = true;
    }
    if (!missing) return std::nullopt;
    return merged;
}

// The server's profile is stored only while the local one is still what the row sent.
void foldShopBack(const OpLogEntry &entry, const ShopProfile &server) {
    const std::optional<ShopProfile> &local = AppData::shop().shop();
    const QString localText = local ? jsonText(local->toJson()) : QStringLiteral("null");
    if (localText == entry.payloadJson) AppData::shop().save(server, false);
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
    RemoteShopService remote(context->client);
    const Json profile = RemoteShopService::toBackend(RemoteShopService::fromBackend(payload));
    // The update carries no key: one that failed may have been applied all the same (behind
    // a 502 or a lost answer), and sent again whole it would undo what another device changed
    // since. The server's profile from before the first attempt tells each later one what
    // of the row arrived; the note leaves only with the row.
    const QString noteKey = state_keys::shopProfileSent(entry.opId);
    auto readNote = sentNote(noteKey);
    const std::optional<Json> before = co_await readNote;
    auto fetch = remote.fetch();
    const ShopProfile held = co_await fetch;
    if (!context->current()) co_return;
    context->foldBack = [noteKey](DbConnection &c) { queries::deleteStateValue(c, noteKey); };
    const Json heldJson = RemoteShopService::toBackend(held);
    const std::optional<Json> sending = before ? stillMissing(profile, *before, heldJson) : profile;
    if (!sending) {
        foldShopBack(entry, held);
        co_return;
    }
    if (!before) {
        auto noting = noteBeforeFirstAttempt(noteKey, heldJson);
        co_await noting;
    }
    auto send = remote.update(RemoteShopService::fromBackend(*sending));
    const ShopProfile server = co_await send;
    if (!context->current()) co_return;
    foldShopBack(entry, server);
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
