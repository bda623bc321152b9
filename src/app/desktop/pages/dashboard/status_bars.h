#pragma once

#include "desktop/charts/labeled_bars.h"
#include "features/orders/models/order_status.h"

#include <functional>
#include <vector>

namespace corvela::desk {

// One bar per status, Pending to Delivered, named and coloured as the status pills.
std::vector<BarItem> statusBars(const std::function<double(OrderStatus)> &count);

} // namespace corvela::desk
