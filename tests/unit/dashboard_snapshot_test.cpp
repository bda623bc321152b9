/*
 * Pins how a dashboard snapshot is read from the server's JSON answer, and how locally changed
 * orders are then laid over its figures. The reading tests mostly go through read(), which parses
 * and converts in one step. The overlay tests call withLocalOrders() with the orders before, the
 * orders after, the changed ids, a period and the current time. A changed order is taken out as it
 * stands in the first map and put in as it stands in the second, so the expected numbers are the
 * base figures plus or minus one localOrder().
 */
#include "core/json/json_read.h"
#include "features/analytics/models/dashboard_snapshot.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace corvela;

namespace {

DashboardSnapshot read(const char *text) { return DashboardSnapshot::fromJson(Json::parse(text)); }

// Mixes usable values with ones that must be dropped or converted. The entries "junk", 5, [1],
// null and 3 are not objects and vanish from their lists, an orderCount of 7.8 becomes 7, a
// reliability of 88.6 becomes 88, and the text "true" does not mark a month as current.
const char *kAnswer = R"({
  "totalRevenue": 1200.5, "orderVolume": 30, "avgOrderValue": 40.0, "deliveredRate": 50,
  "deltas": {"revenue": 12.5, "volume": null, "avgValue": -3},
  "orderStats": {"total": 99, "Pending": 1, "washing": 2, "Drying": 3, "Ready": 4, "delivered": 15},
  "serviceBreakdown": {"washAndFold": 500, "ironing": 100.5, "steam": 7},
  "topCustomers": [{"name": "Ama", "phone": "024", "orderCount": 7.8, "spend": 300}, "junk", 5],
  "teamSnapshot": {"onShift": 2, "total": 5, "avgRating": 4.2, "avgReliability": 88.6},
  "monthlyRevenue": [{"label": "FEB", "value": 700, "isCurrent": "true"},
                     {"label": "MAR", "value": 500.5, "isCurrent": true}, [1], null],
  "recentOrders": [{"publicId": "TR-REMOTE1", "status": "Ready", "total": 55, "dateStr": "Mar 2025, 10:00am",
                    "client": {"clientId": "C-9", "name": "Kwame", "phoneNumber": "020"},
                    "items": [{"itemName": "Shirt", "serviceLabel": "ironing", "priceAtPurchase": 15},
                              {"name": "Duvet", "service": "specialCare", "subtotal": 40}, 3]}]
})";

TEST(DashboardSnapshot, ReadsTheServerAnswer) {
    const DashboardSnapshot s = read(kAnswer);
    EXPECT_EQ(s.summary, (AnalyticsSummary{1200.5, 30, 40.0, 50}));
    EXPECT_EQ(s.deltas, (AnalyticsDeltas{12.5, std::nullopt, -3.0, std::nullopt}));
    EXPECT_EQ(s.statusCounts, (StatusCounts{{OrderStatus::Pending, 1}, {OrderStatus::Washing, 2},
                                            {OrderStatus::Drying, 3}, {OrderStatus::Ready, 4},
                                            {OrderStatus::Delivered, 15}}));
    // Services that the answer leaves out are still present with 0, as dryClean is here, while the
    // key "steam" matches no service and adds nothing.
    EXPECT_EQ(s.serviceBreakdown,
              (ServiceAmounts{{ServiceType::washAndFold, 500}, {ServiceType::dryClean, 0},
                              {ServiceType::ironing, 100.5}, {ServiceType::specialCare, 0}}));
    EXPECT_EQ(s.topCustomers,
              (QList<CustomerSpend>{{QStringLiteral("Ama"), QStringLiteral("024"), 7, 300}}));
    EXPECT_EQ(s.team, (TeamSnapshot{2, 5, 4.2, 88}));
    EXPECT_EQ(s.monthlyRevenue, (QList<MonthlyRevenue>{{QStringLiteral("FEB"), 700, false},
                                                       {QStringLiteral("MAR"), 500.5, true}}));
    ASSERT_EQ(s.recentOrders.size(), 1);
    const Order &o = s.recentOrders[0];
    EXPECT_EQ(o.id, QStringLiteral("TR-REMOTE1"));
    EXPECT_EQ(o.status, OrderStatus::Ready);
    EXPECT_EQ(o.amount, 55.0);
    EXPECT_EQ(o.date, QStringLiteral("Mar 2025, 10:00am"));
    EXPECT_EQ(o.customer->id, QStringLiteral("C-9"));
    EXPECT_EQ(o.customer->name, QStringLiteral("Kwame"));
    EXPECT_EQ(o.customer->phone, QStringLiteral("020"));
    ASSERT_EQ(o.items.size(), 2);
    EXPECT_EQ(o.items[0].name, QStringLiteral("Shirt"));
    EXPECT_EQ(o.items[0].service, ServiceType::ironing);
    EXPECT_EQ(o.items[0].price, 15.0);
    EXPECT_EQ(o.items[1].name, QStringLiteral("Duvet"));
    EXPECT_EQ(o.items[1].service, ServiceType::specialCare);
    EXPECT_EQ(o.items[1].price, 40.0);
}

