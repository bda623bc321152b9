/*
 * Brings the server's shift rules, staff and shift history into local storage, in that order. The
 * members come from the whole-team list for an owner, else from staffSessionMembers(), which
 * stores the session before it asks what the role may see. The generation taken at the start is
 * tested again between the steps, so replies fetched for one account are not stored under the
 * next.
 */
#include "features/staff/data/attendance_refresh.h"

#include "core/data/app_data.h"
#include "core/data/perms.h"
#include "core/errors.h"
#include "core/network/api_payload.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/data/remote_attendance_service.h"
#include "features/staff/data/remote_staff_service.h"

namespace corvela {

namespace {

// After the session's facts are stored: the whole team for a role that sees the staff
// screens (its Staff page lists them and counts who is on shift), else the signed-in
// member alone.
QCoro::Task<QList<StaffMember>> staffSessionMembers(ApiClient client, AppData::Generation started) {
    const Json session = co_await client.requestJson(QStringLiteral("GET"), QStringLiteral("/api/v1/session"));
    // This empty list does not mean an empty team: refreshAttendance() repeats the test before it
    // uses the result.
    if (!AppData::isCurrent(started)) co_return {};
    co_await AppData::setStaffSession(api::dataObject(session));
    if (!AppData::isCurrent(started)) co_return {};
    const std::optional<QString> memberId = AppData::staffMemberId();
    // Tested before the role is looked at, so a session without a member id fails for either kind
    // of role.
    if (!memberId || memberId->isEmpty())
        throw StateError(QStringLiteral("The session names no staff member"));
    if (Perms::seesStaff()) co_return co_await RemoteStaffService(client).listAll();
    const StaffMember member = co_await RemoteStaffService(client).get(*memberId);
    co_return QList<StaffMember>{member};
}

QCoro::Task<void> refreshAttendance(ApiClient client) {
    const AppData::Generation started = AppData::generation();
    RemoteAttendanceService attendance(client);
    const AttendanceSettings settings = co_await attendance.settings();
    if (!AppData::isCurrent(started)) co_return;

    QList<StaffMember> members;
    if (AppData::isOwner()) {
        members = co_await RemoteStaffService(client).listAll();
    } else {
        auto session = staffSessionMembers(client, started);
        members = co_await session;
    }
    if (!AppData::isCurrent(started)) co_return;
    const QList<AttendanceLog> history = co_await attendance.history();
    if (!AppData::isCurrent(started)) co_return;

    // The repository keeps the rules while a local change of them is queued.
    auto saveRules = AppData::attendanceSettings().save(settings, false);
    co_await saveRules;
    if (!AppData::isCurrent(started)) co_return;

    for (const StaffMember &member : members) {
        auto check = AppData::canApplyRemote(QStringLiteral("staff"), member.id);
        const bool free = co_await check;
        if (!AppData::isCurrent(started)) co_return;
        // A member that may not be overwritten keeps its stored version, and the loop goes on with
        // the others.
        if (!free) continue;
        StaffWriteOptions options;
        // Values that came from the server must not be queued to go back to it.
        options.enqueueSync = false;
        DriftStaffRepository &staff = AppData::staff();
        if (staff.byId(member.id)) staff.update(member, options);
        else staff.add(member, options);
    }
    if (!AppData::isCurrent(started)) co_return;
    // add() and update() only queue their writes. The flush waits for them and brings a failure to
    // the caller before the history of these members is stored.
    co_await AppData::staff().flush();
    if (!AppData::isCurrent(started)) co_return;
    auto saveHistory = AppData::staff().saveAttendanceRemote(history);
    co_await saveHistory;
}

} // namespace

QCoro::Task<void> AttendanceRefresh::refresh() { return refreshAttendance(client_); }

} // namespace corvela
