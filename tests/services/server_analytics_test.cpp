// The server's dashboard figures, read by the client's own reader, against the figures the
// client computes itself from the same orders and staff.

#include "remote_fixture.h"

#include "core/clock.h"
#include "features/analytics/data/remote_analytics_service.h"
#include "features/analytics/models/dashboard_snapshot.h"
#include "features/analytics/models/local_analytics.h"

#include <QMap>

using namespace corvela;
using namespace corvela::test;

namespace {

// Mid-January, so the previous month lies in the year before.
const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0));

struct Line {
    ServiceType service;
    double price;
};

// The amount is the sum of the line prices, so lines of 10, 20, 5 and 45 make an order of 80. An
// empty customerId makes a walk-in: the id stays empty and the name is built from the phone, which
// is then all that separates two walk-ins.
Order sale(const QString &id, const QString &customerId, const QString &phone, const QString &date, OrderStatus status,
           QList<Line> lines) {
    Order o;
    o.id = id;
    Customer c;
    c.id = customerId;
    c.name = customerId.isEmpty() ? QStringLiteral("Walk-in ") + phone : QStringLiteral("Customer ") + customerId;
    c.phone = phone;
    o.customer = c;
    o.date = date;
    setOrderStatus(o, status);
    for (const Line &line : lines) {
        OrderItem item;
        item.name = serviceTypeLabel(line.service);
        item.service = line.service;
        item.price = line.price;
        o.items << item;
        o.amount += line.price;
    }
    return o;
}

// One staff member and the attendance to go with them. shiftOpen has three states: true seeds a
// shift still open, false a shift already closed, and none seeds no attendance record.
struct Member {
    QString id;
    StaffStatus status;
    double rating;
    std::int64_t reliability;
    std::optional<bool> shiftOpen; // none: never clocked in
    bool deactivated = false;
};

struct Case {
    const char *name;
    QList<Order> orders;
    QList<Member> staff;
};

// The rows are also picked by position: TheFiguresAreNotTrivial takes index 2 and checks its exact
// sums, so a row added above the year-end case, or a price changed in it, breaks that test.
QList<Case> cases() {
    using S = OrderStatus;
    using T = ServiceType;
    // All three months lie within the six the server reports, August to January. An order older
    // than that would leave a local month without a partner and fail the last check of
    // expectSameMonths.
    const QString jan = QStringLiteral("Jan 2026, 09:10am");
    const QString dec = QStringLiteral("Dec 2025, 16:45pm");
    const QString oct = QStringLiteral("Oct 2025, 11:00am");
    return {
        {"no orders, no staff", {}, {}},
        {"no delivered order",
         {sale("TR-1", "C1", "0201", jan, S::Washing, {{T::washAndFold, 40}}),
          sale("TR-2", "C2", "0202", dec, S::Ready, {{T::dryClean, 60}})},
         {}},
        {"orders across a year end",
         {sale("TR-1", "C1", "0201", jan, S::Delivered, {{T::washAndFold, 50}}),
          sale("TR-2", "C1", "0201", dec, S::Delivered, {{T::ironing, 30}}),
          sale("TR-3", "C2", "0202", dec, S::Delivered, {{T::dryClean, 90}}),
          sale("TR-4", "C3", "0203", oct, S::Delivered, {{T::specialCare, 120}}),
          sale("TR-5", "C3", "0203", jan, S::Pending, {{T::ironing, 15}})},
         {}},
        {"every service type, delivered or not",
         {sale("TR-1", "C1", "0201", jan, S::Delivered,
               {{T::washAndFold, 10}, {T::dryClean, 20}, {T::ironing, 5}, {T::specialCare, 45}}),
          sale("TR-2", "C2", "0202", jan, S::Drying, {{T::specialCare, 100}}),
          sale("TR-3", "C2", "0202", dec, S::Delivered, {{T::dryClean, 35}})},
         {}},
        {"a customer with several orders, walk-ins told apart by phone",
         {sale("TR-1", "C1", "0201", jan, S::Delivered, {{T::washAndFold, 20}}),
          sale("TR-2", "C1", "0201", jan, S::Delivered, {{T::dryClean, 25}}),
          sale("TR-3", "C1", "0201", jan, S::Ready, {{T::ironing, 10}}),
          sale("TR-4", "", "0555", jan, S::Delivered, {{T::washAndFold, 30}}),
          sale("TR-5", "", "0556", jan, S::Delivered, {{T::washAndFold, 12}}),
          sale("TR-6", "", "0555", dec, S::Delivered, {{T::washAndFold, 18}}),
          sale("TR-7", "C9", "0209", dec, S::Delivered, {{T::specialCare, 5}})},
         {}},
        {"staff on and off shift",
         {sale("TR-1", "C1", "0201", jan, S::Delivered, {{T::washAndFold, 40}})},
         {{"ST-A", StaffStatus::onShift, 4.5, 80, true},
          {"ST-B", StaffStatus::offShift, 3.0, 85, false},
          {"ST-C", StaffStatus::active, 4.0, 90, std::nullopt}}},
    };
}

