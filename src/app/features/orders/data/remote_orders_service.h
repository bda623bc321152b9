#pragma once

#include "core/json/json_read.h"
#include "features/orders/models/order.h"

namespace corvela {

// The orders service of the shop's server.
class RemoteOrdersService {
public:
    // One order in the server's form. The server names the customer "client" at times and
    // uses its own customer keys; they are mapped before the order is read. Raises
    // TypeError as Order::fromJson does.
    static Order orderFromBackend(const Json &order);
};

} // namespace corvela
