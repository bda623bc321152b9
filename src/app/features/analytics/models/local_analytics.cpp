/*
 * Computes the dashboard figures from plain lists of orders, staff and attendance, keeping no
 * state between calls. The summary first narrows the orders with forPeriod, while deltas and
 * monthly revenue group the list they are given by month through groupByMonth. The functions for
 * services, statuses and top customers take no period and count every order passed in, so the
 * caller chooses the selection. Money is summed through ExactSum, which makes the totals
 * independent of the order of the list.
 */
#include "features/analytics/models/local_analytics.h"

#include "features/analytics/models/order_months.h"
#include "features/staff/models/shift_rules.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvela {

namespace {

// Months turn at local midnight, so the time is converted before its date is taken.
QDate today(const QDateTime &now) { return now.toLocalTime().date(); }

// ExactSum's fixed point: parts finer than 2^-52 of a unit are cut off, and an amount is
// held within 2^40 (about a trillion), which leaves room for billions of them.
constexpr int kFractionBits = 52;
// An amount takes up to 40 + 52 = 92 bits. A signed 128-bit integer has 127 bits for the
// magnitude, which leaves 35, enough for nearly 2^35 (about 34 billion) amounts of the largest
// size.
constexpr double kLargestAmount = 0x1p40;

double revenue(const QList<Order> &orders) {
    ExactSum sum;
    for (const Order &order : orders)
        if (order.status == OrderStatus::Delivered) sum.add(order.amount);
    return sum.value();
}

std::int64_t deliveredCount(const QList<Order> &orders) {
    return std::count_if(orders.begin(), orders.end(),
                         [](const Order &o) { return o.status == OrderStatus::Delivered; });
}

struct MonthGroup {
    QString token;
    std::int64_t key = 0;
    QList<Order> orders;
};

// Newest month first; months with equal keys keep the order they first appeared in.
std::vector<MonthGroup> groupByMonth(const QList<Order> &orders) {
    std::vector<MonthGroup> groups;
    // Holds positions, not pointers, because groups may reallocate as it grows.
    QHash<QString, std::size_t> index;
    for (const Order &order : orders) {
        const QString token = analytics::monthToken(order.date);
        auto it = index.constFind(token);
        if (it == index.constEnd()) {
            // The size is read before push_back, so it is the position the new group is about to
            // take.
            it = index.insert(token, groups.size());
            groups.push_back({token, analytics::monthKey(token), {}});
        }
        groups[*it].orders.append(order);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const MonthGroup &a, const MonthGroup &b) { return a.key > b.key; });
    return groups;
}

struct MonthFigures {
    double revenue = 0;
    double count = 0;
    double average = 0;
    double deliveredRate = 0;
};

// An empty list keeps the zero defaults, which avoids 0 / 0 and lets a month without orders be
// compared like any other.
MonthFigures figuresOf(const QList<Order> &orders) {
    MonthFigures f;
    f.revenue = revenue(orders);
    f.count = double(orders.size());
    if (!orders.isEmpty()) {
        f.average = f.revenue / f.count;
        f.deliveredRate = double(deliveredCount(orders)) / f.count * 100;
    }
    return f;
}

} // namespace

// The same amount converts to the same integer each time, so remove() takes off exactly what add()
// put on. For example, 2.5 becomes 2.5 * 2^52 = 11258999068426240. Infinities end up at the
// limits, and NaN must be caught first because converting it to an integer is undefined.
ExactSum::Fixed ExactSum::toFixed(double amount) {
    if (!(amount == amount)) return 0; // not a number
    amount = std::clamp(amount, -kLargestAmount, kLargestAmount);
    return Fixed(std::ldexp(amount, kFractionBits));
}

// Rounding to double happens here, on the finished sum, and not at each step of adding.
double ExactSum::value() const { return std::ldexp(double(fixed_), -kFractionBits); }

QList<Order> forPeriod(const QList<Order> &orders, AnalyticsPeriod period, const QDateTime &now) {
    if (period == AnalyticsPeriod::allTime) return orders;
    const QString current = analytics::monthTokenOf(today(now));
    QList<Order> inMonth;
    for (const Order &order : orders)
        if (analytics::monthToken(order.date) == current) inMonth.append(order);
    return inMonth;
}

AnalyticsSummary buildAnalyticsSummary(const QList<Order> &orders, AnalyticsPeriod period,
                                       const QDateTime &now) {
    const QList<Order> selected = forPeriod(orders, period, now);
    AnalyticsSummary summary;
    summary.totalRevenue = revenue(selected);
    summary.orderVolume = selected.size();
    if (!selected.isEmpty()) {
        summary.avgOrderValue = summary.totalRevenue / double(selected.size());
        summary.deliveredRate = double(deliveredCount(selected)) / double(selected.size()) * 100;
    }
    return summary;
}

