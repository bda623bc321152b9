/*
 * Keeps running totals of the local dashboard figures, so that one changed order costs one
 * subtraction and one addition instead of a recount. reset() starts the tally and feeds every
 * order through move(), which takes out the remembered form of an order and puts in its new one;
 * count() applies either to the month, status, service and customer totals. The readers turn these
 * totals into figures. monthly(), services() and customers() also take the order list, because
 * position in it settles their order or ties. A tally must be reset before move() has an effect,
 * and again once counts() says it no longer fits.
 */
#include "features/analytics/models/local_analytics_tally.h"

#include "features/analytics/models/order_months.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace corvela {

namespace {

// The largest position, so anything without a place in the list sorts after everything that has
// one.
constexpr qsizetype kUnplaced = std::numeric_limits<qsizetype>::max();
// Up to this many customers tied on spend are placed by their own orders; more are
// placed by reading the list from its start until enough are found.
constexpr qsizetype kTiesPlacedDirectly = 32;

} // namespace

void LocalAnalyticsTally::reset(const QList<Order> &orders, AnalyticsPeriod period, const QDateTime &now) {
    const QDate today = now.toLocalTime().date();
    *this = LocalAnalyticsTally{};
    // Must be set before the loop, since move() does nothing on an invalid tally. Period and
    // current token must be set as well, because countedOf() reads them to decide whether an order
    // is in the period. If an id occurs twice in the list, the later order replaces the earlier.
    valid_ = true;
    period_ = period;
    currentToken_ = analytics::monthTokenOf(today);
    previousToken_ = analytics::monthTokenOf(today.addMonths(-1));
    currentKey_ = analytics::monthKey(currentToken_);
    for (OrderStatus status : kOrderStatuses) statuses_[status] = 0;
    counted_.reserve(orders.size());
    for (const Order &order : orders) move(order.id, &order);
}

// Turns false when the local month changes, because the inPeriod flags and the previous month were
// fixed at reset.
bool LocalAnalyticsTally::counts(AnalyticsPeriod period, const QDateTime &now) const {
    return valid_ && period_ == period && currentToken_ == analytics::monthTokenOf(now.toLocalTime().date());
}

// Returns the stored copy of an equal token, so the orders of one month share a single string
// buffer.
QString LocalAnalyticsTally::intern(const QString &token) {
    const auto it = tokens_.constFind(token);
    if (it != tokens_.cend()) return *it;
    tokens_.insert(token, token);
    return token;
}

// Captures what count() needs to take the order out again later, when its earlier state may no
// longer be at hand. Lines are filled just for delivered orders in the period, the case in which
// count() reads them.
LocalAnalyticsTally::Counted LocalAnalyticsTally::countedOf(const Order &order) const {
    Counted c;
    c.token = analytics::monthToken(order.date);
    c.customer = spenderKey(order);
    c.status = order.status;
    c.amount = order.amount;
    c.inPeriod = period_ == AnalyticsPeriod::allTime || c.token == currentToken_;
    if (c.inPeriod && c.status == OrderStatus::Delivered) {
        c.lines.reserve(std::size_t(order.items.size()));
        for (const OrderItem &item : order.items) c.lines.emplace_back(item.service, item.price);
    }
    return c;
}

// A null now means the order is gone. An edit from 50 to 70 on a delivered order removes the
// remembered 50 and then adds 70; an unknown id with null changes nothing.
void LocalAnalyticsTally::move(const QString &id, const Order *now) {
    if (!valid_) return;
    if (const auto it = counted_.find(id); it != counted_.end()) {
        // Counted out before the erase, which destroys the entry being read.
        count(id, *it, -1);
        counted_.erase(it);
    }
    if (!now) return;
    Counted c = countedOf(*now);
    c.token = intern(c.token);
    // Counted before the insert, because c is moved from there.
    count(id, c, 1);
    counted_.insert(id, std::move(c));
}

