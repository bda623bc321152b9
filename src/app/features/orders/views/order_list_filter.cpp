/*
 * Copies what searching and sorting need out of an order list into arrays indexed by list
 * position, so queries read those and not the orders. A new index takes in the whole list. For
 * later changes orderListEdit() turns a DataChange into a count and positions, and mend() updates
 * the arrays in place with them; if either gives up, the caller builds a new index. select()
 * returns positions, which fit only the list state last indexed.
 */
#include "features/orders/views/order_list_filter.h"

#include "core/data/app_data.h"
#include "core/data/data_change.h"
#include "features/orders/data/drift_orders_repository.h"

#include <QStringMatcher>

#include <algorithm>
#include <iterator>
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
    // The slot's old status is taken off before the new one counts, so a slot can be keyed again:
    // Pending to Ready adds 1, Ready to Ready adds 0, Ready to Pending takes 1 away.
    ready_ += int(o.status == OrderStatus::Ready) - int(status_[at] == OrderStatus::Ready);
    status_[at] = o.status;
}

bool OrderListIndex::amountBefore(int a, int b) const {
    const double x = amounts_[size_t(a)], y = amounts_[size_t(b)];
    return x > y || (x == y && a < b);
}

bool OrderListIndex::nameBefore(int a, int b) const {
    // Capitals sort ahead of small letters: "Zoe" comes before "adam".
    const int c = QString::compare(sortNames_[size_t(a)], sortNames_[size_t(b)], Qt::CaseSensitive);
    return c < 0 || (c == 0 && a < b);
}

OrderListIndex::OrderListIndex(const QList<Order> &orders, bool sorts) {
    const size_t n = size_t(orders.size());
    // Room for the orders still to come: the first one would otherwise move every key
    // of a shop's list into fresh pages at once.
    const size_t room = n + n / 8 + 64;
    names_.reserve(room);
    phones_.reserve(room);
    status_.reserve(room);
    names_.resize(n);
    phones_.resize(n);
    // keys() reads the old status, so each slot needs one that is not Ready.
    status_.assign(n, OrderStatus::Pending);
    for (size_t i = 0; i < n; ++i) keys(orders.at(qsizetype(i)), i);
    if (!sorts) return;
    sorts_ = true;
    amounts_.reserve(room);
    sortNames_.reserve(room);
    byAmount_.reserve(room);
    byName_.reserve(room);
    amounts_.resize(n);
    sortNames_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        amounts_[i] = orders.at(qsizetype(i)).amount;
        sortNames_[i] = orders.at(qsizetype(i)).customer->name;
    }
    // Ties keep the list's order, as a stable sort would: the position decides.
    byAmount_.resize(n);
    std::iota(byAmount_.begin(), byAmount_.end(), 0);
    std::sort(byAmount_.begin(), byAmount_.end(), [this](int a, int b) { return amountBefore(a, b); });
    byName_.resize(n);
    std::iota(byName_.begin(), byName_.end(), 0);
    std::sort(byName_.begin(), byName_.end(), [this](int a, int b) { return nameBefore(a, b); });
}

