#pragma once

#include "features/orders/models/order_status.h"
#include "features/orders/models/service_type.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace corvela {

// The value types of the dashboard figures. Money is in the shop's currency; rates and
// changes are percentages (45.5 is 45.5 %).

struct AnalyticsSummary {
    double totalRevenue = 0; // delivered orders only
    std::int64_t orderVolume = 0;
    double avgOrderValue = 0;
    double deliveredRate = 0;

    bool operator==(const AnalyticsSummary &) const = default;
};

// Percent change of each figure against the previous month; none when it cannot be
// computed.
struct AnalyticsDeltas {
    std::optional<double> revenue;
    std::optional<double> volume;
    std::optional<double> avgValue;
    std::optional<double> deliveredRate;

    bool operator==(const AnalyticsDeltas &) const = default;
};

inline constexpr AnalyticsDeltas kNoDeltas{};

struct MonthlyRevenue {
    QString label; // "MAR"
    double value = 0;
    bool isCurrent = false;

    bool operator==(const MonthlyRevenue &) const = default;
};

struct CustomerSpend {
    QString name;
    QString phone;
    std::int64_t orderCount = 0;
    double spend = 0;

    bool operator==(const CustomerSpend &) const = default;
};

struct TeamSnapshot {
    std::int64_t onShift = 0;
    std::int64_t total = 0;
    double avgRating = 0;
    std::int64_t avgReliability = 0;

    bool operator==(const TeamSnapshot &) const = default;
};

// Orders per status; iterates in status order.
using StatusCounts = std::map<OrderStatus, std::int64_t>;

// Amounts per service type, in the order the entries were added.
using ServiceAmounts = std::vector<std::pair<ServiceType, double>>;

// The entry of `type`, appended with 0 when missing.
double &serviceAmount(ServiceAmounts &amounts, ServiceType type);
// The amount of `type`, 0 when missing.
double serviceAmountOf(const ServiceAmounts &amounts, ServiceType type);

} // namespace corvela