// Applies one order with sign 1 or -1. Taking out must use the very Counted that was put in, or
// totals would drift and entries would not reach zero.
void LocalAnalyticsTally::count(const QString &id, const Counted &c, int sign) {
    const bool delivered = c.status == OrderStatus::Delivered;
    const auto sum = [sign](ExactSum &s, double amount) { sign > 0 ? s.add(amount) : s.remove(amount); };

    auto month = months_.find(c.token);
    if (month == months_.end()) {
        month = months_.insert(c.token, Month{analytics::monthKey(c.token)});
        monthsByKey_[month->key].append(c.token);
    }
    month->count += sign;
    if (delivered) {
        month->delivered += sign;
        sum(month->revenue, c.amount);
    }
    // Months without orders are dropped, so deltas() can treat a missing previous month as nothing
    // to compare with. The key is still read from month here, which is why its own erase comes
    // last.
    if (month->count == 0) {
        QList<QString> &same = monthsByKey_[month->key];
        same.removeOne(c.token);
        if (same.isEmpty()) monthsByKey_.erase(month->key);
        months_.erase(month);
    }

    // Month totals cover all orders; everything below covers the chosen period.
    if (!c.inPeriod) return;
    volume_ += sign;
    statuses_[c.status] += sign;
    if (delivered) {
        delivered_ += sign;
        sum(revenue_, c.amount);
        for (const auto &[service, price] : c.lines) {
            Service &s = services_[service];
            // Presence is decided by the number of lines and not by the amount, so a service whose
            // prices add up to 0 stays listed until its last line goes.
            s.lines += sign;
            sum(s.amount, price);
            if (s.lines == 0) services_.erase(service);
        }
    }

    Spender &spender = spenders_[c.customer];
    // The set is ordered by spend, so the old entry must be erased before the spend changes;
    // afterwards it could not be found. A spender just created has count 0 and no entry yet.
    if (spender.count > 0) bySpend_.erase({spender.spend, c.customer});
    spender.count += sign;
    if (delivered) sum(spender.spend, c.amount);
    if (sign > 0) spender.orders.append(id);
    else spender.orders.removeOne(id);
    // Returns before the insert, so a customer without orders leaves no entry in bySpend_.
    if (spender.count == 0) {
        spenders_.remove(c.customer);
        return;
    }
    bySpend_.insert({spender.spend, c.customer});
}

AnalyticsSummary LocalAnalyticsTally::summary() const {
    AnalyticsSummary summary;
    summary.totalRevenue = revenue_.value();
    summary.orderVolume = volume_;
    if (volume_ > 0) {
        summary.avgOrderValue = summary.totalRevenue / double(volume_);
        summary.deliveredRate = double(delivered_) / double(volume_) * 100;
    }
    return summary;
}

// Works under either period, because months_ is filled regardless of it. With no order this month,
// the empty Month supplies zeros.
AnalyticsDeltas LocalAnalyticsTally::deltas() const {
    const auto previous = months_.constFind(previousToken_);
    if (previous == months_.cend()) return kNoDeltas;
    const auto current = months_.constFind(currentToken_);
    const Month none;
    const Month &c = current == months_.cend() ? none : *current;
    const Month &p = *previous;
    const auto average = [](const Month &m) { return m.count > 0 ? m.revenue.value() / double(m.count) : 0.0; };
    const auto rate = [](const Month &m) {
        return m.count > 0 ? double(m.delivered) / double(m.count) * 100 : 0.0;
    };
    return {percentChange(c.revenue.value(), p.revenue.value()), percentChange(double(c.count), double(p.count)),
            percentChange(average(c), average(p)), percentChange(rate(c), rate(p))};
}

QList<MonthlyRevenue> LocalAnalyticsTally::monthly(const QList<Order> &orders) const {
    // The six newest months; months of one key keep the order they first appear in.
    std::vector<QString> newest;
    for (const auto &[key, tokens] : monthsByKey_) {
        if (newest.size() >= 6) break;
        // A key with a single token needs no tie-break and skips the scan of the list.
        if (tokens.size() == 1) {
            newest.push_back(tokens.first());
            continue;
        }
        QHash<QString, qsizetype> first;
        for (const QString &token : tokens) first.insert(token, kUnplaced);
        qsizetype left = tokens.size();
        // Stops as soon as each tied token has its first position. Orders are looked up by id, so
        // the token compared is the one that was counted.
        for (qsizetype i = 0; i < orders.size() && left > 0; ++i) {
            const auto c = counted_.constFind(orders[i].id);
            if (c == counted_.cend()) continue;
            const auto f = first.find(c->token);
            if (f != first.end() && *f == kUnplaced) {
                *f = i;
                --left;
            }
        }
        std::vector<QString> tied(tokens.begin(), tokens.end());
        std::stable_sort(tied.begin(), tied.end(),
                         [&first](const QString &a, const QString &b) { return first.value(a) < first.value(b); });
        // With 5 months already taken and 2 tied here, just the one appearing first gets in.
        for (const QString &token : tied)
            if (newest.size() < 6) newest.push_back(token);
    }
    QList<MonthlyRevenue> out;
    // Collected newest first, handed out oldest first.
    for (auto it = newest.rbegin(); it != newest.rend(); ++it) {
        const Month &m = months_[*it];
        out.append({it->section(QLatin1Char(' '), 0, 0).toUpper(), m.revenue.value(), m.key == currentKey_});
    }
    return out;
}

