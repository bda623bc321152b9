#pragma once

#include "core/clock.h"
#include "core/json/json_fwd.h"
#include "features/analytics/models/analytics_figures.h"
#include "features/analytics/models/analytics_period.h"
#include "features/orders/models/order.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace corvela {

// One answer of the server's dashboard figures.
struct DashboardSnapshot {
    AnalyticsSummary summary;
    AnalyticsDeltas deltas;
    StatusCounts statusCounts;        // all five statuses
    ServiceAmounts serviceBreakdown;  // all four service types, in their order
    QList<CustomerSpend> topCustomers;
    TeamSnapshot team;
    QList<MonthlyRevenue> monthlyRevenue; // oldest first; the last is the current month
    QList<Order> recentOrders;

    // Reads the server's analytics object, which has used several key names over time.
    // TypeError when "orderStats" is missing or a key holds the wrong JSON type.
    static DashboardSnapshot fromJson(const Json &map);

    // The figures with the orders changed on this computer since the answer laid over
    // them: each changed id is taken out as it stood (`before`) and put back as it is now
    // (`after`). `now` fixes the current local month.
    DashboardSnapshot withLocalOrders(const QHash<QString, Order> &before,
                                      const QHash<QString, Order> &after,
                                      const QSet<QString> &changedIds, AnalyticsPeriod period,
                                      const QDateTime &now = Clock::now()) const;

    bool operator==(const DashboardSnapshot &) const = default;
};

} // namespace corvela
