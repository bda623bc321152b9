#pragma once

#include "core/clock.h"
#include "features/analytics/models/analytics_figures.h"
#include "features/analytics/models/analytics_period.h"
#include "features/analytics/models/local_analytics.h"
#include "features/orders/models/order.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace corvela {

// The local figures of local_analytics.h for one period, kept up to date order by
// order: each change takes out what was counted of the order and counts it as it now
// stands, so a change costs the orders it names, not the list. The figures equal those
// counted afresh from the same list. Orderings that follow the list (first occurrence,
// ties) are read from the list handed in, which must be the one the tally follows.
class LocalAnalyticsTally {
public:
    // Where an order stands in the list, or -1.
    using PositionOf = std::function<qsizetype(const QString &id)>;

    // Counts `orders` afresh for `period`; `now` fixes the current month.
    void reset(const QList<Order> &orders, AnalyticsPeriod period, const QDateTime &now = Clock::now());
    void invalidate() { valid_ = false; }
    // Counted for this period, in the month of `now`.
    bool counts(AnalyticsPeriod period, const QDateTime &now = Clock::now()) const;
    // The order left its place or changed: it counts as it now stands (null: gone).
    void move(const QString &id, const Order *now);

    AnalyticsSummary summary() const;
    AnalyticsDeltas deltas() const;
    QList<MonthlyRevenue> monthly(const QList<Order> &orders) const;
    StatusCounts statuses() const;
    ServiceAmounts services(const QList<Order> &orders) const;
    QList<CustomerSpend> customers(const QList<Order> &orders, const PositionOf &positionOf) const;

private:
    // What is counted of one order.
    struct Counted {
        QString token;
        QString customer; // the key customers are told apart by
        OrderStatus status = OrderStatus::Pending;
        double amount = 0;
        bool inPeriod = false;
        // Main service and price of each line, kept for delivered orders of the period.
        std::vector<std::pair<ServiceType, double>> lines;
    };
    struct Month {
        std::int64_t key = 0;
        std::int64_t count = 0;
        std::int64_t delivered = 0;
        ExactSum revenue;
    };
    struct Service {
        std::int64_t lines = 0;
        ExactSum amount;
    };
    struct Spender {
        std::int64_t count = 0;
        ExactSum spend;
        QList<QString> orders;
    };
    // Highest spend first; the key only keeps entries apart.
    struct BySpend {
        bool operator()(const std::pair<ExactSum, QString> &a, const std::pair<ExactSum, QString> &b) const {
            return a.first != b.first ? b.first < a.first : a.second < b.second;
        }
    };

    Counted countedOf(const Order &order) const;
    void count(const QString &id, const Counted &c, int sign);
    // The interned copy of a month token.
    QString intern(const QString &token);

    bool valid_ = false;
    AnalyticsPeriod period_ = AnalyticsPeriod::allTime;
    QString currentToken_;
    QString previousToken_;
    std::int64_t currentKey_ = 0;

    QHash<QString, Counted> counted_;
    QHash<QString, QString> tokens_;
    QHash<QString, Month> months_;
    std::map<std::int64_t, QList<QString>, std::greater<>> monthsByKey_;
    std::int64_t volume_ = 0;
    std::int64_t delivered_ = 0;
    ExactSum revenue_;
    std::map<OrderStatus, std::int64_t> statuses_;
    std::map<ServiceType, Service> services_;
    QHash<QString, Spender> spenders_;
    std::set<std::pair<ExactSum, QString>, BySpend> bySpend_;
};

} // namespace corvela
