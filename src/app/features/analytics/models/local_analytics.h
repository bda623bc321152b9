#pragma once

#include "core/clock.h"
#include "features/analytics/models/analytics_figures.h"
#include "features/analytics/models/analytics_period.h"
#include "features/orders/models/order.h"
#include "features/staff/models/staff_member.h"

#include <QDateTime>
#include <QList>

namespace corvela {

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
TeamSnapshot teamSnapshot(const QList<StaffMember> &staff);

} // namespace corvela
