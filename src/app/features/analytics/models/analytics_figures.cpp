/*
 * Looks up amounts by linear search, which keeps the entries in insertion order.
 */
#include "features/analytics/models/analytics_figures.h"

namespace corvela {

double &serviceAmount(ServiceAmounts &amounts, ServiceType type) {
    for (auto &[service, amount] : amounts)
        if (service == type) return amount;
    amounts.emplace_back(type, 0.0);
    // Valid until the next append, which may move the vector's entries.
    return amounts.back().second;
}

double serviceAmountOf(const ServiceAmounts &amounts, ServiceType type) {
    for (const auto &[service, amount] : amounts)
        if (service == type) return amount;
    return 0;
}

} // namespace corvela
