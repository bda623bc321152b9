#pragma once

#include "core/db/records.h"
#include "features/orders/models/customer.h"
#include "features/orders/models/order.h"
#include "features/orders/models/order_item.h"

#include <QList>

namespace corvela {

// Stored order rows to models. Pure: no database access, no failure. The row keys
// (uuid, order_uuid, customer_uuid) and the bookkeeping columns stay behind.
struct OrderRowMapper {
    // The caller resolves the order's customer and items by their row keys.
    static Order toModel(const OrderRow &row, Customer customer, QList<OrderItem> items);
};

struct OrderItemRowMapper {
    static OrderItem toModel(const OrderItemRow &row);
};

} // namespace corvela
