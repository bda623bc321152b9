/*
 * Converts staff roles to names and display labels, and reads names back. staffRoleFromName
 * compares its input with what staffRoleName returns, so changing a name there changes both
 * directions at once. An absent or unknown name ends as sales, so reading has no failure result.
 */
#include "features/staff/models/staff_role.h"

#include <QHash>

namespace corvela {

QString staffRoleName(StaffRole role) {
    switch (role) {
    case StaffRole::manager: return QStringLiteral("manager");
    case StaffRole::sales: return QStringLiteral("sales");
    case StaffRole::auditing: return QStringLiteral("auditing");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("sales");
}

QString staffRoleLabel(StaffRole role) {
    switch (role) {
    case StaffRole::manager: return QStringLiteral("Manager");
    case StaffRole::sales: return QStringLiteral("Sales");
    case StaffRole::auditing: return QStringLiteral("Auditing");
    }
    return QStringLiteral("Sales");
}

StaffRole staffRoleFromName(const std::optional<QString> &name) {
    if (!name) return StaffRole::sales;
    for (StaffRole role : {StaffRole::manager, StaffRole::sales, StaffRole::auditing})
        if (*name == staffRoleName(role)) return role;
    // Current names were tried first, so an entry here cannot override one. "shiftManager" gives
    // manager, while "driver" and an unlisted name both give sales.
    static const QHash<QString, StaffRole> legacy{
        {QStringLiteral("shiftManager"), StaffRole::manager},
        {QStringLiteral("leadOperator"), StaffRole::sales},
        {QStringLiteral("frontDesk"), StaffRole::sales},
        {QStringLiteral("logistics"), StaffRole::sales},
        {QStringLiteral("qualityControl"), StaffRole::sales},
        {QStringLiteral("maintenance"), StaffRole::sales},
        {QStringLiteral("washer"), StaffRole::sales},
        {QStringLiteral("driver"), StaffRole::sales},
        {QStringLiteral("counter"), StaffRole::sales},
    };
    return legacy.value(*name, StaffRole::sales);
}

} // namespace corvela
