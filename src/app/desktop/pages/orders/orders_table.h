#pragma once

#include "desktop/controls/desktop_table.h"
#include "features/orders/models/order.h"

#include <vector>

namespace corvela::desk {

// Rows point into the page's snapshot of the orders list, so that filtering copies
// no orders.
using OrdersTable = DesktopTable<const Order *>;

// The columns of the orders list: Order, Customer, Items, Status, Pickup, Total, Balance.
std::vector<TableColumn<const Order *>> orderColumns();

} // namespace corvela::desk
