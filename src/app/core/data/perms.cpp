/*
 * Answers what the current user may do from the bound user's role; with no bound user, the owner's
 * session, role() is empty and each check passes.
 */
#include "core/data/perms.h"

#include "core/data/app_data.h"

namespace corvela {

std::optional<StaffRole> Perms::role() {
    if (!AppData::cacheUser()) return std::nullopt;
    return staffRoleFromName(AppData::staffRoleName());
}

bool Perms::seesAttendanceHistory() {
    const auto r = role();
    return !r || *r != StaffRole::sales;
}

bool Perms::seesStaff() { return seesAttendanceHistory(); }

bool Perms::deletesOrders() {
    const auto r = role();
    return !r || *r == StaffRole::manager;
}

bool Perms::editsCustomers() {
    const auto r = role();
    return !r || *r == StaffRole::manager;
}

bool Perms::writesOrders() {
    const auto r = role();
    return !r || *r != StaffRole::auditing;
}

bool Perms::canDeleteOrder(const std::optional<QString> &createdBy) {
    if (deletesOrders()) return true;
    const auto r = role();
    // A sales role implies a bound user, so cacheUser() holds a value here. An order without a
    // creator is refused.
    if (r == StaffRole::sales && createdBy) return *createdBy == *AppData::cacheUser();
    return false;
}

} // namespace corvela
