#pragma once

#include "features/orders/models/order.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace corvela {

struct DataChange;

// The order lists' sorts, in their menu order.
enum class OrderSort { newest, amountDesc, amountAsc, nameAsc, nameDesc };
inline constexpr OrderSort kOrderSorts[] = {OrderSort::newest, OrderSort::amountDesc, OrderSort::amountAsc,
                                            OrderSort::nameAsc, OrderSort::nameDesc};
// "Newest", "Highest amount", "Lowest amount", "Name (A–Z)", "Name (Z–A)"
QString orderSortLabel(OrderSort sort);

// What an order list keeps and in which order.
struct OrderQuery {
    QString search; // as typed
    std::optional<OrderStatus> status;
    OrderSort sort = OrderSort::newest;
    bool searchPhone = true; // the Orders tab searches phone numbers, "All Orders" does not
};

// Search keys and sort orders of one state of an order list, built once per change of
// the list so that each keystroke, filter and sort is one pass over it.
class OrderListIndex {
public:
    OrderListIndex() = default;
    // Without sorts every query keeps the list's order.
    explicit OrderListIndex(const QList<Order> &orders, bool sorts = true);

    // Mends the index after the list changed: `added` orders came at its head, and the
    // orders at `changed` (positions in the list now) were edited; each sort order takes
    // them where a new index would put them. False when it cannot (a list that shrank):
    // build it again.
    bool mend(const QList<Order> &orders, qsizetype added, const std::vector<qsizetype> &changed);

    // Whether the order at a position passes the query's status and search.
    bool matches(int position, const OrderQuery &query) const;

    // Positions in the list, in the query's order.
    std::vector<int> select(const OrderQuery &query) const;
    int size() const { return int(status_.size()); }
    // How many of the orders are ready.
    qsizetype ready() const { return ready_; }

private:
    void keys(const Order &order, size_t at);
    bool amountBefore(int a, int b) const;
    bool nameBefore(int a, int b) const;

    bool sorts_ = false;
    std::vector<double> amounts_;  // kept with the sorts only
    std::vector<QString> sortNames_;
    std::vector<QString> names_;   // lower-cased name, id
    std::vector<QString> phones_;  // lower-cased phone
    std::vector<OrderStatus> status_;
    qsizetype ready_ = 0;
    std::vector<int> byAmount_;    // largest first
    std::vector<int> byName_;      // UTF-16 code units
};

// What a turn's changes did to the orders list, as OrderListIndex::mend takes it: how
// many orders came at its head and where the edited ones after them stand now. Nothing
// when the list was read again or lost an order: the index is built again.
struct OrderListEdit {
    qsizetype added = 0;
    std::vector<qsizetype> changed;
};
std::optional<OrderListEdit> orderListEdit(const DataChange &change, const QList<Order> &orders, qsizetype indexed);

// "3 orders found", or "<n> orders · <r> ready" without a filter.
QString orderCountText(const QList<Order> &orders, const OrderQuery &query, qsizetype visible);
QString orderCountText(qsizetype orders, qsizetype ready, const OrderQuery &query, qsizetype visible);

} // namespace corvela
