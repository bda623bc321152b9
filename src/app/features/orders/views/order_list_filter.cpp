#include "features/orders/views/order_list_filter.h"

#include <QStringMatcher>

#include <algorithm>
#include <numeric>

namespace corvela {

QString orderSortLabel(OrderSort sort) {
    switch (sort) {
    case OrderSort::newest: return QStringLiteral("Newest");
    case OrderSort::amountDesc: return QStringLiteral("Highest amount");
    case OrderSort::amountAsc: return QStringLiteral("Lowest amount");
    case OrderSort::nameAsc: return QStringLiteral("Name (A\u2013Z)");
    case OrderSort::nameDesc: return QStringLiteral("Name (Z\u2013A)");
    }
    return {};
}

void OrderListIndex::keys(const Order &o, size_t at) {
    // The unit separator cannot be typed into the search box, so no match spans both.
    const QChar separator(0x1F);
    names_[at] = o.customer->name.toLower() + separator + o.id.toLower();
    phones_[at] = o.customer->phone.toLower();
    status_[at] = o.status;
}

bool OrderListIndex::mend(const QList<Order> &orders, qsizetype added, const std::vector<qsizetype> &changed) {
    if (!byAmount_.empty() || added < 0 || qsizetype(status_.size()) + added != orders.size()) return false;
    names_.insert(names_.begin(), size_t(added), QString());
    phones_.insert(phones_.begin(), size_t(added), QString());
    status_.insert(status_.begin(), size_t(added), OrderStatus::Pending);
    for (qsizetype i = 0; i < added; ++i) keys(orders.at(i), size_t(i));
    for (const qsizetype i : changed)
        if (i >= 0 && i < orders.size()) keys(orders.at(i), size_t(i));
    return true;
}

OrderListIndex::OrderListIndex(const QList<Order> &orders, bool sorts) {
    const size_t n = size_t(orders.size());
    names_.resize(n);
    phones_.resize(n);
    status_.resize(n);
    for (size_t i = 0; i < n; ++i) keys(orders.at(qsizetype(i)), i);
    if (!sorts) return;
    byAmount_.resize(n);
    std::iota(byAmount_.begin(), byAmount_.end(), 0);
    std::stable_sort(byAmount_.begin(), byAmount_.end(),
                     [&](int a, int b) { return orders.at(a).amount > orders.at(b).amount; });
    byName_.resize(n);
    std::iota(byName_.begin(), byName_.end(), 0);
    std::stable_sort(byName_.begin(), byName_.end(), [&](int a, int b) {
        return QString::compare(orders.at(a).customer->name, orders.at(b).customer->name, Qt::CaseSensitive) < 0;
    });
}

namespace {
bool passes(const QStringMatcher &matcher, const OrderQuery &query, OrderStatus status, const QString &name,
            const QString &phone) {
    if (query.status && status != *query.status) return false;
    if (matcher.pattern().isEmpty()) return true;
    return matcher.indexIn(name) >= 0 || (query.searchPhone && matcher.indexIn(phone) >= 0);
}
} // namespace

bool OrderListIndex::matches(int i, const OrderQuery &query) const {
    if (i < 0 || i >= size()) return false;
    const QStringMatcher matcher(query.search.trimmed().toLower());
    return passes(matcher, query, status_[size_t(i)], names_[size_t(i)], phones_[size_t(i)]);
}

std::vector<int> OrderListIndex::select(const OrderQuery &query) const {
    // One matcher per query: its skip table is built once, not once per order.
    const QStringMatcher matcher(query.search.trimmed().toLower());
    std::vector<int> out;
    out.reserve(status_.size());
    auto consider = [&](int i) {
        if (passes(matcher, query, status_[i], names_[i], phones_[i])) out.push_back(i);
    };
    switch (byAmount_.empty() ? OrderSort::newest : query.sort) {
    case OrderSort::newest:
        for (int i = 0; i < int(status_.size()); ++i) consider(i);
        break;
    case OrderSort::amountDesc:
        for (int i : byAmount_) consider(i);
        break;
    case OrderSort::amountAsc:
        for (auto it = byAmount_.rbegin(); it != byAmount_.rend(); ++it) consider(*it);
        break;
    case OrderSort::nameAsc:
        for (int i : byName_) consider(i);
        break;
    case OrderSort::nameDesc:
        for (auto it = byName_.rbegin(); it != byName_.rend(); ++it) consider(*it);
        break;
    }
    return out;
}

QString orderCountText(const QList<Order> &orders, const OrderQuery &query, qsizetype visible) {
    if (query.status || !query.search.trimmed().isEmpty())
        return QStringLiteral("%1 %2 found").arg(visible).arg(visible == 1 ? "order" : "orders");
    const auto ready =
        std::count_if(orders.cbegin(), orders.cend(), [](const Order &o) { return o.status == OrderStatus::Ready; });
    return QStringLiteral("%1 orders \u00B7 %2 ready").arg(orders.size()).arg(ready);
}

} // namespace corvela