TEST(DashboardSnapshot, OrderStatisticsAreRequired) {
    // orderStats.total stands in for the volume when orderVolume is absent or null, giving 12 in
    // the first two lines. A volume of its own wins, giving 3, and with neither the volume is 0.
    EXPECT_EQ(read(R"({"orderStats": {"total": 12}})").summary.orderVolume, 12);
    EXPECT_EQ(read(R"({"orderStats": {"total": 12}, "orderVolume": null})").summary.orderVolume, 12);
    EXPECT_EQ(read(R"({"orderStats": {"total": 12}, "orderVolume": 3})").summary.orderVolume, 3);
    EXPECT_EQ(read(R"({"orderStats": {}})").summary.orderVolume, 0);
    // A missing or null orderStats, or one that is not an object, fails the whole read; the empty
    // object above is accepted.
    for (const char *bad : {R"({})", R"({"orderStats": null})", R"({"orderStats": []})",
                            R"({"orderStats": 12})"})
        EXPECT_THROW(read(bad), TypeError) << bad;
}

TEST(DashboardSnapshot, StatusCountsPreferTheDistributionAndEitherLetterCase) {
    const DashboardSnapshot s = read(
        R"({"orderStats": {"Ready": 9, "Pending": 9},
            "statusDistribution": {"ready": 4, "Ready": null, "Delivered": 2, "delivered": 7}})");
    // Ready is 4 and not the 9 of orderStats, and the null under "Ready" does not hide the 4 under
    // "ready". Delivered has a value under both spellings and takes the capitalised 2 over 7.
    // Pending is 0 because a distribution that is present is not topped up from orderStats.
    EXPECT_EQ(s.statusCounts, (StatusCounts{{OrderStatus::Pending, 0}, {OrderStatus::Washing, 0},
                                            {OrderStatus::Drying, 0}, {OrderStatus::Ready, 4},
                                            {OrderStatus::Delivered, 2}}));
}

TEST(DashboardSnapshot, RecentOrderCustomer) {
    struct Case {
        const char *what;
        const char *order;
        const char *id;
        const char *name;
    };
    // Inside the chosen object publicId beats id, and a numeric id such as 17 becomes the text
    // "17". With neither object the order still gets a customer, named Guest and without an id.
    const Case cases[] = {
        {"client wins, its publicId becomes the id",
         R"({"client": {"publicId": "CUS-P", "id": "X", "name": "Client"}, "customer": {"id": "CUS-C", "name": "Cust"}})",
         "CUS-P", "Client"},
        {"customer when there is no client", R"({"customer": {"id": 17, "name": "Cust"}})", "17", "Cust"},
        {"clientId last", R"({"client": {"clientId": "K", "name": "Client"}})", "K", "Client"},
        {"no customer at all is a guest", R"({})", "", "Guest"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Json answer = {{"orderStats", Json::object()},
                             {"recentOrders", Json::array({Json::parse(c.order)})}};
        const DashboardSnapshot s = DashboardSnapshot::fromJson(answer);
        ASSERT_EQ(s.recentOrders.size(), 1);
        EXPECT_EQ(s.recentOrders[0].customer->id, QString::fromUtf8(c.id));
        EXPECT_EQ(s.recentOrders[0].customer->name, QString::fromUtf8(c.name));
    }
}

TEST(DashboardSnapshot, RecentOrderKeysFallBackInTurn) {
    const DashboardSnapshot s = read(R"({"orderStats": {}, "recentOrders": [
        {"id": "A", "orderId": "B", "date": "Feb 2025, 1:00am", "amount": 3, "total": 4},
        {"orderId": "B", "items": [{"price": 2, "subtotal": 5}]},
        {}]})");
    // The first order takes id "A" over orderId and amount 3 over total 4. The item in the second
    // takes subtotal 5 over price 2. The empty third object is kept as an order.
    ASSERT_EQ(s.recentOrders.size(), 3);
    EXPECT_EQ(s.recentOrders[0].id, QStringLiteral("A"));
    EXPECT_EQ(s.recentOrders[0].date, QStringLiteral("Feb 2025, 1:00am"));
    EXPECT_EQ(s.recentOrders[0].amount, 3.0);
    EXPECT_EQ(s.recentOrders[1].id, QStringLiteral("B"));
    ASSERT_EQ(s.recentOrders[1].items.size(), 1);
    EXPECT_EQ(s.recentOrders[1].items[0].price, 5.0);
    // An order read from {} must equal a default one in everything but the guest's name, so the
    // reader may not fill in other fields.
    EXPECT_EQ(s.recentOrders[2], [] {
        Order o;
        o.customer.edit().name = QStringLiteral("Guest");
        return o;
    }());
}