bool OrderListIndex::mend(const QList<Order> &orders, qsizetype added, const std::vector<qsizetype> &changed) {
    // Checked before anything is written, so a refused call leaves the index as it was. With 10
    // orders indexed and added = 2, the list must hold 12.
    if (added < 0 || qsizetype(status_.size()) + added != orders.size()) return false;
    names_.insert(names_.begin(), size_t(added), QString());
    phones_.insert(phones_.begin(), size_t(added), QString());
    status_.insert(status_.begin(), size_t(added), OrderStatus::Pending);
    for (qsizetype i = 0; i < added; ++i) keys(orders.at(i), size_t(i));
    // Keying a position twice does no harm: the second time ready_ moves by 0.
    for (const qsizetype i : changed)
        if (i >= 0 && i < orders.size()) keys(orders.at(i), size_t(i));
    if (!sorts_) return true;

    // Every listed order moved down by the new ones; the new and the edited ones are
    // taken out and put back where their keys now place them.
    std::vector<int> moved;
    for (qsizetype i = 0; i < added; ++i) moved.push_back(int(i));
    for (const qsizetype i : changed)
        if (i >= added && i < orders.size()) moved.push_back(int(i));
    // Sorted for the binary search below; a position listed twice would become two rows in each
    // sort order, so repeats go.
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    amounts_.insert(amounts_.begin(), size_t(added), 0.0);
    sortNames_.insert(sortNames_.begin(), size_t(added), QString());
    for (const int i : moved) {
        amounts_[size_t(i)] = orders.at(i).amount;
        sortNames_[size_t(i)] = orders.at(i).customer->name;
    }
    // In place: a fresh list of a shop's size on each change costs more in new pages
    // than the merge itself.
    const auto resort = [&](std::vector<int> &order, auto before) {
        // Example: amounts 10 and 30 give byAmount_ {1, 0}, then an order of 20 arrives at the
        // head. The shift makes that {2, 1}, placed is {0}, and the merge writes 1 to the last
        // slot, then 0 before it, leaving {2, 0, 1}: 30, 20, 10.
        size_t kept = 0;
        for (int p : order) {
            p += int(added);
            // kept never passes the entry being read, so nothing unread is lost. The survivors
            // stay sorted: their keys are unchanged, and one shift for all keeps ties in place.
            if (!std::binary_search(moved.cbegin(), moved.cend(), p)) order[kept++] = p;
        }
        std::vector<int> placed = moved;
        std::sort(placed.begin(), placed.end(), before);
        order.resize(kept + placed.size());
        // From the back, so that no kept entry is written over before it is read.
        size_t write = order.size(), k = kept, q = placed.size();
        // Once placed is used up, the remaining kept entries already stand where they belong.
        while (q > 0) {
            if (k > 0 && before(placed[q - 1], order[k - 1])) order[--write] = order[--k];
            else order[--write] = placed[--q];
        }
    };
    resort(byAmount_, [this](int a, int b) { return amountBefore(a, b); });
    resort(byName_, [this](int a, int b) { return nameBefore(a, b); });
    return true;
}

namespace {
bool passes(const QStringMatcher &matcher, const OrderQuery &query, OrderStatus status, const QString &name,
            const QString &phone) {
    if (query.status && status != *query.status) return false;
    // A search of only spaces trims to an empty pattern and lets every order of the wanted status
    // through.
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
    // Without sorts byAmount_ and byName_ are empty and would yield no rows, so the list's order
    // is used.
    switch (sorts_ ? query.sort : OrderSort::newest) {
    case OrderSort::newest:
        for (int i = 0; i < int(status_.size()); ++i) consider(i);
        break;
    case OrderSort::amountDesc:
        for (int i : byAmount_) consider(i);
        break;
    case OrderSort::amountAsc:
        // One stored order serves both directions; read backwards, equal amounts come out with the
        // later position first.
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

std::optional<OrderListEdit> orderListEdit(const DataChange &change, const QList<Order> &orders, qsizetype indexed) {
    if (change.ordersReloaded) return std::nullopt;
    OrderListEdit edit;
    // With 10 orders indexed and 12 now, 2 were added. A shrunken list gives a negative count,
    // which mend() refuses.
    edit.added = orders.size() - indexed;
    for (const OrderChange &c : change.orders) {
        const qsizetype i = c.order ? AppData::orders().positionOf(c.id) : -1;
        if (i < 0) return std::nullopt;
        // Positions below added are left out, as mend() keys those anyway.
        if (i >= edit.added) edit.changed.push_back(i);
    }
    return edit;
}

QString orderCountText(const QList<Order> &orders, const OrderQuery &query, qsizetype visible) {
    const auto ready =
        std::count_if(orders.cbegin(), orders.cend(), [](const Order &o) { return o.status == OrderStatus::Ready; });
    return orderCountText(orders.size(), ready, query, visible);
}

QString orderCountText(qsizetype orders, qsizetype ready, const OrderQuery &query, qsizetype visible) {
    // A search of only spaces counts as no filter, matching passes(). One visible order gives "1
    // order found".
    if (query.status || !query.search.trimmed().isEmpty())
        return QStringLiteral("%1 %2 found").arg(visible).arg(visible == 1 ? "order" : "orders");
    return QStringLiteral("%1 orders \u00B7 %2 ready").arg(orders).arg(ready);
}

} // namespace corvela
