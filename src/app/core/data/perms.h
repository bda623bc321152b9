#pragma once

#include "features/staff/models/staff_role.h"

#include <QString>

#include <optional>

namespace corvela {

// What the signed-in user may see and do; evaluated afresh on every call.
class Perms {
public:
    // Nothing in the owner's session, else the bound user's role.
    static std::optional<StaffRole> role();
    static bool seesAttendanceHistory();
    static bool seesStaff();
    static bool deletesOrders();
    static bool writesOrders();
    // Edits and deletes customers on the server: the owner or a manager.
    static bool editsCustomers();
    // For an order with this creator (`Order::createdBy`).
    static bool canDeleteOrder(const std::optional<QString> &createdBy);
};

} // namespace corvela
