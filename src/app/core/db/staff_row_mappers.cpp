/*
 * Translates staff members and their shift records between database rows and the application's
 * models. Members go both ways, with role and status turned into text names for storage and back
 * again on reading. Shift records are only read here: the row's columns are laid over the stored
 * JSON, and the merged object goes to AttendanceLog::fromJson.
 */
#include "core/db/staff_row_mappers.h"

#include "core/db/db_repository.h"

#include "core/errors.h"

namespace corvela {

StaffMember StaffMemberRowMapper::toModel(const StaffMemberRow &row, QList<AttendanceLog> attendance) {
    StaffMember m;
    // A null public id becomes an empty string; toCompanion passes the id through nullIfEmpty on
    // the way back.
    m.id = row.publicId.value_or(QString());
    m.name = row.name;
    m.role = staffRoleFromName(row.role);
    m.status = staffStatusFromName(row.status);
    m.email = row.email;
    m.phone = row.phone;
    m.workLocation = row.workLocation;
    m.branchPublicId = row.branchPublicId;
    m.joinedDate = row.joinedDate;
    m.shiftNote = row.shiftNote;
    m.performanceRating = row.performanceRating;
    m.shiftReliability = row.shiftReliability;
    m.reliabilityLabel = row.reliabilityLabel;
    m.reliabilityNote = row.reliabilityNote;
    m.metric1Label = row.metric1Label;
    m.metric1Value = row.metric1Value;
    m.metric2Label = row.metric2Label;
    m.metric2Value = row.metric2Value;
    m.attendance = std::move(attendance);
    m.deactivated = row.deactivated;
    return m;
}

AttendanceLog AttendanceLogRowMapper::toModel(const AttendanceLogRow &row, const std::optional<QString> &staffId) {
    // With exceptions switched off, unparsable text, an empty string included, comes back as a
    // discarded value instead of throwing.
    Json session = Json::parse(row.sessionJson.toStdString(), nullptr, false);
    if (session.is_discarded())
        throw FormatError(QStringLiteral("The stored shift record is not JSON: ") + row.sessionJson);
    if (!session.is_object()) throw TypeError(QStringLiteral("The stored shift record is not a JSON object."));

    Json map = Json::object();
    for (auto it = session.begin(); it != session.end(); ++it) map[it.key()] = it.value();
    const auto id = session.find("id");
    // A missing or null id takes the row key; an empty string counts as an id and stays.
    if (id == session.end() || id->is_null()) map["id"] = json::str(row.uuid);
    if (staffId) map["staffId"] = json::str(*staffId);
    // From here the columns overwrite the copied keys: a stored status "a" beside a column holding
    // "b" reaches the model as "b", while keys without a column keep their stored value.
    map["dateLabel"] = json::str(row.dateLabel);
    map["shiftType"] = json::str(row.shiftType);
    map["status"] = json::str(row.status);
    map["checkIn"] = json::str(row.checkIn);
    map["checkOut"] = json::optStr(row.checkOut);
    map["totalHours"] = json::str(row.totalHours);
    map["overtime"] = json::str(row.overtime);
    return AttendanceLog::fromJson(map);
}

// The member's attendance list does not go into the row, and updatedAt is the time the caller
// passes in.
StaffMembersCompanion StaffMemberRowMapper::toCompanion(const StaffMember &m, const QString &uuid, const QDateTime &now) {
    StaffMembersCompanion row;
    row.uuid = uuid;
    row.publicId = nullIfEmpty(m.id);
    row.name = m.name;
    row.role = staffRoleName(m.role);
    row.status = staffStatusName(m.status);
    row.email = m.email;
    row.phone = m.phone;
    row.workLocation = m.workLocation;
    row.branchPublicId = m.branchPublicId;
    row.joinedDate = m.joinedDate;
    row.shiftNote = m.shiftNote;
    row.performanceRating = m.performanceRating;
    row.shiftReliability = qint64(m.shiftReliability);
    row.reliabilityLabel = m.reliabilityLabel;
    row.reliabilityNote = m.reliabilityNote;
    row.metric1Label = m.metric1Label;
    row.metric1Value = m.metric1Value;
    row.metric2Label = m.metric2Label;
    row.metric2Value = m.metric2Value;
    row.deactivated = m.deactivated;
    row.updatedAt = now;
    return row;
}


} // namespace corvela
