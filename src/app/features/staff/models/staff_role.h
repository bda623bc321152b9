#pragma once

#include <QString>

#include <optional>

namespace corvela {

enum class StaffRole { manager, sales, auditing };

QString staffRoleName(StaffRole role);   // "manager"
QString staffRoleLabel(StaffRole role);  // "Manager"
// The role with this exact name, else the role of a legacy name, else sales.
StaffRole staffRoleFromName(const std::optional<QString> &name);

} // namespace corvela
