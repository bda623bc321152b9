#pragma once

#include "core/clock.h"
#include "features/analytics/models/analytics_figures.h"
#include "features/analytics/models/analytics_period.h"
#include "features/orders/models/order.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

#include <QDateTime>
#include <QList>

namespace corvela {

// A money sum whose value does not depend on the order of its terms: the amounts are
// held in fixed point, so taking one out undoes its adding exactly and a sum of nothing
// is 0, however the terms came and went. Figures kept up to date order by order thus
// equal the same figures counted afresh.
class ExactSum {
public:
    void add(double amount) { fixed_ += toFixed(amount); }
    void remove(double amount) { fixed_ -= toFixed(amount); }
    double value() const;
    bool operator==(const ExactSum &) const = default;
    auto operator<=>(const ExactSum &) const = default;

private:
    __extension__ typedef __int128 Fixed;
    static Fixed toFixed(double amount);
    Fixed fixed_ = 0;
};

// The dashboard figures computed from the orders and staff on this computer, for when no
// server answer is at hand. Only delivered orders count as revenue. `now` fixes the
// current local month.

// The orders of the period: all of them, or those whose month token is this month's.
QList<Order> forPeriod(const QList<Order> &orders, AnalyticsPeriod period,
                       const QDateTime &now = Clock::now());

AnalyticsSummary buildAnalyticsSummary(const QList<Order> &orders, AnalyticsPeriod period,
                                       const QDateTime &now = Clock::now());
// This month against the previous one.
AnalyticsDeltas buildAnalyticsDeltas(const QList<Order> &orders, const QDateTime &now = Clock::now());
// One entry per month that has orders, at most the six newest, oldest first.
QList<MonthlyRevenue> buildMonthlyRevenue(const QList<Order> &orders,
                                          const QDateTime &now = Clock::now());

// Delivered revenue per main service, in order of first occurrence.
ServiceAmounts serviceRevenue(const QList<Order> &orders);
// All five statuses, zero when absent.
StatusCounts statusDistribution(const QList<Order> &orders);
// The four best customers by delivered spend.
QList<CustomerSpend> topCustomers(const QList<Order> &orders);
// On shift as the attendance says (see onShiftNow), not as the members' stored status.
TeamSnapshot teamSnapshot(const QList<StaffMember> &staff, const QList<AttendanceLog> &logs);

// The change from `previous` to `current` in percent; none unless `previous` is above 0.
std::optional<double> percentChange(double current, double previous);
// What tells the top customers apart: the id, or a walk-in's phone.
QString spenderKey(const Order &order);

} // namespace corvela
