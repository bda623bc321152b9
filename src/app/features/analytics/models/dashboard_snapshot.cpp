/*
 * Turns the server's analytics JSON into a DashboardSnapshot and lays locally changed orders over
 * such a snapshot. When reading, each recent order is first rewritten by normaliseRecentOrder to
 * the keys the order reader knows and then passed to RemoteOrdersService. When overlaying, the
 * server's totals are copied into a Tally, changed orders are subtracted and added there, and
 * average and delivered rate are derived again from the new totals. Deltas, top customers, team
 * and recent orders stay as the server sent them.
 */
#include "features/analytics/models/dashboard_snapshot.h"

#include "features/analytics/models/order_months.h"
#include "features/orders/data/remote_orders_service.h"

namespace corvela {

namespace {

Json firstOr(const Json &object, std::initializer_list<std::string_view> keys, Json fallback) {
    Json value = json::firstOf(object, keys);
    return value.is_null() ? std::move(fallback) : value;
}

// The server's own names for a recent order, mapped to what the order reader knows.
Json normaliseRecentOrder(const Json &order) {
    const Json *client = json::readObject(order, "client");
    const Json *customerObject = json::readObject(order, "customer");
    // "client" wins over "customer". With neither, an empty object stands in, so that an id can
    // still be set on it.
    Json customer = client ? *client : customerObject ? *customerObject : Json::object();
    customer["id"] = firstOr(customer, {"publicId", "id", "clientId"}, "");

    // Starts from the whole order, so keys that are not remapped below reach the order reader
    // unchanged.
    Json copy = order;
    copy["id"] = firstOr(order, {"publicId", "id", "orderId"}, "");
    copy["customer"] = std::move(customer);
    copy["date"] = firstOr(order, {"dateStr", "date"}, "");
    copy["amount"] = firstOr(order, {"amount", "total"}, 0);
    Json items = Json::array();
    for (const Json &element : json::readArray(order, "items")) {
        if (!element.is_object()) continue;
        Json item = element;
        item["name"] = firstOr(element, {"itemName", "name"}, "");
        // Unlike name and price, service gets no default: when neither key gives a value, the
        // copied item is left as it was.
        if (Json service = json::firstOf(element, {"serviceLabel", "service"}); !service.is_null())
            item["service"] = std::move(service);
        item["price"] = firstOr(element, {"priceAtPurchase", "subtotal", "price"}, 0);
        items.push_back(std::move(item));
    }
    copy["items"] = std::move(items);
    return copy;
}

// Reads the object under key; an empty object when missing or null.
const Json &objectOrEmpty(const Json &map, std::string_view key) {
    // Static because the function returns a reference, which must outlive the call. In the other
    // case the reference points into map and is valid only as long as map is.
    static const Json empty = Json::object();
    const Json *object = json::readObject(map, key);
    return object ? *object : empty;
}

// Working copies of the figures that local changes can move. Entries of monthly stand at the same
// positions as those of monthlyRevenue.
struct Tally {
    std::int64_t count = 0;
    double revenue = 0;
    StatusCounts statusCounts;
    ServiceAmounts serviceBreakdown;
    QList<double> monthly;
};

} // namespace

DashboardSnapshot DashboardSnapshot::fromJson(const Json &map) {
    json::requireObject(map, "analytics");
    const Json *orderStats = json::readObject(map, "orderStats");
    if (!orderStats)
        throw TypeError(QStringLiteral("type 'Null' is not a subtype of type 'Map' for key 'orderStats'"));
    // Without a statusDistribution object, the counts per status are read from orderStats itself.
    const Json *statusSource = json::readObject(map, "statusDistribution");
    if (!statusSource) statusSource = orderStats;

    DashboardSnapshot s;
    s.summary.totalRevenue = json::readDouble(map, "totalRevenue");
    s.summary.orderVolume = json::find(map, "orderVolume") ? json::readInt(map, "orderVolume")
                                                           : json::readInt(*orderStats, "total");
    s.summary.avgOrderValue = json::readDouble(map, "avgOrderValue");
    s.summary.deliveredRate = json::readDouble(map, "deliveredRate");

    const Json &deltas = objectOrEmpty(map, "deltas");
    s.deltas.revenue = json::readOptDouble(deltas, "revenue");
    s.deltas.volume = json::readOptDouble(deltas, "volume");
    s.deltas.avgValue = json::readOptDouble(deltas, "avgValue");
    s.deltas.deliveredRate = json::readOptDouble(deltas, "deliveredRate");

    for (OrderStatus status : kOrderStatuses) {
        const std::string name = orderStatusName(status).toStdString();
        // The name is tried as orderStatusName spells it, then in lower case. A status found under
        // neither is stored as 0, so each status in kOrderStatuses gets an entry.
        std::optional<std::int64_t> count = json::readOptInt(*statusSource, name);
        if (!count) {
            QString lower = QString::fromStdString(name).toLower();
            count = json::readOptInt(*statusSource, lower.toStdString());
        }
        s.statusCounts[status] = count.value_or(0);
    }

    const Json &services = objectOrEmpty(map, "serviceBreakdown");
    for (ServiceType type : kServiceTypes)
        s.serviceBreakdown.emplace_back(
            type, json::readDouble(services, serviceTypeName(type).toStdString()));

    for (const Json &element : json::readArray(map, "topCustomers")) {
        if (!element.is_object()) continue;
        s.topCustomers.append({json::readString(element, "name"), json::readString(element, "phone"),
                               json::readInt(element, "orderCount"),
                               json::readDouble(element, "spend")});
    }

    const Json &team = objectOrEmpty(map, "teamSnapshot");
    s.team = {json::readInt(team, "onShift"), json::readInt(team, "total"),
              json::readDouble(team, "avgRating"), json::readInt(team, "avgReliability")};

    for (const Json &element : json::readArray(map, "monthlyRevenue")) {
        if (!element.is_object()) continue;
        const auto current = element.find("isCurrent");
        // The type is tested before get<bool>(), which throws on other types. A missing key, null
        // or a number thus reads as not current.
        const bool isCurrent = current != element.end() && current->is_boolean() && current->get<bool>();
        s.monthlyRevenue.append(
            {json::readString(element, "label"), json::readDouble(element, "value"), isCurrent});
    }

    for (const Json &element : json::readArray(map, "recentOrders")) {
        if (!element.is_object()) continue;
        s.recentOrders.append(RemoteOrdersService::orderFromBackend(normaliseRecentOrder(element)));
    }
    return s;
}

// Each changed order is applied with sign -1 as it was and +1 as it is. For example, with 10
// orders and 500 revenue, an order of 50 that became delivered leaves the count at 10 - 1 + 1 and
// the revenue at 500 - 0 + 50 = 550, so the average becomes 55.
DashboardSnapshot DashboardSnapshot::withLocalOrders(const QHash<QString, Order> &before,
                                                     const QHash<QString, Order> &after,
                                                     const QSet<QString> &changedIds,
                                                     AnalyticsPeriod period,
                                                     const QDateTime &now) const {
    // With no changes the server's own average and rate are kept as sent instead of being computed
    // again.
    if (changedIds.isEmpty()) return *this;

    const std::int64_t currentMonth = analytics::monthIndexOf(now.toLocalTime().date());
    Tally t{summary.orderVolume, summary.totalRevenue, statusCounts, serviceBreakdown, {}};
    for (const MonthlyRevenue &m : monthlyRevenue) t.monthly.append(m.value);
    const qsizetype n = t.monthly.size();

    const auto apply = [&](const Order &order, int sign) {
        const double delivered = order.status == OrderStatus::Delivered ? order.amount : 0;
        // An order whose date yields no month counts under allTime only and leaves the monthly
        // series alone.
        const std::optional<std::int64_t> month = analytics::orderMonthIndex(order.date);
        const bool inPeriod =
            period == AnalyticsPeriod::allTime || (month && *month == currentMonth);
        if (inPeriod) {
            t.count += sign;
            t.revenue += sign * delivered;
            t.statusCounts[order.status] += sign;
            if (delivered != 0)
                for (const OrderItem &item : order.items)
                    serviceAmount(t.serviceBreakdown, item.service) += sign * item.price;
        }
        if (month) {
            // The last entry is the current month, each earlier one a month further back.
            const std::int64_t offset = currentMonth - *month;
            // With 6 entries, an order two months back lands at 6 - 1 - 2 = 3. Future months
            // (negative offset) and months older than the series are dropped. This runs outside
            // the inPeriod test, so the series also follows earlier months when the period is
            // thisMonth.
            if (offset >= 0 && offset < n) t.monthly[n - 1 - qsizetype(offset)] += sign * delivered;
        }
    };
    for (const QString &id : changedIds) {
        // An id found only in before is an order that went away, and one found only in after is a
        // new order; each is applied once.
        if (auto it = before.constFind(id); it != before.constEnd()) apply(*it, -1);
        if (auto it = after.constFind(id); it != after.constEnd()) apply(*it, +1);
    }

    DashboardSnapshot result = *this;
    result.summary.totalRevenue = t.revenue;
    result.summary.orderVolume = t.count;
    // An emptied period gives 0 for average and rate instead of dividing by zero.
    result.summary.avgOrderValue = t.count != 0 ? t.revenue / double(t.count) : 0;
    result.summary.deliveredRate =
        t.count != 0 ? double(t.statusCounts[OrderStatus::Delivered]) / double(t.count) * 100 : 0;
    result.statusCounts = std::move(t.statusCounts);
    result.serviceBreakdown = std::move(t.serviceBreakdown);
    // Only the values are replaced; labels and isCurrent stay from the server, and no entry is
    // added or removed.
    for (qsizetype i = 0; i < n; ++i) result.monthlyRevenue[i].value = t.monthly[i];
    return result;
}

} // namespace corvela
