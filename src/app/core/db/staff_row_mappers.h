#pragma once

#include "core/db/records.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvela {

struct StaffMemberRowMapper {
    // The caller resolves the member's shift records.
    static StaffMember toModel(const StaffMemberRow &row, QList<AttendanceLog> attendance);
    static StaffMembersCompanion toCompanion(const StaffMember &member, const QString &uuid, const QDateTime &now);
};

struct AttendanceLogRowMapper {
    // session_json holds the whole record; the display columns beside it win. Without
    // an id of its own the record takes the row key. Throws FormatError for text that
    // is not JSON, TypeError for JSON that is not an object, and what
    // AttendanceLog::fromJson throws.
    static AttendanceLog toModel(const AttendanceLogRow &row, const std::optional<QString> &staffId = std::nullopt);
};

} // namespace corvela