// --- laying local orders over the server's figures

// Mid-March 2025, local time; the answer's months run Jan, Feb, Mar.
const QDateTime kNow(QDate(2025, 3, 15), QTime(12, 0));

// The figures agree with each other, which lets results be worked out by hand: 5 + 5 + 10 statuses
// make 20 orders, 1000 / 20 is 50, and 10 delivered of 20 is 50 percent.
DashboardSnapshot baseSnapshot() {
    return read(R"({
      "totalRevenue": 1000, "orderVolume": 20, "avgOrderValue": 50, "deliveredRate": 50,
      "deltas": {"revenue": 5},
      "orderStats": {"Pending": 5, "Ready": 5, "Delivered": 10},
      "serviceBreakdown": {"washAndFold": 600, "dryClean": 400},
      "topCustomers": [{"name": "Ama", "spend": 10}],
      "teamSnapshot": {"total": 3},
      "monthlyRevenue": [{"label": "JAN", "value": 100}, {"label": "FEB", "value": 200},
                         {"label": "MAR", "value": 300, "isCurrent": true}]})");
}

// The item prices, 30 and 70, add up to the 100 that several callers pass as the amount. The
// service breakdown follows the items and the monthly revenue follows the amount, so an amount of
// 10 lifts a month by 10, not by 100.
Order localOrder(const char *date, OrderStatus status, double amount) {
    Order o;
    o.id = QStringLiteral("TR-LOCAL");
    o.date = QString::fromUtf8(date);
    o.status = status;
    o.amount = amount;
    o.items = {OrderItem{QStringLiteral("Shirt"), ServiceType::ironing, {}, 30, {}, OrderItemIcon::iron},
               OrderItem{QStringLiteral("Suit"), ServiceType::dryClean, {}, 70, {}, OrderItemIcon::dryCleaning}};
    return o;
}

QList<double> monthly(const DashboardSnapshot &s) {
    QList<double> values;
    for (const MonthlyRevenue &m : s.monthlyRevenue) values.append(m.value);
    return values;
}

// Names the orders to compare between the two maps. An order that is in a map but not in this set
// changes nothing, as the next test shows with an empty set.
const QSet<QString> kChanged{QStringLiteral("TR-LOCAL")};
using Orders = QHash<QString, Order>;

TEST(DashboardSnapshot, NoChangesGiveTheSnapshotItself) {
    const DashboardSnapshot base = baseSnapshot();
    Orders after{{QStringLiteral("TR-LOCAL"), localOrder("Mar 2025, 1:00am", OrderStatus::Delivered, 100)}};
    EXPECT_EQ(base.withLocalOrders({}, after, {}, AnalyticsPeriod::thisMonth, kNow), base);
}

