#pragma once

#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvela {

// "hh:mm:ss" of a running shift: negative counts as zero, the hours are never capped
// (100 hours read "100:00:00").
QString shiftDurationText(qint64 seconds);

bool isOpenShift(const AttendanceLog &log);

// Who is "on shift now" wherever it is counted, filtered or labelled: the members with a
// shift clocked in and not yet out, whatever day it began (a night shift runs past
// midnight, and a shift left open runs on the attendance screens until it is clocked out).
// A member's stored status does not follow the clock, so it cannot tell. Deactivating a
// member does not end their shift: it stays open here and on the server until they are
// clocked out, so until then they count as on shift like anyone else.
QSet<QString> onShiftNow(const QList<StaffMember> &members, const QList<AttendanceLog> &logs);

// The open shifts, the rows the attendance history marks "On shift".
qsizetype openShiftCount(const QList<AttendanceLog> &logs);

// The status a member is shown with: On Shift while in `onShift` (see onShiftNow); a
// stored On Shift without an open shift reads Active; otherwise as stored.
StaffStatus shownStaffStatus(const StaffMember &member, const QSet<QString> &onShift);

// Whom the owner may pick to clock in or out: the members not deactivated, and a
// deactivated one only while on shift, so that shift can be clocked out; never to clock in.
QList<StaffMember> clockableMembers(const QList<StaffMember> &members, const QList<AttendanceLog> &logs);

// What deactivating this member adds to its confirmation while they are on shift, else
// nothing.
std::optional<QString> onShiftDeactivationNote(const StaffMember &member, const QList<AttendanceLog> &logs);

// The first open shift of this member in the list's order.
std::optional<AttendanceLog> openShiftOf(const QList<AttendanceLog> &logs, const std::optional<QString> &staffId);

// Whether clocking out at `at` must ask why: before the expected end, under the rule
// the shift recorded when it began (not today's setting).
bool needsEarlyLeaveReason(const AttendanceLog &open, const QDateTime &at);

// "March 5, 2026": the day a member joined, in local time.
QString joinedDateText(const QDateTime &at);

// A member just hired at `at`: a new identifier and the starting ratings and tiles.
// Name, role, contact and branch are the caller's.
StaffMember newStaffMember(const QDateTime &at);

// The sum of the shifts' leading hour figures, one decimal: "15.5 hrs".
QString totalHoursLabel(const QList<AttendanceLog> &logs);

} // namespace corvela
