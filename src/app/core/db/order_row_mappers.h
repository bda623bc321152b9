#pragma once

#include "core/db/records.h"
#include "features/orders/models/shared_customer.h"
#include "features/orders/models/order.h"
#include "features/orders/models/order_item.h"

#include <QList>

namespace corvela {

// Stored order rows to models. Pure: no database access, no failure. The row keys
// (uuid, order_uuid, customer_uuid) and the bookkeeping columns stay behind.
struct OrderRowMapper {
    // The caller resolves the order's customer and items by their row keys.
    static Order toModel(const OrderRow &row, SharedCustomer customer, QList<OrderItem> items);
    // The columns an insert and an update share; the row key, public_id and the
    // creator are the caller's.
    static OrdersCompanion dataColumns(const Order &order, const std::optional<QString> &customerUuid,
                                       const QDateTime &now);
};

struct OrderItemRowMapper {
    static OrderItem toModel(const OrderItemRow &row);
};

} // namespace corvela
