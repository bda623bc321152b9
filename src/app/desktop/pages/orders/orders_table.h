#pragma once

#include "desktop/controls/desktop_table.h"
#include "features/orders/models/order.h"

#include <vector>

namespace corvela::desk {

using OrdersTable = DesktopTable<Order>;

// The columns of the orders list: Order, Customer, Items, Status, Pickup, Total, Balance.
std::vector<TableColumn<Order>> orderColumns();

} // namespace corvela::desk
