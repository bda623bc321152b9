#pragma once

#include "features/staff/models/staff_member.h"

#include <QDateTime>
#include <QString>

namespace corvela {

// A member just taken on: a fresh identifier, active, joined on now's local date, at the
// main branch, with the ratings and metrics every new hire starts with. The name, role,
// contact details and work location are the caller's to fill in.
StaffMember newHire(const QDateTime &now);

// "March 5, 2026": the day a member joined, in local time.
QString joinedDateText(const QDateTime &at);

} // namespace corvela
