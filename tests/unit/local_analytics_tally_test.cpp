// The local figures kept up to date order by order against the same figures counted
// afresh, over seeded random runs of the changes a shop makes.

#include "features/analytics/models/local_analytics.h"
#include "features/analytics/models/local_analytics_tally.h"

#include <gtest/gtest.h>

#include <QHash>

#include <random>

using namespace corvela;

namespace {

// The tests run in Asia/Kolkata (UTC+5:30).
const QDateTime kMidMarch(QDate(2025, 3, 15), QTime(12, 0));

class Shop {
public:
    explicit Shop(unsigned seed) : random_(seed) {}

    QList<Order> orders;

    Order fresh() {
        Order o;
        o.id = QStringLiteral("TR-%1").arg(next_++);
        redo(o);
        return o;
    }
    // New values for everything the figures read.
    void redo(Order &o) {
        // This month, the one before, older ones, and tokens that only the text tells
        // apart: "mar 2025" and "" sort as key 0, "Mar  2025" with "Mar 2025".
        static const char *const dates[] = {"Mar 2025, 10:00am", "Mar 2025, 4:10pm", "Feb 2025, 9:00am",
                                            "Jan 2025, 9:00am",  "Dec 2024, 9:00am", "Nov 2024, 9:00am",
                                            "Oct 2024, 9:00am",  "Sep 2024, 9:00am", "Aug 2024, 9:00am",
                                            "mar 2025, 1:00pm",  "",                 "Mar  2025, 8:00am",
                                            "Junk 2025, 1:00pm"};
        o.date = QString::fromLatin1(dates[pick(std::size(dates))]);
        setOrderStatus(o, kOrderStatuses[pick(kOrderStatuses.size())]);
        o.amount = amount();
        Customer c;
        const int who = int(pick(60));
        if (who < 45) c.id = QStringLiteral("CUS-%1").arg(who);
        else if (who < 58) c.phone = QStringLiteral("024%1").arg(who % 4); // walk-ins told apart by phone
        c.name = QStringLiteral("Name %1").arg(pick(1000));
        o.customer = c;
        o.items.clear();
        for (std::size_t n = pick(4); n > 0; --n) {
            OrderItem item;
            item.service = kServiceTypes[pick(kServiceTypes.size())];
            item.price = amount();
            o.items.append(item);
        }
    }
    // Few distinct amounts, so that spends tie, and tenths, whose sums round.
    double amount() {
        static const double amounts[] = {0, 0.1, 0.2, 0.3, 10, 12.5, 30, 1e-13};
        return amounts[pick(std::size(amounts))];
    }
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    std::mt19937 random_;
    int next_ = 0;
};

void expectSame(const LocalAnalyticsTally &tally, const QList<Order> &orders, AnalyticsPeriod period) {
    QHash<QString, qsizetype> positions;
    for (qsizetype i = 0; i < orders.size(); ++i) positions.insert(orders[i].id, i);
    const auto positionOf = [&positions](const QString &id) { return positions.value(id, -1); };
    const QList<Order> inPeriod = forPeriod(orders, period, kMidMarch);
    ASSERT_EQ(tally.summary(), buildAnalyticsSummary(orders, period, kMidMarch));
    ASSERT_EQ(tally.deltas(), buildAnalyticsDeltas(orders, kMidMarch));
    ASSERT_EQ(tally.monthly(orders), buildMonthlyRevenue(orders, kMidMarch));
    ASSERT_EQ(tally.statuses(), statusDistribution(inPeriod));
    ASSERT_EQ(tally.services(orders), serviceRevenue(inPeriod));
    ASSERT_EQ(tally.customers(orders, positionOf), topCustomers(inPeriod));
}

TEST(LocalAnalyticsTally, FollowsEveryChangeAsCountedAfresh) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Shop shop(seed);
        // Enough customers tie on nothing spent to be placed by reading the list.
        for (int i = 0; i < 90; ++i) shop.orders.append(shop.fresh());
        AnalyticsPeriod period = seed % 2 ? AnalyticsPeriod::thisMonth : AnalyticsPeriod::allTime;
        LocalAnalyticsTally tally;
        tally.reset(shop.orders, period, kMidMarch);
        ASSERT_TRUE(tally.counts(period, kMidMarch));
        ASSERT_NO_FATAL_FAILURE(expectSame(tally, shop.orders, period));
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            const std::size_t what = shop.pick(20);
            if (what < 4 || shop.orders.isEmpty()) {
                Order o = shop.fresh();
                shop.orders.prepend(o);
                tally.move(o.id, &o);
            } else if (what < 8) {
                Order &o = shop.orders[qsizetype(shop.pick(std::size_t(shop.orders.size())))];
                shop.redo(o);
                tally.move(o.id, &o);
            } else if (what < 15) {
                Order &o = shop.orders[qsizetype(shop.pick(std::size_t(shop.orders.size())))];
                setOrderStatus(o, kOrderStatuses[shop.pick(kOrderStatuses.size())]);
                tally.move(o.id, &o);
            } else if (what < 19) {
                const qsizetype at = qsizetype(shop.pick(std::size_t(shop.orders.size())));
                const QString id = shop.orders[at].id;
                shop.orders.removeAt(at);
                tally.move(id, nullptr);
            } else {
                period = period == AnalyticsPeriod::allTime ? AnalyticsPeriod::thisMonth : AnalyticsPeriod::allTime;
                ASSERT_FALSE(tally.counts(period, kMidMarch));
                tally.reset(shop.orders, period, kMidMarch);
            }
            ASSERT_NO_FATAL_FAILURE(expectSame(tally, shop.orders, period));
        }
    }
}

TEST(LocalAnalyticsTally, CountsOnlyItsPeriodAndMonth) {
    LocalAnalyticsTally tally;
    EXPECT_FALSE(tally.counts(AnalyticsPeriod::allTime, kMidMarch));
    tally.reset({}, AnalyticsPeriod::thisMonth, kMidMarch);
    EXPECT_TRUE(tally.counts(AnalyticsPeriod::thisMonth, kMidMarch));
    EXPECT_FALSE(tally.counts(AnalyticsPeriod::allTime, kMidMarch));
    // The month turned: "this month" is another month now.
    EXPECT_FALSE(tally.counts(AnalyticsPeriod::thisMonth, QDateTime(QDate(2025, 4, 1), QTime(0, 5))));
    tally.invalidate();
    EXPECT_FALSE(tally.counts(AnalyticsPeriod::thisMonth, kMidMarch));
}

// Sums of tenths depend on the order they are added in; these must not.
TEST(LocalAnalyticsTally, MoneySumsDoNotDependOnTheirOrder) {
    ExactSum forward, backward, undone;
    const double amounts[] = {0.1, 0.2, 0.3, 1e-13, 12.5};
    for (double a : amounts) forward.add(a);
    for (auto it = std::rbegin(amounts); it != std::rend(amounts); ++it) backward.add(*it);
    EXPECT_EQ(forward.value(), backward.value());
    for (double a : amounts) undone.add(a);
    for (double a : amounts) undone.remove(a);
    EXPECT_EQ(undone.value(), 0.0); // exactly: a previous month of nothing has no change
    ExactSum three;
    three.add(0.1);
    three.add(0.2);
    EXPECT_NEAR(three.value(), 0.3, 1e-15);
}

} // namespace
