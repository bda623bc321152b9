#pragma once

#include "core/json/json_fwd.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_role.h"
#include "features/staff/models/staff_status.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace corvela {

// One person who works for the shop. A PIN is never part of this value: it travels
// beside it to the repository and on to secure storage.
struct StaffMember {
    QString id;
    QString name;
    StaffRole role = StaffRole::sales;
    StaffStatus status = StaffStatus::active;
    QString email;
    QString phone;
    QString workLocation;
    QString branchPublicId = QStringLiteral("BR-MAIN");
    QString joinedDate;
    QString shiftNote;
    double performanceRating = 0.0;
    std::int64_t shiftReliability = 0; // whole percent
    QString reliabilityLabel;
    QString reliabilityNote;
    QString metric1Label;
    QString metric1Value;
    QString metric2Label;
    QString metric2Value;
    QList<AttendanceLog> attendance;
    bool deactivated = false;

    Json toJson() const;
    static StaffMember fromJson(const Json &map);

    // "Manager" or "Manager • Night desk".
    QString profileLine() const;

    bool operator==(const StaffMember &) const = default;
};

// "ST-" and 8 upper-case characters.
QString generateStaffId();

} // namespace corvela
