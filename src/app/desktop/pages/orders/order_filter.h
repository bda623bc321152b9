#pragma once

#include "features/orders/models/order.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

namespace corvela::desk {

// The list filters of the Orders page, in the order their buttons stand.
enum class OrderFilter { all, open, unpaid, pending, washing, drying, ready, delivered };

inline constexpr std::array<OrderFilter, 8> kOrderFilters{
    OrderFilter::all,     OrderFilter::open,   OrderFilter::unpaid, OrderFilter::pending,
    OrderFilter::washing, OrderFilter::drying, OrderFilter::ready,  OrderFilter::delivered};

QString orderFilterLabel(OrderFilter filter);
bool orderFilterMatches(OrderFilter filter, const Order &order);

// "—" without items; else the first item's name ("Item" when empty), then " +<n> more".
QString itemsSummary(const Order &order);

// What a search looks in for one order: lower-cased order number, customer name and
// item names, and the phone as stored, apart by line breaks.
QString orderSearchText(const Order &order);

// The texts a search looks in, prepared once per list so that each keystroke only
// scans: lower-cased order number, customer name and item names, and the phone as
// stored, in one text per order.
class OrderSearchIndex {
public:
    void rebuild(const QList<Order> &orders);
    void clear() { entries_.clear(); }
    // Whether the order at `position` matches a trimmed, lower-cased, non-empty needle.
    bool matches(qsizetype position, const QString &needle) const;
    qsizetype size() const { return qsizetype(entries_.size()); }

private:
    std::vector<QString> entries_;
};

// The rows the table shows: the orders in the list's order that match the filter and,
// when the search text is not blank, the search (through the index when it was built
// for this list). The rows point into `orders`, which must outlive them unchanged.
QList<const Order *> visibleOrders(const QList<Order> &orders, const OrderSearchIndex &index, OrderFilter filter,
                                   const QString &search);

// How many orders each filter matches (search ignored), and the subtitle counts.
struct OrderCounts {
    std::array<int, kOrderFilters.size()> byFilter{};
    int count(OrderFilter f) const { return byFilter[size_t(f)]; }
};
OrderCounts countOrders(const QList<Order> &orders);
// Adds (step 1) or takes away (step -1) one order from the counts.
void countOrder(OrderCounts &counts, const Order &order, int step);
// "<open> open · <ready> ready for pickup · <unpaid> unpaid"
QString ordersSubtitle(const OrderCounts &counts);

} // namespace corvela::desk