TEST(DashboardSnapshot, NewDeliveredOrderThisMonth) {
    const DashboardSnapshot base = baseSnapshot();
    const Orders after{{QStringLiteral("TR-LOCAL"), localOrder("Mar 2025, 14:05pm", OrderStatus::Delivered, 100)}};
    const DashboardSnapshot s = base.withLocalOrders({}, after, kChanged, AnalyticsPeriod::thisMonth, kNow);
    EXPECT_EQ(s.summary.totalRevenue, 1100);
    EXPECT_EQ(s.summary.orderVolume, 21);
    // Both rates are worked out again from the adjusted totals: (1000 + 100) / (20 + 1) for the
    // average, and (10 + 1) / 21 * 100 for the delivered share.
    EXPECT_DOUBLE_EQ(s.summary.avgOrderValue, 1100.0 / 21);
    EXPECT_DOUBLE_EQ(s.summary.deliveredRate, 11.0 / 21 * 100);
    EXPECT_EQ(s.statusCounts.at(OrderStatus::Delivered), 11);
    EXPECT_EQ(s.serviceBreakdown,
              (ServiceAmounts{{ServiceType::washAndFold, 600}, {ServiceType::dryClean, 470},
                              {ServiceType::ironing, 30}, {ServiceType::specialCare, 0}}));
    EXPECT_EQ(monthly(s), (QList<double>{100, 200, 400}));
    // What the local orders cannot change stays the server's.
    EXPECT_EQ(s.deltas, base.deltas);
    EXPECT_EQ(s.topCustomers, base.topCustomers);
    EXPECT_EQ(s.team, base.team);
    EXPECT_EQ(s.monthlyRevenue.last().isCurrent, true);
    EXPECT_EQ(s.monthlyRevenue.first().label, QStringLiteral("JAN"));
}

TEST(DashboardSnapshot, ChangedOrderIsTakenOutAndPutBack) {
    const DashboardSnapshot base = baseSnapshot();
    // The order goes out as Ready and comes back as Delivered, so the volume is 20 - 1 + 1.
    // Revenue still rises by the full 100, because the Ready version had brought none that could
    // be taken out, and February grows from 200 to 300 for the same reason.
    const Orders before{{QStringLiteral("TR-LOCAL"), localOrder("Feb 2025, 9:00am", OrderStatus::Ready, 100)}};
    const Orders after{{QStringLiteral("TR-LOCAL"), localOrder("Feb 2025, 9:00am", OrderStatus::Delivered, 100)}};
    const DashboardSnapshot s = base.withLocalOrders(before, after, kChanged, AnalyticsPeriod::allTime, kNow);
    EXPECT_EQ(s.summary.orderVolume, 20);
    EXPECT_EQ(s.summary.totalRevenue, 1100);
    EXPECT_EQ(s.statusCounts.at(OrderStatus::Ready), 4);
    EXPECT_EQ(s.statusCounts.at(OrderStatus::Delivered), 11);
    EXPECT_EQ(monthly(s), (QList<double>{100, 300, 300}));

    // Removed since the answer: it leaves every figure it was in.
    const DashboardSnapshot removed =
        base.withLocalOrders(after, {}, kChanged, AnalyticsPeriod::allTime, kNow);
    EXPECT_EQ(removed.summary.orderVolume, 19);
    EXPECT_EQ(removed.summary.totalRevenue, 900);
    EXPECT_EQ(removed.statusCounts.at(OrderStatus::Delivered), 9);
    // The breakdown is not stopped at zero: the base has no ironing, so taking out the order's 30
    // leaves -30.
    EXPECT_EQ(serviceAmountOf(removed.serviceBreakdown, ServiceType::ironing), -30);
    EXPECT_EQ(monthly(removed), (QList<double>{100, 100, 300}));
}