// The local monthly list covers the months that have orders; the server's covers the
// last six calendar months. They must agree on every month both show, and the server's
// other months hold nothing.
void expectSameMonths(const QList<MonthlyRevenue> &local, const QList<MonthlyRevenue> &server) {
    // A failed ASSERT leaves only this helper, and it must come before last(), which needs a list
    // that is not empty.
    ASSERT_EQ(server.size(), 6);
    EXPECT_EQ(server.last().label, QStringLiteral("JAN"));
    // The label carries no year, which is enough here because six months in a row cannot repeat a
    // month name.
    QMap<QString, MonthlyRevenue> byLabel;
    for (const MonthlyRevenue &m : local) byLabel.insert(m.label, m);
    for (int i = 0; i < server.size(); ++i) {
        const MonthlyRevenue &m = server[i];
        EXPECT_EQ(m.isCurrent, i == server.size() - 1) << m.label.toStdString();
        if (byLabel.contains(m.label)) {
            // take() removes each month as it is matched, so whatever is still in the map after
            // the loop is a month the server did not report.
            EXPECT_EQ(m, byLabel.take(m.label)) << m.label.toStdString() << " " << m.value;
        } else {
            EXPECT_EQ(m.value, 0) << m.label.toStdString();
        }
    }
    // The message is put together only when the check fails, so firstKey() is not called on an
    // empty map.
    EXPECT_TRUE(byLabel.isEmpty()) << "months the server left out: " << byLabel.firstKey().toStdString();
}

// Keeps two copies of the same data: JSON in the fake shop for the server to compute from, and the
// staff and logs lists for the client's own functions. Orders need no second copy, since the tests
// pass the case's list directly.
class ServerAnalyticsTest : public RemoteTest {
protected:
    // Only appends, to the shop as well as to the local lists, so a test that seeds more than once
    // has to empty both first.
    void seed(const Case &c) {
        for (const Order &o : c.orders) shop().orders.push_back(o.toJson());
        for (const Member &m : c.staff) {
            // The qualification is needed: inside its own initialiser, plain member already means
            // the variable being declared.
            StaffMember member = RemoteTest::member(m.id, m.id);
            member.status = m.status;
            member.performanceRating = m.rating;
            member.shiftReliability = m.reliability;
            member.deactivated = m.deactivated;
            shop().staff.push_back(member.toJson());
            staff << member;
            // The member is already on both sides by now and just goes without an attendance
            // record.
            if (!m.shiftOpen) continue;
            AttendanceLog shift = record(QStringLiteral("AT-") + m.id, m.id);
            // Clocked out 28,800 seconds, or eight hours, after clocking in.
            if (!*m.shiftOpen) shift.clockOutAt = shift.clockInAt->addSecs(8 * 3600);
            shop().attendance.push_back(shift.toJson());
            logs << shift;
        }
    }

    DashboardSnapshot fetch(AnalyticsPeriod period) {
        return DashboardSnapshot::fromJson(runTask(RemoteAnalyticsService(client()).fetch(period)));
    }

    QList<StaffMember> staff;
    QList<AttendanceLog> logs;
};

