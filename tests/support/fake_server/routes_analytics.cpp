#include "fake_routes.h"

#include <QDate>
#include <QLocale>

namespace corvela::test::routes {

namespace {

const char *const kStatuses[] = {"Pending", "Washing", "Drying", "Ready", "Delivered"};

// "thisMonth" counts the orders whose date begins with this month's token ("Mar 2025").
bool inPeriod(const Json &order, const QString &period) {
    if (period != QLatin1String("thisMonth")) return true;
    const QString token = QLocale::c().toString(QDate::currentDate(), QStringLiteral("MMM yyyy"));
    return text(order, "date").section(QLatin1Char(','), 0, 0).trimmed() == token;
}

} // namespace

std::optional<Reply> analytics(const Call &call) {
    if (!call.is("GET", {"shop", "analytics"})) return std::nullopt;
    const QString period = call.request.queryValue(QStringLiteral("period")).value_or(QString());
    Json stats = Json::object();
    for (const char *status : kStatuses) stats[status] = 0;
    int total = 0;
    double revenue = 0;
    Json recent = Json::array();
    for (const Json &order : call.shop.orders) {
        if (!inPeriod(order, period)) continue;
        ++total;
        const std::string status = text(order, "status").toStdString();
        if (stats.contains(status)) stats[status] = stats[status].get<int>() + 1;
        if (status == "Delivered" && order.contains("amount") && order["amount"].is_number())
            revenue += order["amount"].get<double>();
        if (recent.size() < 5) recent.push_back(shapedOrder(order, call.shop));
    }
    stats["total"] = total;
    Json data = Json::object();
    data["orderStats"] = stats;
    data["totalRevenue"] = revenue;
    data["orderVolume"] = total;
    data["avgOrderValue"] = total ? revenue / total : 0.0;
    data["deliveredRate"] = total ? stats["Delivered"].get<int>() * 100.0 / total : 0.0;
    data["recentOrders"] = std::move(recent);
    return ok(std::move(data));
}

} // namespace corvela::test::routes
