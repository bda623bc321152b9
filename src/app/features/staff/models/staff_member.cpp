/*
 * Converts a staff member, with the nested shift records, to JSON and back, and builds the profile
 * line. Role and status are stored by name and mapped back through their own lookup functions,
 * while the shift records use AttendanceLog's conversions. The two directions must name the same
 * keys, or a field is lost on the round trip.
 */
#include "features/staff/models/staff_member.h"

#include "core/formatters/formatters.h"
#include "core/json/json_read.h"

namespace corvela {

Json StaffMember::toJson() const {
    Json j = Json::object();
    j["id"] = json::str(id);
    j["name"] = json::str(name);
    // The name goes into storage and staffRoleName must stay in step with staffRoleFromName; the
    // label that profileLine shows is separate.
    j["role"] = json::str(staffRoleName(role));
    j["status"] = json::str(staffStatusName(status));
    j["email"] = json::str(email);
    j["phone"] = json::str(phone);
    j["workLocation"] = json::str(workLocation);
    j["branchPublicId"] = json::str(branchPublicId);
    j["joinedDate"] = json::str(joinedDate);
    j["shiftNote"] = json::str(shiftNote);
    j["performanceRating"] = performanceRating;
    j["shiftReliability"] = shiftReliability;
    j["reliabilityLabel"] = json::str(reliabilityLabel);
    j["reliabilityNote"] = json::str(reliabilityNote);
    j["metric1Label"] = json::str(metric1Label);
    j["metric1Value"] = json::str(metric1Value);
    j["metric2Label"] = json::str(metric2Label);
    j["metric2Value"] = json::str(metric2Value);
    // Written in list order even when empty, so the key is present for a member without shifts.
    Json logs = Json::array();
    for (const AttendanceLog &log : attendance) logs.push_back(log.toJson());
    j["attendance"] = std::move(logs);
    j["deactivated"] = deactivated;
    return j;
}

StaffMember StaffMember::fromJson(const Json &map) {
    json::requireObject(map);
    StaffMember m;
    m.id = json::readString(map, "id");
    m.name = json::readString(map, "name");
    m.role = staffRoleFromName(json::readOptString(map, "role"));
    m.status = staffStatusFromName(json::readOptString(map, "status"));
    m.email = json::readString(map, "email");
    m.phone = json::readString(map, "phone");
    m.workLocation = json::readString(map, "workLocation");
    // The fallback equals the field's default in the struct, so a record without a branch reads
    // like a freshly made member.
    m.branchPublicId = json::readString(map, "branchPublicId", QStringLiteral("BR-MAIN"));
    m.joinedDate = json::readString(map, "joinedDate");
    m.shiftNote = json::readString(map, "shiftNote");
    m.performanceRating = json::readDouble(map, "performanceRating", 0.0);
    m.shiftReliability = json::readInt(map, "shiftReliability", 0);
    m.reliabilityLabel = json::readString(map, "reliabilityLabel");
    m.reliabilityNote = json::readString(map, "reliabilityNote");
    m.metric1Label = json::readString(map, "metric1Label");
    m.metric1Value = json::readString(map, "metric1Value");
    m.metric2Label = json::readString(map, "metric2Label");
    m.metric2Value = json::readString(map, "metric2Value");
    for (const Json &entry : json::readArray(map, "attendance")) {
        // An entry that is not an object is skipped, so one malformed shift does not cost the
        // whole member. The remaining entries keep their order.
        if (entry.is_object()) m.attendance.append(AttendanceLog::fromJson(entry));
    }
    m.deactivated = json::readBool(map, "deactivated", false);
    return m;
}

QString StaffMember::profileLine() const {
    const QString label = staffRoleLabel(role);
    // The separator appears only with a note, so an empty note leaves the bare role label with no
    // trailing bullet.
    return shiftNote.isEmpty() ? label : label + QStringLiteral(" \u2022 ") + shiftNote;
}

QString generateStaffId() { return newEntityId(QStringLiteral("ST")); }

} // namespace corvela