StatusCounts LocalAnalyticsTally::statuses() const { return statuses_; }

ServiceAmounts LocalAnalyticsTally::services(const QList<Order> &orders) const {
    // In the order each service first occurs in the list's delivered orders.
    ServiceAmounts out;
    QSet<ServiceType> seen;
    // Ends once all services are placed, often long before the end of the list. Orders outside the
    // period or not delivered have no lines and so pass without effect.
    for (qsizetype i = 0; i < orders.size() && qsizetype(seen.size()) < qsizetype(services_.size()); ++i) {
        const auto c = counted_.constFind(orders[i].id);
        if (c == counted_.cend()) continue;
        for (const auto &[service, price] : c->lines)
            if (!seen.contains(service)) {
                seen.insert(service);
                out.emplace_back(service, services_.at(service).amount.value());
            }
    }
    // Only a list ahead of the tally leaves one out; it follows, to be placed on the next change.
    for (const auto &[service, s] : services_)
        if (!seen.contains(service)) out.emplace_back(service, s.amount.value());
    return out;
}

// Walks bySpend_ in groups of equal spend until four customers are found. Within a group, the
// place of a customer's first order in the list decides. positionOf gives a negative number for an
// order that is not in the list.
QList<CustomerSpend> LocalAnalyticsTally::customers(const QList<Order> &orders, const PositionOf &positionOf) const {
    const auto firstOrder = [&](const Spender &spender) {
        qsizetype first = kUnplaced;
        for (const QString &id : spender.orders)
            if (const qsizetype at = positionOf(id); at >= 0) first = std::min(first, at);
        return first;
    };
    QList<CustomerSpend> out;
    auto it = bySpend_.cbegin();
    while (it != bySpend_.cend() && out.size() < 4) {
        // Customers of equal spend come in the order they first appear in the list.
        auto end = it;
        qsizetype tied = 0;
        while (end != bySpend_.cend() && end->first == it->first) {
            ++end;
            ++tied;
        }
        // With 3 customers already out, a tied group needs to supply just 1, which lets the scan
        // below stop early.
        const qsizetype wanted = 4 - out.size();
        std::vector<std::pair<qsizetype, QString>> placed; // first order, customer
        if (tied <= kTiesPlacedDirectly) {
            for (auto t = it; t != end; ++t) placed.emplace_back(firstOrder(spenders_[t->second]), t->second);
            std::stable_sort(placed.begin(), placed.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
        } else {
            // Holds each customer already seen, whatever their spend, so that only the first order
            // of each is looked at.
            QSet<QString> met;
            for (qsizetype i = 0; i < orders.size() && qsizetype(placed.size()) < wanted; ++i) {
                const auto c = counted_.constFind(orders[i].id);
                if (c == counted_.cend() || !c->inPeriod || met.contains(c->customer)) continue;
                met.insert(c->customer);
                const auto s = spenders_.constFind(c->customer);
                // Comparing for equality works because ExactSum holds integers, free of rounding
                // left over from earlier changes.
                if (s != spenders_.cend() && s->spend == it->first) placed.emplace_back(i, c->customer);
            }
            // Only a list behind the tally leaves some unplaced.
            for (auto t = it; t != end && qsizetype(placed.size()) < wanted; ++t)
                if (!met.contains(t->second)) placed.emplace_back(kUnplaced, t->second);
        }
        for (const auto &[at, key] : placed) {
            // The direct way places the whole tied group, which may be more than the places left.
            if (out.size() >= 4) break;
            const Spender &s = spenders_[key];
            CustomerSpend spend{QString(), QString(), s.count, s.spend.value()};
            // Also shuts out kUnplaced; such a customer keeps count and spend but has an empty
            // name and phone.
            if (at >= 0 && at < orders.size()) {
                spend.name = orders[at].customer->name;
                spend.phone = orders[at].customer->phone;
            }
            out.append(std::move(spend));
        }
        it = end;
    }
    return out;
}

} // namespace corvela
