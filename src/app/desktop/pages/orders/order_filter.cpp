/*
 * Decides which orders the list shows and what the filter buttons and subtitle count.
 * orderFilterMatches is the one rule behind both the rows and the counts, so a button's number
 * agrees with its list as long as no search is on. A search looks for a lower-cased needle in one
 * text per order, made by orderSearchText and kept by OrderSearchIndex in list order.
 */
#include "desktop/pages/orders/order_filter.h"

namespace corvela::desk {

QString orderFilterLabel(OrderFilter filter) {
    switch (filter) {
    case OrderFilter::all: return QStringLiteral("All");
    case OrderFilter::open: return QStringLiteral("Open");
    case OrderFilter::unpaid: return QStringLiteral("Unpaid");
    case OrderFilter::pending: return QStringLiteral("Pending");
    case OrderFilter::washing: return QStringLiteral("Washing");
    case OrderFilter::drying: return QStringLiteral("Drying");
    case OrderFilter::ready: return QStringLiteral("Ready");
    case OrderFilter::delivered: return QStringLiteral("Delivered");
    }
    return {};
}

// The filters overlap: an unpaid order that is Ready matches all, open, unpaid and ready, so the
// counts don't add up to the number of orders.
bool orderFilterMatches(OrderFilter filter, const Order &order) {
    switch (filter) {
    case OrderFilter::all: return true;
    case OrderFilter::open: return order.status != OrderStatus::Delivered;
    case OrderFilter::unpaid: return !order.isFullyPaid();
    case OrderFilter::pending: return order.status == OrderStatus::Pending;
    case OrderFilter::washing: return order.status == OrderStatus::Washing;
    case OrderFilter::drying: return order.status == OrderStatus::Drying;
    case OrderFilter::ready: return order.status == OrderStatus::Ready;
    case OrderFilter::delivered: return order.status == OrderStatus::Delivered;
    }
    return false;
}

QString itemsSummary(const Order &order) {
    if (order.items.isEmpty()) return QStringLiteral("—");
    QString first = order.items.first().name;
    if (first.isEmpty()) first = QStringLiteral("Item");
    // Three items starting with "Shirt" give "Shirt +2 more".
    if (order.items.size() == 1) return first;
    return first + QStringLiteral(" +") + QString::number(order.items.size() - 1) + QStringLiteral(" more");
}

// Item "Shirt" of order "A-7" for "Ann" with phone "555" gives "a-7", "ann", "shirt" and "555" on
// four lines, so the needle "ann shirt" doesn't match across two parts.
QString orderSearchText(const Order &o) {
    // Line breaks keep the parts apart: a search text never holds one.
    QString text = o.id;
    text += QLatin1Char('\n');
    text += o.customer->name;
    for (const OrderItem &i : o.items) {
        text += QLatin1Char('\n');
        text += i.name;
    }
    text = std::move(text).toLower();
    // The phone is compared as stored, not lower-cased.
    text += QLatin1Char('\n');
    text += o.customer->phone;
    return text;
}

void OrderSearchIndex::rebuild(const QList<Order> &orders) {
    entries_.clear();
    entries_.reserve(size_t(orders.size()));
    for (const Order &o : orders) entries_.push_back(orderSearchText(o));
}

bool OrderSearchIndex::matches(qsizetype position, const QString &needle) const {
    // A position outside the index is no match, not an error.
    if (position < 0 || position >= size()) return false;
    return entries_[size_t(position)].contains(needle);
}

QList<const Order *> visibleOrders(const QList<Order> &orders, const OrderSearchIndex &index, OrderFilter filter,
                                   const QString &search) {
    const QString needle = search.trimmed().toLower();
    // Equal sizes are what marks the index as belonging to this list; otherwise the same fields
    // are searched directly, lower-cased anew for each order.
    const bool indexed = index.size() == orders.size();
    QList<const Order *> rows;
    rows.reserve(orders.size());
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const Order &o = orders[i];
        if (!orderFilterMatches(filter, o)) continue;
        if (!needle.isEmpty()) {
            bool hit;
            if (indexed) {
                hit = index.matches(i, needle);
            } else {
                hit = o.id.toLower().contains(needle) || o.customer->name.toLower().contains(needle) ||
                      o.customer->phone.contains(needle);
                for (const OrderItem &item : o.items) hit = hit || item.name.toLower().contains(needle);
            }
            if (!hit) continue;
        }
        rows.push_back(&o);
    }
    return rows;
}

// To follow a changed order, call with -1 while it still has its old values and with 1 after the
// change.
void countOrder(OrderCounts &counts, const Order &order, int step) {
    // The filter's enum value is its index in byFilter, so the enum must keep counting from 0
    // without gaps.
    for (OrderFilter f : kOrderFilters)
        if (orderFilterMatches(f, order)) counts.byFilter[size_t(f)] += step;
}

OrderCounts countOrders(const QList<Order> &orders) {
    OrderCounts counts;
    for (const Order &o : orders) countOrder(counts, o, 1);
    return counts;
}

QString ordersSubtitle(const OrderCounts &counts) {
    return QStringLiteral("%1 open · %2 ready for pickup · %3 unpaid")
        .arg(counts.count(OrderFilter::open))
        .arg(counts.count(OrderFilter::ready))
        .arg(counts.count(OrderFilter::unpaid));
}

} // namespace corvela::desk