// Needs orders of both months, so the list must not be narrowed to the current period beforehand.
AnalyticsDeltas buildAnalyticsDeltas(const QList<Order> &orders, const QDateTime &now) {
    const QDate thisMonth = today(now);
    const QString currentToken = analytics::monthTokenOf(thisMonth);
    // addMonths falls back to the last valid day, so 31 March gives the end of February and not a
    // day in March.
    const QString previousToken = analytics::monthTokenOf(thisMonth.addMonths(-1));
    const std::vector<MonthGroup> groups = groupByMonth(orders);
    const auto find = [&groups](const QString &token) -> const MonthGroup * {
        for (const MonthGroup &g : groups)
            if (g.token == token) return &g;
        return nullptr;
    };
    const MonthGroup *previous = find(previousToken);
    if (!previous) return kNoDeltas;
    const MonthGroup *current = find(currentToken);
    // A current month without orders counts as zeros, so a figure that was above 0 last month
    // shows -100 percent rather than no change figure.
    const MonthFigures c = figuresOf(current ? current->orders : QList<Order>{});
    const MonthFigures p = figuresOf(previous->orders);
    return {percentChange(c.revenue, p.revenue), percentChange(c.count, p.count),
            percentChange(c.average, p.average), percentChange(c.deliveredRate, p.deliveredRate)};
}

QList<MonthlyRevenue> buildMonthlyRevenue(const QList<Order> &orders, const QDateTime &now) {
    std::vector<MonthGroup> groups = groupByMonth(orders);
    // The groups are newest first here, so cutting must come before the reversal or the newest
    // months would be lost.
    if (groups.size() > 6) groups.resize(6);
    std::reverse(groups.begin(), groups.end());
    const std::int64_t currentKey = analytics::monthKey(analytics::monthTokenOf(today(now)));
    QList<MonthlyRevenue> months;
    for (const MonthGroup &g : groups)
        months.append({g.token.section(QLatin1Char(' '), 0, 0).toUpper(), revenue(g.orders),
                       g.key == currentKey});
    return months;
}

// Adds up item prices, not order amounts. The vector is searched linearly and keeps the services
// in order of first occurrence.
ServiceAmounts serviceRevenue(const QList<Order> &orders) {
    std::vector<std::pair<ServiceType, ExactSum>> sums;
    for (const Order &order : orders) {
        if (order.status != OrderStatus::Delivered) continue;
        for (const OrderItem &item : order.items) {
            auto it = std::find_if(sums.begin(), sums.end(), [&item](const auto &s) { return s.first == item.service; });
            if (it == sums.end()) it = sums.insert(sums.end(), {item.service, ExactSum{}});
            it->second.add(item.price);
        }
    }
    ServiceAmounts amounts;
    for (const auto &[service, sum] : sums) amounts.emplace_back(service, sum.value());
    return amounts;
}

StatusCounts statusDistribution(const QList<Order> &orders) {
    StatusCounts counts;
    for (OrderStatus status : kOrderStatuses) counts[status] = 0;
    for (const Order &order : orders) ++counts[order.status];
    return counts;
}

// Name and phone come from the customer's first order in the list. Customers without a delivered
// order take part with a spend of 0, and equal spends keep the order of first appearance because
// the sort is stable.
QList<CustomerSpend> topCustomers(const QList<Order> &orders) {
    QList<QList<Order>> groups;
    QHash<QString, qsizetype> index;
    for (const Order &order : orders) {
        const QString key = spenderKey(order);
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            it = index.insert(key, groups.size());
            groups.append(QList<Order>{});
        }
        groups[*it].append(order);
    }
    QList<CustomerSpend> spends;
    for (const QList<Order> &group : groups) {
        const Customer &c = group.first().customer;
        spends.append({c.name, c.phone, group.size(), revenue(group)});
    }
    std::stable_sort(spends.begin(), spends.end(),
                     [](const CustomerSpend &a, const CustomerSpend &b) { return a.spend > b.spend; });
    if (spends.size() > 4) spends.resize(4);
    return spends;
}

std::optional<double> percentChange(double current, double previous) {
    // Written as a negation so that NaN is turned away along with 0 and negative values. From 80
    // to 100 the result is 20 / 80 * 100 = 25.
    if (!(previous > 0)) return std::nullopt;
    return (current - previous) / previous * 100;
}

QString spenderKey(const Order &order) {
    // Walk-ins without an id are told apart by phone.
    return order.customer->id.isEmpty() ? order.customer->phone : order.customer->id;
}

TeamSnapshot teamSnapshot(const QList<StaffMember> &staff, const QList<AttendanceLog> &logs) {
    TeamSnapshot team;
    team.total = staff.size();
    // Returns before the averages, which would divide by zero.
    if (staff.isEmpty()) return team;
    team.onShift = onShiftNow(staff, logs).size();
    double rating = 0;
    double reliability = 0;
    for (const StaffMember &member : staff) {
        rating += member.performanceRating;
        reliability += double(member.shiftReliability);
    }
    team.avgRating = rating / double(staff.size());
    // std::round takes halves away from zero, so members at 90 and 91 average to 91.
    team.avgReliability = std::int64_t(std::round(reliability / double(staff.size())));
    return team;
}

} // namespace corvela
