/*
 * Checks the analytics functions and the on-shift rules against hand-computed results. The tests
 * build small order or staff lists with the helpers below, pass them to the functions and compare
 * whole result values, so a changed field, row or row order fails. Where a result depends on the
 * date, the current time is passed in as an argument, which keeps the outcome independent of the
 * day the tests run. The order tests rest on two rules: an order belongs to the month named by the
 * text before the comma in its date, and only delivered orders bring in money. The shift tests
 * feed the same members and logs to several functions and require them to agree.
 */
#include "features/analytics/models/local_analytics.h"
#include "features/staff/models/shift_rules.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QTimeZone>

using namespace corvela;

namespace {

// The tests run in Asia/Kolkata (UTC+5:30).
QDateTime localNoon(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }
const QDateTime kMidMarch = localNoon(2025, 3, 15);

// Builds an order from just the fields the figures read. It has no items, so a test of service
// revenue must add them itself. The date stays plain text, which lets a test pass a malformed
// month.
Order order(const char *date, OrderStatus status, double amount, const char *customerId = "",
            const char *phone = "") {
    Order o;
    o.date = QString::fromUtf8(date);
    o.status = status;
    o.amount = amount;
    o.customer.edit().id = QString::fromUtf8(customerId);
    o.customer.edit().phone = QString::fromUtf8(phone);
    // This must come after the id and phone are set, because the name is made from both. Customers
    // with different keys then get different names, and an expected row shows which group it came
    // from.
    o.customer.edit().name = QStringLiteral("Name of ") + o.customer->id + o.customer->phone;
    return o;
}

OrderItem item(ServiceType service, double price) {
    OrderItem i;
    i.service = service;
    i.price = price;
    return i;
}

// The name is the form that is read back by analyticsPeriodFromName, while the label is the text
// with spaces for display. The two must not be swapped.
TEST(AnalyticsPeriod, NamesAndLabels) {
    EXPECT_EQ(analyticsPeriodName(AnalyticsPeriod::thisMonth), QStringLiteral("thisMonth"));
    EXPECT_EQ(analyticsPeriodLabel(AnalyticsPeriod::thisMonth), QStringLiteral("This Month"));
    EXPECT_EQ(analyticsPeriodName(AnalyticsPeriod::allTime), QStringLiteral("allTime"));
    EXPECT_EQ(analyticsPeriodLabel(AnalyticsPeriod::allTime), QStringLiteral("All Time"));
    EXPECT_EQ(analyticsPeriodFromName(QStringLiteral("allTime")), AnalyticsPeriod::allTime);
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so the text is complete
    // before it is compared. nospace() turns off the automatic spaces that would otherwise end up
    // in the string.
    QDebug(&text).nospace() << AnalyticsPeriod::allTime;
    EXPECT_EQ(text, QStringLiteral("AnalyticsPeriod.allTime"));
}

// Empty input must give zeros and not a division by the order count: 0.0 / 0 is NaN, which never
// compares equal, so the summary check would fail. The status distribution still lists its five
// statuses with 0, whereas services, months and customers give no rows.
TEST(LocalAnalytics, NoOrders) {
    const QList<Order> none;
    for (AnalyticsPeriod p : kAnalyticsPeriods)
        EXPECT_EQ(buildAnalyticsSummary(none, p, kMidMarch), AnalyticsSummary{});
    EXPECT_EQ(buildAnalyticsDeltas(none, kMidMarch), kNoDeltas);
    EXPECT_TRUE(buildMonthlyRevenue(none, kMidMarch).isEmpty());
    EXPECT_TRUE(serviceRevenue(none).empty());
    EXPECT_EQ(statusDistribution(none),
              (StatusCounts{{OrderStatus::Pending, 0}, {OrderStatus::Washing, 0},
                            {OrderStatus::Drying, 0}, {OrderStatus::Ready, 0},
                            {OrderStatus::Delivered, 0}}));
    EXPECT_TRUE(topCustomers(none).isEmpty());
    EXPECT_EQ(teamSnapshot({}, {}), TeamSnapshot{});
}

// For March the delivered 100 is divided by both orders, giving an average of 50, and one
// delivered out of two gives a rate of 50. Undelivered orders thus add nothing to revenue but do
// lower the average and the rate.
TEST(LocalAnalytics, SummaryPerPeriod) {
    const QList<Order> orders{
        order("Mar 2025, 09:10am", OrderStatus::Delivered, 100),
        order("Mar 2025, 14:05pm", OrderStatus::Washing, 40),
        order("Feb 2025, 10:00am", OrderStatus::Delivered, 60),
        // Neither of these is this month's token: exact, case-sensitive comparison.
        order("mar 2025, 10:00am", OrderStatus::Delivered, 7),
        order("Mar  2025, 10:00am", OrderStatus::Delivered, 3),
        order("", OrderStatus::Pending, 5),
    };
    EXPECT_EQ(buildAnalyticsSummary(orders, AnalyticsPeriod::thisMonth, kMidMarch),
              (AnalyticsSummary{100, 2, 50, 50}));
    // The filter keeps the list order, and for all time it also keeps orders whose month text is
    // malformed or empty.
    EXPECT_EQ(forPeriod(orders, AnalyticsPeriod::thisMonth, kMidMarch), orders.mid(0, 2));
    EXPECT_EQ(forPeriod(orders, AnalyticsPeriod::allTime, kMidMarch), orders);
    // Delivered amounts are 100 + 60 + 7 + 3 = 170, from four of the six orders. The odd month
    // texts count here although no month filter would match them to March.
    const AnalyticsSummary all = buildAnalyticsSummary(orders, AnalyticsPeriod::allTime, kMidMarch);
    EXPECT_DOUBLE_EQ(all.totalRevenue, 170);
    EXPECT_EQ(all.orderVolume, 6);
    EXPECT_DOUBLE_EQ(all.avgOrderValue, 170.0 / 6);
    EXPECT_DOUBLE_EQ(all.deliveredRate, 4.0 / 6 * 100);
}

// The current time has to be converted to local time before its month is taken. Read as UTC, both
// moments below fall in February, and the first would give 10 instead of 20.
TEST(LocalAnalytics, ThisMonthIsTheLocalMonth) {
    const QList<Order> orders{order("Feb 2025, 23:50pm", OrderStatus::Delivered, 10),
                              order("Mar 2025, 00:10am", OrderStatus::Delivered, 20)};
    // 28 Feb 20:00 UTC is already 1 March, 01:30 in Kolkata.
    const QDateTime utcEvening(QDate(2025, 2, 28), QTime(20, 0), QTimeZone::utc());
    EXPECT_EQ(buildAnalyticsSummary(orders, AnalyticsPeriod::thisMonth, utcEvening).totalRevenue, 20);
    const QDateTime utcEarlier(QDate(2025, 2, 28), QTime(18, 0), QTimeZone::utc()); // 23:30 local
    EXPECT_EQ(buildAnalyticsSummary(orders, AnalyticsPeriod::thisMonth, utcEarlier).totalRevenue, 10);
}

// Each delta is the relative change in percent from the previous calendar month. A previous value
// of zero gives no delta at all, as there is nothing to divide by.
TEST(LocalAnalytics, DeltasAgainstThePreviousMonth) {
    struct Case {
        const char *what;
        QDateTime now;
        QList<Order> orders;
        AnalyticsDeltas expected;
    };
    // In the first case February has revenue 100, volume 2, average 50 and rate 50, and March has
    // 150, 1, 150 and 100. The changes are +50, -50, +200 and +100 percent. The rate going from 50
    // to 100 is therefore +100, not +50 points. The January order of 999 must not show up
    // anywhere.
    const Case cases[] = {
        {"both months",
         kMidMarch,
         {order("Feb 2025, 10:00am", OrderStatus::Delivered, 100),
          order("Feb 2025, 11:00am", OrderStatus::Ready, 30),
          order("Mar 2025, 10:00am", OrderStatus::Delivered, 150),
          order("Jan 2025, 10:00am", OrderStatus::Delivered, 999)},
         {50.0, -50.0, 200.0, 100.0}},
        {"no previous month", kMidMarch, {order("Mar 2025, 10:00am", OrderStatus::Delivered, 150)}, {}},
        {"previous month undelivered",
         kMidMarch,
         {order("Feb 2025, 10:00am", OrderStatus::Ready, 100),
          order("Mar 2025, 10:00am", OrderStatus::Delivered, 150),
          order("Mar 2025, 11:00am", OrderStatus::Delivered, 150)},
         {std::nullopt, 100.0, std::nullopt, std::nullopt}},
        {"nothing this month",
         kMidMarch,
         {order("Feb 2025, 10:00am", OrderStatus::Delivered, 100)},
         {-100.0, -100.0, -100.0, -100.0}},
        {"January looks back to December",
         localNoon(2025, 1, 10),
         {order("Dec 2024, 10:00am", OrderStatus::Delivered, 100),
          order("Jan 2025, 10:00am", OrderStatus::Delivered, 50)},
         {-50.0, 0.0, -50.0, 0.0}},
        {"previous month's token must match exactly",
         kMidMarch,
         {order("feb 2025, 10:00am", OrderStatus::Delivered, 100),
          order("Mar 2025, 10:00am", OrderStatus::Delivered, 50)},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AnalyticsDeltas d = buildAnalyticsDeltas(c.orders, c.now);
        // An absent delta and a delta of 0 are different results, so presence is compared before
        // the value is read. The ASSERT leaves only this lambda, so the remaining fields of the
        // case are still checked.
        const auto near = [](std::optional<double> got, std::optional<double> want, const char *name) {
            ASSERT_EQ(got.has_value(), want.has_value()) << name;
            if (want) {
                EXPECT_NEAR(*got, *want, 1e-9) << name;
            }
        };
        near(d.revenue, c.expected.revenue, "revenue");
        near(d.volume, c.expected.volume, "volume");
        near(d.avgValue, c.expected.avgValue, "avgValue");
        near(d.deliveredRate, c.expected.deliveredRate, "deliveredRate");
    }
}

TEST(LocalAnalytics, MonthlyRevenueKeepsTheSixNewestMonths) {
    QList<Order> orders;
    const char *months[] = {"Jul 2024", "Aug 2024", "Sep 2024", "Oct 2024", "Nov 2024",
                            "Dec 2024", "Jan 2025", "Feb 2025", "Mar 2025"};
    // Amounts double from month to month, so each sum belongs to one month only: October, the
    // fourth, is 8 and March, the ninth, is 256.
    double amount = 1;
    for (const char *m : months) {
        orders.append(order(QByteArray(m).append(", 10:00am").constData(), OrderStatus::Delivered, amount));
        // An undelivered order in every month; if it were counted, each sum would be off by 1000.
        orders.append(order(QByteArray(m).append(", 11:00am").constData(), OrderStatus::Ready, 1000));
        amount *= 2;
    }
    std::reverse(orders.begin(), orders.end()); // grouping must not rely on list order
    const QList<MonthlyRevenue> expected{{QStringLiteral("OCT"), 8, false},
                                         {QStringLiteral("NOV"), 16, false},
                                         {QStringLiteral("DEC"), 32, false},
                                         {QStringLiteral("JAN"), 64, false},
                                         {QStringLiteral("FEB"), 128, false},
                                         {QStringLiteral("MAR"), 256, true}};
    EXPECT_EQ(buildMonthlyRevenue(orders, kMidMarch), expected);
    // A month later nothing is current: months without orders leave no entry.
    QList<MonthlyRevenue> april = expected;
    // The same six months remain, but March is no longer the month of the given time, so only its
    // flag changes.
    april.last().isCurrent = false;
    EXPECT_EQ(buildMonthlyRevenue(orders, localNoon(2025, 4, 1)), april);
}

// Months are grouped by their exact text and sorted by a key computed from it, so three separate
// rows can carry the label MAR. The keys 0 and 3 are smaller than those of real months, which puts
// these rows before December. Five groups stay under the limit of six, so none is cut off.
TEST(LocalAnalytics, MonthlyRevenueSortsUnreadableTokensAmongTheOldest) {
    const QList<Order> orders{
        order("mar 2025, 10:00am", OrderStatus::Delivered, 1),  // key 0
        order("Mar 2025, 10:00am", OrderStatus::Delivered, 2),
        order("Mar  2025, 10:00am", OrderStatus::Delivered, 4), // key 3
        order("Jan 2025, 10:00am", OrderStatus::Delivered, 8),
        order("Dec 2024, 10:00am", OrderStatus::Delivered, 16),
    };
    const QList<MonthlyRevenue> expected{{QStringLiteral("MAR"), 1, false},
                                         {QStringLiteral("MAR"), 4, false},
                                         {QStringLiteral("DEC"), 16, false},
                                         {QStringLiteral("JAN"), 8, false},
                                         {QStringLiteral("MAR"), 2, true}};
    EXPECT_EQ(buildMonthlyRevenue(orders, kMidMarch), expected);
}

// Revenue here comes from item prices, which is why the order amounts are 0. Ironing is 5 + 1 = 6
// and dry cleaning 20 + 2.5 = 22.5. Ironing stays first because it occurs first, although it
// earned less. The extra service gets no row, and neither does the item of the order that is only
// ready.
TEST(LocalAnalytics, ServiceRevenueCountsDeliveredMainServicesInFirstOccurrence) {
    Order a = order("Mar 2025, 10:00am", OrderStatus::Delivered, 0);
    a.items = {item(ServiceType::ironing, 5), item(ServiceType::dryClean, 20)};
    a.items[1].extraServices = {ServiceType::specialCare};
    Order b = order("Mar 2025, 10:00am", OrderStatus::Ready, 0);
    b.items = {item(ServiceType::washAndFold, 99)};
    Order c = order("Feb 2025, 10:00am", OrderStatus::Delivered, 0);
    c.items = {item(ServiceType::dryClean, 2.5), item(ServiceType::ironing, 1)};
    EXPECT_EQ(serviceRevenue({a, b, c}),
              (ServiceAmounts{{ServiceType::ironing, 6}, {ServiceType::dryClean, 22.5}}));
}

TEST(LocalAnalytics, StatusDistribution) {
    const StatusCounts counts = statusDistribution(
        {order("", OrderStatus::Ready, 0), order("", OrderStatus::Ready, 0),
         order("", OrderStatus::Delivered, 0)});
    EXPECT_EQ(counts, (StatusCounts{{OrderStatus::Pending, 0}, {OrderStatus::Washing, 0},
                                    {OrderStatus::Drying, 0}, {OrderStatus::Ready, 2},
                                    {OrderStatus::Delivered, 1}}));
}

// Customers are grouped by id, then by phone if there is no id, and orders with neither share one
// group. Groups are sorted by delivered spend and the first four are kept. Phone 0241 reaches 40 +
// 15 = 55, while the order of CUS-B with the same phone stays out of that sum.
TEST(LocalAnalytics, TopCustomers) {
    const QList<Order> orders{
        order("", OrderStatus::Delivered, 10, "CUS-A"),
        order("", OrderStatus::Ready, 500, "CUS-A"), // counted, not spent
        order("", OrderStatus::Delivered, 40, "", "0241"),
        order("", OrderStatus::Delivered, 30, "", "0242"),
        order("", OrderStatus::Delivered, 15, "", "0241"),
        order("", OrderStatus::Delivered, 5, ""),
        order("", OrderStatus::Delivered, 6, ""),
        order("", OrderStatus::Delivered, 1, "CUS-B", "0241"), // the id decides, not the phone
    };
    const QList<CustomerSpend> top = topCustomers(orders);
    const QList<CustomerSpend> expected{
        {QStringLiteral("Name of 0241"), QStringLiteral("0241"), 2, 55},
        {QStringLiteral("Name of 0242"), QStringLiteral("0242"), 1, 30},
        {QStringLiteral("Name of "), QString(), 2, 11},
        {QStringLiteral("Name of CUS-A"), QString(), 2, 10},
    };
    EXPECT_EQ(top, expected); // CUS-B, the fifth, is not listed
}

TEST(LocalAnalytics, TeamSnapshot) {
    StaffMember a;
    a.id = QStringLiteral("ST-A");
    a.performanceRating = 4.5;
    a.shiftReliability = 80;
    StaffMember b;
    b.id = QStringLiteral("ST-B");
    b.performanceRating = 3.5;
    b.shiftReliability = 85;
    // No clock-out time is set, and that is what makes the shift open.
    AttendanceLog open;
    open.staffId = a.id;
    open.clockInAt = QDateTime(QDate(2025, 3, 15), QTime(8, 0));
    // The reliabilities average (80 + 85) / 2 = 82.5 and must give 83. Rounding halves to the even
    // number would give 82, so this case tells the two ways apart, which 81.5 below cannot.
    EXPECT_EQ(teamSnapshot({a, b}, {open}), (TeamSnapshot{1, 2, 4.0, 83}));
    a.shiftReliability = 81;
    b.shiftReliability = 82; // 81.5 rounds away from zero
    EXPECT_EQ(teamSnapshot({a, b}, {}), (TeamSnapshot{0, 2, 4.0, 82}));
}

// Who is on shift now is the attendance's word, the same on every screen that counts or
// filters by it; the member's stored status never decides it.
TEST(ShiftRules, OnShiftNowIsAnActiveMemberWithAnOpenShift) {
    const QDateTime today(QDate(2025, 3, 15), QTime(8, 0));
    // Makes one attendance log. An empty staff id leaves the field unset, for a shift that belongs
    // to nobody, and a closed shift ends one hour after it began.
    const auto shift = [&](const char *staffId, QDateTime in, bool closed) {
        AttendanceLog log;
        if (*staffId) log.staffId = QString::fromLatin1(staffId);
        log.clockInAt = in;
        if (closed) log.clockOutAt = in.addSecs(3600);
        return log;
    };
    const auto member = [](const char *id, StaffStatus status, bool deactivated = false) {
        StaffMember m;
        m.id = QString::fromLatin1(id);
        m.status = status;
        m.deactivated = deactivated;
        return m;
    };
    // Each row varies the stored status, the deactivated flag and the logs independently. The
    // expected value follows from one thing only: whether an open log carries the member's id.
    const struct {
        const char *name;
        StaffMember member;
        QList<AttendanceLog> logs;
        bool onShift;
    } cases[] = {
        {"clocked in, stored status Active", member("ST-1", StaffStatus::active), {shift("ST-1", today, false)}, true},
        {"stored status On Shift, shift closed", member("ST-1", StaffStatus::onShift), {shift("ST-1", today, true)}, false},
        {"stored status On Shift, never clocked in", member("ST-1", StaffStatus::onShift), {}, false},
        // Deactivating does not end a shift: it is on the clock until clocked out.
        {"deactivated with a shift still open", member("ST-1", StaffStatus::offShift, true),
         {shift("ST-1", today, false)}, true},
        {"deactivated, shift closed", member("ST-1", StaffStatus::offShift, true), {shift("ST-1", today, true)}, false},
        {"a shift left open three days ago", member("ST-1", StaffStatus::offShift),
         {shift("ST-1", today.addDays(-3), false)}, true},
        {"an open shift of someone else", member("ST-1", StaffStatus::active), {shift("ST-2", today, false)}, false},
        {"an open shift of nobody", member("ST-1", StaffStatus::active), {shift("", today, false)}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The set holds the ids of members on shift. No current time is passed in, so the age of
        // an open shift cannot matter, and one from three days ago still counts.
        const QSet<QString> on = onShiftNow({c.member}, c.logs);
        EXPECT_EQ(on.contains(c.member.id), c.onShift);
        EXPECT_EQ(teamSnapshot({c.member}, c.logs).onShift, c.onShift ? 1 : 0);
        // The label says what the count says; a stored On Shift the clock denies reads Active.
        const StaffStatus shown = shownStaffStatus(c.member, on);
        // The shown status is On Shift exactly when the set contains the member, whatever status
        // is stored.
        EXPECT_EQ(shown == StaffStatus::onShift, c.onShift);
        if (!c.onShift)
            EXPECT_EQ(shown, c.member.status == StaffStatus::offShift ? StaffStatus::offShift : StaffStatus::active);
        // Whoever is on shift can be picked to clock out; a deactivated member only then.
        EXPECT_EQ(clockableMembers({c.member}, c.logs).size(), c.member.deactivated && !c.onShift ? 0 : 1);
        // The note depends on the open shift alone, so it is also there for a member who is
        // already deactivated.
        EXPECT_EQ(onShiftDeactivationNote(c.member, c.logs).has_value(), c.onShift);
    }
    // Two shifts left open by one member (two devices offline) are one member on shift.
    const QList<AttendanceLog> twice{shift("ST-1", today.addDays(-1), false), shift("ST-1", today, false)};
    // Counting open logs would give 2 here. The count has to go by distinct member, and ST-2 has
    // no log.
    EXPECT_EQ(teamSnapshot({member("ST-1", StaffStatus::active), member("ST-2", StaffStatus::active)}, twice).onShift, 1);
}

} // namespace