TEST(DashboardSnapshot, OrderMonthsAndPeriods) {
    struct Case {
        const char *what;
        const char *date;
        AnalyticsPeriod period;
        std::int64_t volume;
        QList<double> months;
    };
    // The period decides whether the order counts in the volume; its own month decides which
    // monthly figure grows. A February order under thisMonth leaves the volume at 20 but lifts
    // February to 300, while an April order under allTime lifts the volume to 21 and finds no
    // month to join. A date that cannot be read, such as "March 2025", belongs to no month and so
    // not to thisMonth either.
    const Case cases[] = {
        {"all time, no date: counts, no month", "", AnalyticsPeriod::allTime, 21, {100, 200, 300}},
        {"this month, no date: nothing", "", AnalyticsPeriod::thisMonth, 20, {100, 200, 300}},
        {"before the first entry", "Dec 2024, 9:00am", AnalyticsPeriod::allTime, 21, {100, 200, 300}},
        {"first entry", "Jan 2025, 9:00am", AnalyticsPeriod::allTime, 21, {200, 200, 300}},
        {"after the current month", "Apr 2025, 9:00am", AnalyticsPeriod::allTime, 21, {100, 200, 300}},
        {"last month is not this month", "Feb 2025, 9:00am", AnalyticsPeriod::thisMonth, 20, {100, 300, 300}},
        {"month read in any letter case", "MAR 2025, 9:00am", AnalyticsPeriod::thisMonth, 21, {100, 200, 400}},
        {"full month name is unknown", "March 2025, 9:00am", AnalyticsPeriod::thisMonth, 20, {100, 200, 300}},
        {"two spaces are unknown", "Mar  2025, 9:00am", AnalyticsPeriod::thisMonth, 20, {100, 200, 300}},
        {"no year is unknown", "Mar, 9:00am", AnalyticsPeriod::thisMonth, 20, {100, 200, 300}},
        {"other year", "Mar 2024, 9:00am", AnalyticsPeriod::thisMonth, 20, {100, 200, 300}},
        {"trailing parts ignored", " Mar 2025 x, 9:00am", AnalyticsPeriod::thisMonth, 21, {100, 200, 400}},
    };
    const DashboardSnapshot base = baseSnapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Orders after{{QStringLiteral("TR-LOCAL"), localOrder(c.date, OrderStatus::Delivered, 100)}};
        const DashboardSnapshot s = base.withLocalOrders({}, after, kChanged, c.period, kNow);
        EXPECT_EQ(s.summary.orderVolume, c.volume);
        EXPECT_EQ(monthly(s), c.months);
    }
}

TEST(DashboardSnapshot, MonthlyEntriesCountBackAcrossTheYearEnd) {
    DashboardSnapshot base = baseSnapshot();
    // The labels carry no year, so an entry's month follows from its place: the last is the
    // current month, January 2025, and the two before it are December and November 2024.
    base.monthlyRevenue = {{QStringLiteral("NOV"), 1, false}, {QStringLiteral("DEC"), 2, false},
                           {QStringLiteral("JAN"), 3, true}};
    // 31 Dec 20:00 UTC is 1 January, 01:30 local: the last entry is January 2025.
    const QDateTime newYear(QDate(2024, 12, 31), QTime(20, 0), QTimeZone::utc());
    const auto valuesFor = [&](const char *date) {
        const Orders after{{QStringLiteral("TR-LOCAL"), localOrder(date, OrderStatus::Delivered, 10)}};
        return monthly(base.withLocalOrders({}, after, kChanged, AnalyticsPeriod::thisMonth, newYear));
    };
    // The current time must be turned into local time before its month is taken. Read as UTC, the
    // last entry would be December 2024 and this first case would give 1, 2, 13.
    EXPECT_EQ(valuesFor("Dec 2024, 23:00pm"), (QList<double>{1, 12, 3}));
    EXPECT_EQ(valuesFor("Nov 2024, 23:00pm"), (QList<double>{11, 2, 3}));
    EXPECT_EQ(valuesFor("Jan 2025, 00:30am"), (QList<double>{1, 2, 13}));
}

TEST(DashboardSnapshot, EmptyVolumeGivesZeroRates) {
    DashboardSnapshot base = read(R"({"orderStats": {"Pending": 1}, "orderVolume": 1})");
    Order pending = localOrder("Mar 2025, 9:00am", OrderStatus::Pending, 10);
    // Taking out the single pending order brings the volume from 1 to 0, where the average and the
    // delivered share would divide by zero. Both must be 0, so that the summary equals a default
    // one.
    const DashboardSnapshot s = base.withLocalOrders(
        {{QStringLiteral("TR-LOCAL"), pending}}, {}, kChanged, AnalyticsPeriod::allTime, kNow);
    EXPECT_EQ(s.summary, AnalyticsSummary{});
    EXPECT_EQ(s.statusCounts.at(OrderStatus::Pending), 0);
}

} // namespace
