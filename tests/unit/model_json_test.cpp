// The JSON form of the domain models: round trips, and the tolerant-reader rules
// in one table across the models.
#include "features/analytics/models/dashboard_snapshot.h"
#include "core/json/json_read.h"
#include "features/branch/models/branch.h"
#include "features/orders/models/order.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvela;

namespace {

// The values go in by position, so they must follow the order in which Customer declares its
// members. Five texts stand in a row, and two of them swapped would still compile and still
// survive a round trip. Each value is non-empty or non-zero, so a field dropped on the way shows
// up as a difference.
Customer fullCustomer() {
    return {QStringLiteral("CUS-7F3A19C2"), QStringLiteral("Ama Mensah"), QStringLiteral("0244123456"),
            QStringLiteral("Gold"), QStringLiteral("12 Oxford St, Osu"), 12.75, 3,
            QStringLiteral("Mar 2025")};
}

// The extra service is repeated on purpose to the round trip: the service code carries the main
// service first and then the extras, here specialCare,ironing,ironing, and a reader that merged
// duplicates would return one extra instead of two.
OrderItem fullItem() {
    return {QStringLiteral("Kente cloth"), ServiceType::specialCare,
            {ServiceType::ironing, ServiceType::ironing}, 37.5, QStringLiteral("2 pc"),
            OrderItemIcon::spa};
}

// Leaves amountPaid and createdBy at their defaults. Order::toJson does not write them, so a value
// set here would come back as 0 or empty and the comparison in expectRoundTrip would fail.
Order fullOrder() {
    Order order;
    order.id = QStringLiteral("TR-0A1B2C3D");
    order.customer = fullCustomer();
    order.date = QStringLiteral("Mar 2025, 14:05pm");
    order.status = OrderStatus::Drying;
    order.amount = 49.45;
    // Progress is optional. Order{} covers the empty state in the round trips and this covers the
    // filled one; 70 is also what orderStatusProgress gives for Drying.
    order.progress = 70;
    // One line with extra services and one without, each with its own icon, so both shapes of the
    // service code pass through the items array and the order of the lines is compared too.
    order.items = {fullItem(), OrderItem{QStringLiteral("Shirts"), ServiceType::washAndFold, {}, 5,
                                         QStringLiteral("3 kg"), OrderItemIcon::localLaundryService}};
    order.pickupDate = QStringLiteral("14 Mar");
    order.pickupTimeSlot = QStringLiteral("10:00 - 12:00");
    order.notes = QStringLiteral("No starch");
    order.branchId = QStringLiteral("BR-12345678");
    return order;
}

// Another initialisation by position, with eight texts ahead of the tax rate. The rate is a plain
// factor here, 0.125, and the reader does not rescale it: the table below expects a stored 15 to
// come back as 15.0, not as 0.15.
ShopProfile fullProfile() {
    return {QStringLiteral("Kofi Boateng"), QStringLiteral("kofi@example.com"),
            QStringLiteral("0200000000"),   QStringLiteral("Fresh Fold"),
            QStringLiteral("Accra"),        QStringLiteral("Laundry"),
            QStringLiteral("BN-12"),        QStringLiteral("Mon-Sat 8-6"),
            0.125};
}

Branch fullBranch() {
    Branch b;
    b.id = QStringLiteral("BR-1A2B3C4D");
    b.name = QStringLiteral("Osu");
    b.address = QStringLiteral("Oxford St");
    b.phone = QStringLiteral("0301111111");
    b.manager = QStringLiteral("Efua");
    // Deliberately not active, which is what the reader gives for a name it does not know. If
    // writer and reader disagreed about the spelling of the status, the branch would come back
    // active and the comparison would fail.
    b.status = BranchStatus::pending;
    b.operatingHours = QStringLiteral("8-6");
    b.joinedDate = QStringLiteral("2025-03-05");
    b.capacity = 40;
    b.openOrders = 7;
    b.staffCount = 3;
    b.revenueToday = 312.5;
    // Utilization is optional as well, so a number here and the empty value in Branch{} together
    // cover both states.
    b.utilization = 64;
    return b;
}

// T needs a toJson, a static fromJson and an equality operator. The comparison shows that writer
// and reader agree with each other, not which key names they use; those are fixed by the tests
// that spell out their JSON.
template <class T> void expectRoundTrip(const T &value, const char *what) {
    // Through text as well, as the stored payloads travel.
    const Json json = Json::parse(value.toJson().dump());
    EXPECT_EQ(T::fromJson(json), value) << what;
}

// Each model goes through twice, once default-constructed and once filled. The empty values matter
// as much as the full ones: an order without progress is written with a null, and that null must
// come back as no progress rather than as 0.
TEST(ModelJson, RoundTrips) {
    expectRoundTrip(Customer{}, "empty customer");
    expectRoundTrip(fullCustomer(), "customer");
    expectRoundTrip(OrderItem{}, "empty item");
    expectRoundTrip(fullItem(), "item");
    expectRoundTrip(Order{}, "empty order");
    expectRoundTrip(fullOrder(), "order");
    expectRoundTrip(ShopProfile{}, "empty profile");
    expectRoundTrip(fullProfile(), "profile");
    expectRoundTrip(Branch{}, "empty branch");
    expectRoundTrip(fullBranch(), "branch");
}

using Check = std::function<void(const Json &)>;

// Wraps an expectation about one model in a Check that takes only JSON, which lets rows for
// different models share one array. T must be named by the caller, because it cannot be deduced
// from a lambda. The expectation is captured by value, since the returned function outlives this
// call. If fromJson throws here, the exception leaves the test body and the rows after it do not
// run.
template <class T> Check reads(std::function<void(const T &)> expect) {
    return [expect](const Json &json) { expect(T::fromJson(json)); };
}
// Passes only when fromJson throws TypeError or something derived from it. Another exception type
// fails the row, and so does a quiet fall back to a default.
template <class T> Check failsWithTypeError() {
    return [](const Json &json) { EXPECT_THROW(T::fromJson(json), TypeError); };
}

// The snapshot that the reader must produce when the payload holds nothing but an orderStats
// object without usable counts. Statuses and services are still all listed, with zero values, so a
// caller can look up any of them.
DashboardSnapshot emptySnapshot() {
    DashboardSnapshot s;
    // The reader must supply a count for each status even when orderStats is empty, which is why
    // statusCounts.at(...) can be used on what it returns.
    for (OrderStatus status : kOrderStatuses) s.statusCounts[status] = 0;
    // The breakdown is a sequence, so equality depends on its order: the reader has to list the
    // services as kServiceTypes does.
    for (ServiceType type : kServiceTypes) s.serviceBreakdown.emplace_back(type, 0.0);
    return s;
}

// One row of the table: the rule's name for failure messages, the JSON as raw text, and the check
// to run on it once parsed. The pointers refer to string literals, so nothing has to be freed.
struct ReaderCase {
    const char *rule;
    const char *json;
    Check check;
};

// The line between tolerance and error runs by JSON type. An absent or null value gives the
// default and an unknown name a fallback, but a value of the wrong type throws, also when it is
// nested inside an item or a recent order. One key is not optional: a dashboard without orderStats
// is a TypeError, while an empty orderStats object is enough.
TEST(ModelJson, TolerantReaders) {
    const ReaderCase cases[] = {
        // Missing and null keys give the defaults.
        {"order: missing keys", R"({})", reads<Order>([](const Order &o) {
             // Comparing with Order{} covers all that equality compares, but would keep holding if
             // a default itself changed. The two lines after it therefore pin single defaults by
             // value.
             EXPECT_EQ(o, Order{});
             EXPECT_EQ(o.branchId, QStringLiteral("BR-MAIN"));
             // The customer is dereferenced although the JSON has no such key: an order must come
             // back with a customer that can be read, only one without identity.
             EXPECT_FALSE(o.customer->hasIdentity());
         })},
        {"order: null keys",
         R"({"id":null,"customer":null,"date":null,"status":null,"amount":null,"amountPaid":null,
             "progress":null,"items":null,"pickupDate":null,"pickupTimeSlot":null,"notes":null,
             "branchId":null,"createdBy":null})",
         reads<Order>([](const Order &o) { EXPECT_EQ(o, Order{}); })},
        {"customer: missing keys", R"({})",
         reads<Customer>([](const Customer &c) { EXPECT_EQ(c, Customer{}); })},
        {"customer: null keys",
         R"({"id":null,"name":null,"phone":null,"tier":null,"address":null,
             "outstandingBalance":null,"totalOrders":null,"lastOrderDate":null})",
         reads<Customer>([](const Customer &c) { EXPECT_EQ(c, Customer{}); })},
        {"item: missing keys", R"({})", reads<OrderItem>([](const OrderItem &i) {
             EXPECT_EQ(i, OrderItem{});
             // The same service that an empty or unknown code gives, so a line without a service
             // cannot be told from one with an unreadable name.
             EXPECT_EQ(i.service, ServiceType::washAndFold);
             EXPECT_TRUE(i.extraServices.isEmpty());
         })},
        {"branch: missing keys", R"({})", reads<Branch>([](const Branch &b) {
             EXPECT_EQ(b, Branch{});
             // Absent utilization stays empty. Reading it as 0 would make an unknown value look
             // like a real one.
             EXPECT_EQ(b.utilization, std::nullopt);
         })},
        {"branch: null keys",
         R"({"id":null,"status":null,"capacity":null,"revenueToday":null,"utilization":null})",
         reads<Branch>([](const Branch &b) { EXPECT_EQ(b, Branch{}); })},
        {"profile: missing keys", R"({})",
         reads<ShopProfile>([](const ShopProfile &p) { EXPECT_EQ(p, ShopProfile{}); })},
        {"profile: null keys", R"({"ownerName":null,"taxRate":null})",
         reads<ShopProfile>([](const ShopProfile &p) { EXPECT_EQ(p, ShopProfile{}); })},
        {"dashboard: missing keys", R"({"orderStats":{}})",
         reads<DashboardSnapshot>([](const DashboardSnapshot &d) { EXPECT_EQ(d, emptySnapshot()); })},
        {"dashboard: null keys",
         R"({"orderStats":{"total":null,"Ready":null},"statusDistribution":null,"totalRevenue":null,
             "orderVolume":null,"avgOrderValue":null,"deliveredRate":null,"deltas":null,
             "serviceBreakdown":null,"topCustomers":null,"teamSnapshot":null,"monthlyRevenue":null,
             "recentOrders":null})",
         reads<DashboardSnapshot>([](const DashboardSnapshot &d) { EXPECT_EQ(d, emptySnapshot()); })},
        {"item: empty service code", R"({"service":""})",
         reads<OrderItem>([](const OrderItem &i) { EXPECT_EQ(i, OrderItem{}); })},

        // Numbers convert; integer fields drop the fraction.
        {"order: integer amounts read as reals", R"({"amount":12,"amountPaid":3,"progress":45})",
         reads<Order>([](const Order &o) {
             EXPECT_EQ(o.amount, 12.0);
             EXPECT_EQ(o.amountPaid, 3.0);
             // Progress is optional, so this also shows that the value is present, not only that
             // 45 became 45.0.
             EXPECT_EQ(o.progress, 45.0);
         })},
        {"item: integer price", R"({"price":12})",
         reads<OrderItem>([](const OrderItem &i) { EXPECT_EQ(i.price, 12.0); })},
        {"branch: counts truncated",
         R"({"capacity":12.9,"openOrders":-2.5,"staffCount":4,"utilization":99.99,"revenueToday":12})",
         reads<Branch>([](const Branch &b) {
             // Fractions are cut off here, but not in each model: 3.0 for a customer's totalOrders
             // is a TypeError, as a row further down expects.
             EXPECT_EQ(b.capacity, 12);
             // Truncation goes towards zero, so -2.5 gives -2, where rounding down would give -3.
             // The negative count is kept and not raised to 0.
             EXPECT_EQ(b.openOrders, -2);
             EXPECT_EQ(b.staffCount, 4);
             // Cut, not rounded: 99.99 must not turn into 100.
             EXPECT_EQ(b.utilization, 99);
             EXPECT_EQ(b.revenueToday, 12.0);
         })},
        {"profile: integer tax rate is taken as it is", R"({"taxRate":15})",
         reads<ShopProfile>([](const ShopProfile &p) { EXPECT_EQ(p.taxRate, 15.0); })},
        {"dashboard: counts truncated",
         R"({"orderStats":{"Ready":3.9},"orderVolume":12.7,"teamSnapshot":{"onShift":2.9,"avgReliability":-0.5},
             "topCustomers":[{"orderCount":4.99}]})",
         reads<DashboardSnapshot>([](const DashboardSnapshot &d) {
             // Status counts sit in orderStats under the status name itself, and 3.9 is read as 3.
             EXPECT_EQ(d.statusCounts.at(OrderStatus::Ready), 3);
             EXPECT_EQ(d.summary.orderVolume, 12);
             EXPECT_EQ(d.team.onShift, 2);
             // Towards zero again: -0.5 becomes 0, where rounding down would give -1.
             EXPECT_EQ(d.team.avgReliability, 0);
             // The entry holds only orderCount, so this also shows that a top customer may lack
             // its other keys.
             EXPECT_EQ(d.topCustomers.at(0).orderCount, 4);
         })},
        {"item: code point truncated", R"({"iconCodePoint":61854.7})",
         reads<OrderItem>([](const OrderItem &i) { EXPECT_EQ(i.icon, OrderItemIcon::checkroom); })},

        // Unknown enumeration names fall back.
        {"order: status in other case", R"({"status":"delivered"})",
         reads<Order>([](const Order &o) { EXPECT_EQ(o.status, OrderStatus::Pending); })},
        {"branch: status in other case", R"({"status":"Pending"})",
         reads<Branch>([](const Branch &b) { EXPECT_EQ(b.status, BranchStatus::active); })},
        {"item: unknown service", R"({"service":"steam"})", reads<OrderItem>([](const OrderItem &i) {
             // As the main service, an unknown name becomes washAndFold. Among the extra services
             // it is dropped instead, as the service code test in order_item_test.cpp shows.
             EXPECT_EQ(i.service, ServiceType::washAndFold);
         })},

        // A value of the wrong JSON type is an error.
        {"order: number id", R"({"id":5})", failsWithTypeError<Order>()},
        {"order: text amount", R"({"amount":"12"})", failsWithTypeError<Order>()},
        {"order: bool progress", R"({"progress":true})", failsWithTypeError<Order>()},
        {"order: customer as text", R"({"customer":"Ama"})", failsWithTypeError<Order>()},
        {"order: items as object", R"({"items":{}})", failsWithTypeError<Order>()},
        {"order: bad item inside", R"({"items":[{"price":"1"}]})", failsWithTypeError<Order>()},
        {"order: numeric status", R"({"status":3})", failsWithTypeError<Order>()},
        {"order: numeric notes", R"({"notes":1})", failsWithTypeError<Order>()},
        {"order: not an object", R"([])", failsWithTypeError<Order>()},
        {"customer: numeric phone", R"({"phone":244123456})", failsWithTypeError<Customer>()},
        {"customer: real total orders", R"({"totalOrders":3.0})", failsWithTypeError<Customer>()},
        {"customer: text balance", R"({"outstandingBalance":"1"})", failsWithTypeError<Customer>()},
        {"branch: text capacity", R"({"capacity":"12"})", failsWithTypeError<Branch>()},
        {"branch: numeric status", R"({"status":1})", failsWithTypeError<Branch>()},
        {"branch: bool utilization", R"({"utilization":false})", failsWithTypeError<Branch>()},
        {"profile: text tax rate", R"({"taxRate":"0.15"})", failsWithTypeError<ShopProfile>()},
        {"profile: numeric phone", R"({"phone":24})", failsWithTypeError<ShopProfile>()},
        {"dashboard: required order statistics", R"({})", failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: order statistics as a list", R"({"orderStats":[]})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: text revenue", R"({"orderStats":{},"totalRevenue":"1"})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: text status count", R"({"orderStats":{"Ready":"3"}})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: distribution as a list", R"({"orderStats":{},"statusDistribution":[]})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: deltas as a list", R"({"orderStats":{},"deltas":[]})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: text delta", R"({"orderStats":{},"deltas":{"volume":"5%"}})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: text service amount", R"({"orderStats":{},"serviceBreakdown":{"dryClean":"x"}})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: customers as an object", R"({"orderStats":{},"topCustomers":{}})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: numeric customer name", R"({"orderStats":{},"topCustomers":[{"name":5}]})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: team as a number", R"({"orderStats":{},"teamSnapshot":5})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: months as text", R"({"orderStats":{},"monthlyRevenue":"x"})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: recent orders as an object", R"({"orderStats":{},"recentOrders":{}})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: recent order client as text", R"({"orderStats":{},"recentOrders":[{"client":"x"}]})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: recent order customer as text",
         R"({"orderStats":{},"recentOrders":[{"client":{},"customer":"x"}]})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: recent order items as an object", R"({"orderStats":{},"recentOrders":[{"items":{}}]})",
         failsWithTypeError<DashboardSnapshot>()},
        {"dashboard: recent order numeric id", R"({"orderStats":{},"recentOrders":[{"publicId":7}]})",
         failsWithTypeError<DashboardSnapshot>()},
        {"item: text price", R"({"price":"12"})", failsWithTypeError<OrderItem>()},
        {"item: list service", R"({"service":["ironing"]})", failsWithTypeError<OrderItem>()},
        {"item: text code point", R"({"iconCodePoint":"f19e"})", failsWithTypeError<OrderItem>()},
    };
    for (const ReaderCase &c : cases) {
        // Adds the rule to each failure message below. Without it the rows that expect a TypeError
        // could not be told apart, because they all report the same EXPECT_THROW line.
        SCOPED_TRACE(c.rule);
        // Parsing happens outside the check, so malformed JSON in a row fails the test and cannot
        // be mistaken for the expected TypeError.
        c.check(Json::parse(c.json));
    }
}

} // namespace
