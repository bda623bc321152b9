#include "fake_routes.h"

#include "core/clock.h"
#include "features/analytics/models/analytics_period.h"
#include "features/analytics/models/local_analytics.h"
#include "features/analytics/models/order_months.h"
#include "features/staff/models/attendance_log.h"

namespace corvela::test::routes {

namespace {

// The client's dashboard keeps one bar per month, the last for this month.
constexpr int kTrendMonths = 6;
constexpr size_t kRecentOrders = 10;

// The team as the attendance tells it, by the client's own rule of who is on shift now,
// whatever the records' status says.
TeamSnapshot shopTeam(const FakeShop &shop) {
    QList<AttendanceLog> logs;
    for (const Json &record : shop.attendance) {
        try {
            logs << AttendanceLog::fromJson(record);
        } catch (const std::exception &) {
        }
    }
    QList<StaffMember> staff;
    for (const Json &record : shop.staff) {
        try {
            staff << StaffMember::fromJson(record);
        } catch (const std::exception &) {
        }
    }
    return teamSnapshot(staff, logs);
}

Json optionalNumber(const std::optional<double> &value) { return value ? Json(*value) : Json(nullptr); }

// Consecutive months ending with this one, so the client can lay local changes over the
// bar of each order's month; a month without orders is a bar of 0.
Json monthlyRevenue(const QList<Order> &orders, const QDateTime &now) {
    Json months = Json::array();
    const QDate today = now.toLocalTime().date();
    for (int back = kTrendMonths - 1; back >= 0; --back) {
        const QDate month = today.addMonths(-back);
        const QDateTime inMonth(month, QTime(12, 0));
        Json entry = Json::object();
        entry["label"] = analytics::monthTokenOf(month).section(QLatin1Char(' '), 0, 0).toUpper().toStdString();
        entry["value"] = buildAnalyticsSummary(orders, AnalyticsPeriod::thisMonth, inMonth).totalRevenue;
        entry["isCurrent"] = back == 0;
        months.push_back(std::move(entry));
    }
    return months;
}

} // namespace

std::optional<Reply> analytics(const Call &call) {
    if (!call.is("GET", {"shop", "analytics"})) return std::nullopt;
    const AnalyticsPeriod period =
        call.request.queryValue(QStringLiteral("period")) == QLatin1String("thisMonth") ? AnalyticsPeriod::thisMonth
                                                                                        : AnalyticsPeriod::allTime;
    const QDateTime now = Clock::now();
    const QList<Order> orders = storedOrders(call.shop);
    const QList<Order> inPeriod = forPeriod(orders, period, now);

    const AnalyticsSummary summary = buildAnalyticsSummary(orders, period, now);
    Json stats = Json::object();
    for (const auto &[status, count] : statusDistribution(inPeriod)) stats[orderStatusName(status).toStdString()] = count;
    stats["total"] = summary.orderVolume;

    const ServiceAmounts byService = serviceRevenue(inPeriod);
    Json services = Json::object();
    for (ServiceType type : kServiceTypes) services[serviceTypeName(type).toStdString()] = serviceAmountOf(byService, type);

    Json customers = Json::array();
    for (const CustomerSpend &c : topCustomers(inPeriod))
        customers.push_back({{"name", c.name.toStdString()},
                             {"phone", c.phone.toStdString()},
                             {"orderCount", c.orderCount},
                             {"spend", c.spend}});

    const TeamSnapshot team = shopTeam(call.shop);
    const AnalyticsDeltas deltas = buildAnalyticsDeltas(orders, now);

    // The newest orders of the whole shop, as the order list has them, whatever the
    // period: more than either dashboard shows.
    std::vector<const Json *> newest;
    for (size_t i = 0; i < call.shop.orders.size() && i < kRecentOrders; ++i) newest.push_back(&call.shop.orders.list()[i]);
    Json recent = shapedOrders(newest, call.shop);

    Json data = Json::object();
    data["orderStats"] = std::move(stats);
    data["totalRevenue"] = summary.totalRevenue;
    data["orderVolume"] = summary.orderVolume;
    data["avgOrderValue"] = summary.avgOrderValue;
    data["deliveredRate"] = summary.deliveredRate;
    data["deltas"] = {{"revenue", optionalNumber(deltas.revenue)},
                      {"volume", optionalNumber(deltas.volume)},
                      {"avgValue", optionalNumber(deltas.avgValue)},
                      {"deliveredRate", optionalNumber(deltas.deliveredRate)}};
    data["serviceBreakdown"] = std::move(services);
    data["topCustomers"] = std::move(customers);
    data["teamSnapshot"] = {{"onShift", team.onShift},
                            {"total", team.total},
                            {"avgRating", team.avgRating},
                            {"avgReliability", team.avgReliability}};
    data["monthlyRevenue"] = monthlyRevenue(orders, now);
    data["recentOrders"] = std::move(recent);
    return ok(std::move(data));
}

} // namespace corvela::test::routes
