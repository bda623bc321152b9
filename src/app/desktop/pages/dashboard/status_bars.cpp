/*
 * Asks `count` once for each entry of kOrderStatuses, in that order, so a status with a count of 0
 * still gets its bar.
 */
#include "desktop/pages/dashboard/status_bars.h"

#include "features/orders/models/status_pill_colors.h"

namespace corvela::desk {

std::vector<BarItem> statusBars(const std::function<double(OrderStatus)> &count) {
    std::vector<BarItem> items;
    for (OrderStatus status : kOrderStatuses)
        items.push_back({orderStatusName(status), count(status), statusPillColors(status).foreground});
    return items;
}

} // namespace corvela::desk