TEST_F(ServerAnalyticsTest, TheServersFiguresEqualThoseComputedOnThisComputer) {
    // The orders carry fixed months, so the current month has to be held at January for thisMonth
    // to select the jan ones.
    ScopedFixedClock clock(kNow);
    for (const Case &c : cases()) {
        // One shop serves all the cases. Without this reset, the orders and staff of earlier cases
        // would be counted again in later ones.
        shop().orders = Json::array();
        shop().staff = Json::array();
        shop().attendance = Json::array();
        staff.clear();
        logs.clear();
        seed(c);
        for (AnalyticsPeriod period : {AnalyticsPeriod::thisMonth, AnalyticsPeriod::allTime}) {
            SCOPED_TRACE(std::string(c.name) + " / " + analyticsPeriodName(period).toStdString());
            const DashboardSnapshot server = fetch(period);
            // Status counts, services and top customers are computed from the filtered list. The
            // summary filters by itself, while the deltas and the monthly revenue take the whole
            // history because they look at other months too.
            const QList<Order> inPeriod = forPeriod(c.orders, period);
            EXPECT_EQ(server.summary, buildAnalyticsSummary(c.orders, period));
            EXPECT_EQ(server.deltas, buildAnalyticsDeltas(c.orders));
            EXPECT_EQ(server.statusCounts, statusDistribution(inPeriod));
            const ServiceAmounts local = serviceRevenue(inPeriod);
            for (ServiceType type : kServiceTypes)
                EXPECT_EQ(serviceAmountOf(server.serviceBreakdown, type), serviceAmountOf(local, type))
                    << serviceTypeName(type).toStdString();
            EXPECT_EQ(server.topCustomers, topCustomers(inPeriod));
            EXPECT_EQ(server.team, teamSnapshot(staff, logs));
            expectSameMonths(buildMonthlyRevenue(c.orders), server.monthlyRevenue);
        }
    }
}

TEST_F(ServerAnalyticsTest, TheFiguresAreNotTrivial) {
    // Guards the table above against agreeing only because both sides read nothing.
    ScopedFixedClock clock(kNow);
    seed(cases()[2]);
    const DashboardSnapshot all = fetch(AnalyticsPeriod::allTime);
    // Delivered orders only: 50 + 30 + 90 + 120 = 290. The pending 15 adds no revenue, yet its
    // order is among the 5 counted below.
    EXPECT_EQ(all.summary.totalRevenue, 290);
    EXPECT_EQ(all.summary.orderVolume, 5);
    ASSERT_EQ(all.topCustomers.size(), 3);
    // C3 has two orders, 120 delivered and 15 pending: both are counted, but only the 120 is
    // spend. That puts C3 ahead of C2 with 90 and C1 with 50 + 30 = 80.
    EXPECT_EQ(all.topCustomers[0], (CustomerSpend{QStringLiteral("Customer C3"), QStringLiteral("0203"), 2, 120}));
    QList<double> values;
    for (const MonthlyRevenue &m : all.monthlyRevenue) values << m.value;
    // October has the 120 of TR-4, December 30 + 90 = 120, and January the 50 of TR-1.
    EXPECT_EQ(values, (QList<double>{0, 0, 120, 0, 120, 50})); // AUG..JAN
    const DashboardSnapshot month = fetch(AnalyticsPeriod::thisMonth);
    // January holds TR-1, delivered at 50, and TR-5, still pending: revenue 50 over 2 orders
    // averages 25.
    EXPECT_EQ(month.summary, (AnalyticsSummary{50, 2, 25, 50}));
    // An empty optional must not be dereferenced, so the test stops here if there is no delta. The
    // expected change from December's 120 to January's 50 is about -58.3 percent.
    ASSERT_TRUE(month.deltas.revenue);
    EXPECT_DOUBLE_EQ(*month.deltas.revenue, (50.0 - 120) / 120 * 100);
}

TEST_F(ServerAnalyticsTest, TheTeamIsOnShiftAsTheAttendanceSays) {
    // The record says active but a shift is open; the record says on shift but every shift
    // is closed, or none was ever opened; a deactivated member's shift is still open, and
    // counts until it is clocked out.
    seed({"",
          {},
          {{"ST-A", StaffStatus::active, 4, 80, true},
           {"ST-B", StaffStatus::onShift, 4, 80, false},
           {"ST-C", StaffStatus::onShift, 4, 80, std::nullopt},
           {"ST-D", StaffStatus::onShift, 4, 80, true, true}}});
    // The 2 on shift are ST-A and ST-D, whose shifts are open, out of 4 members. Each member has
    // rating 4 and reliability 80, so averaging leaves those values as they are.
    EXPECT_EQ(fetch(AnalyticsPeriod::allTime).team, (TeamSnapshot{2, 4, 4, 80}));
}

} // namespace
