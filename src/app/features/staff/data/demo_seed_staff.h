#pragma once

#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

#include <QList>

namespace corvela {

// The sample staff that older versions placed on a device, as the reference that the
// clean-up of unchanged demo data compares stored members with.
QList<StaffMember> demoSeedStaff();

// The sample shift records that belonged to no member.
QList<AttendanceLog> demoSeedUnassignedAttendance();

} // namespace corvela
