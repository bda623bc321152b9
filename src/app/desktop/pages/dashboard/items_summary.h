#pragma once

#include "features/orders/models/order.h"

#include <QString>

namespace corvela::desk {

// One line for an order's items: "Shirt +2 more", "Item" for a nameless first item,
// "—" with no items.
QString itemsSummary(const Order &order);

} // namespace corvela::desk
