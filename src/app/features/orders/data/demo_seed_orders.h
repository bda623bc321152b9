#pragma once

#include "features/orders/models/order.h"

#include <QList>

namespace corvela {

// The sample orders that older versions placed on a device, as the reference that the
// clean-up of unchanged demo data compares stored orders with. Dates are taken from
// the moment of the call.
QList<Order> demoSeedOrders();

} // namespace corvela
