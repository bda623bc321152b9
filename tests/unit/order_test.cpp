/*
 * Covers what an order derives from its stored fields, how its status moves, and how it is written
 * and read. Subtotal, total, tax and balance are computed from the item prices, the amount and the
 * amount paid. Progress is stored next to the status, and setOrderStatus and advanceOrderStatus
 * keep the two in step. Writing leaves out the amount paid and the creator, though the reader
 * accepts both, so an order that has them does not survive a round trip unchanged.
 */
#include "core/json/json_read.h"
#include "features/orders/models/order.h"

#include <gtest/gtest.h>

#include <QDebug>

using namespace corvela;

namespace {

OrderItem priced(double price, ServiceType service = ServiceType::washAndFold) {
    OrderItem item;
    item.name = QStringLiteral("Line");
    item.service = service;
    item.price = price;
    return item;
}

TEST(Order, MoneyFigures) {
    struct Case {
        const char *what;
        QList<double> prices;
        double amount, amountPaid;
        double subtotal, total, tax, taxRate, balanceDue;
        bool fullyPaid;
    };
    // A positive amount replaces the subtotal as the total; 0 or less means the subtotal counts.
    // Tax is what the total has above the subtotal: 17.25 - 15 = 2.25, and 2.25 / 15 gives the
    // rate 0.15. An amount of 12 gives tax 0, not -3. Without items there is nothing to divide by,
    // so the rate is 0 although the tax is 20. Paying 20 on 15 leaves a balance of 0, not -5, and
    // a remainder of 0.004 counts as paid while 0.005 does not.
    const Case cases[] = {
        {"no amount set", {10, 5}, 0, 0, 15, 15, 0, 0, 15, false},
        {"amount with tax", {10, 5}, 17.25, 0, 15, 17.25, 2.25, 0.15, 17.25, false},
        {"amount below subtotal", {10, 5}, 12, 0, 15, 12, 0, 0, 12, false},
        {"negative amount means unset", {10, 5}, -3, 0, 15, 15, 0, 0, 15, false},
        {"overpaid", {10, 5}, 0, 20, 15, 15, 0, 0, 0, true},
        {"part paid", {10, 5}, 17.25, 7.25, 15, 17.25, 2.25, 0.15, 10, false},
        {"balance 0.004 is paid", {10}, 0, 9.996, 10, 10, 0, 0, 0.004, true},
        {"balance 0.005 is not", {10}, 0, 9.995, 10, 10, 0, 0, 0.005, false},
        {"empty order", {}, 0, 0, 0, 0, 0, 0, 0, true},
        {"amount without items", {}, 20, 5, 0, 20, 20, 0, 15, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Order order;
        for (double p : c.prices) order.items.append(priced(p));
        order.amount = c.amount;
        order.amountPaid = c.amountPaid;
        EXPECT_DOUBLE_EQ(order.subtotal(), c.subtotal);
        EXPECT_DOUBLE_EQ(order.total(), c.total);
        EXPECT_NEAR(order.tax(), c.tax, 1e-12);
        EXPECT_NEAR(order.taxRate(), c.taxRate, 1e-12);
        // Subtracting leaves rounding error: 10 - 9.996 is not exactly the double 0.004. A fixed
        // tolerance absorbs that, where EXPECT_DOUBLE_EQ would be too strict for so small a
        // result.
        EXPECT_NEAR(order.balanceDue(), c.balanceDue, 1e-12);
        EXPECT_EQ(order.isFullyPaid(), c.fullyPaid);
    }
}

TEST(OrderStatus, NamesProgressAndSuccession) {
    const char *names[] = {"Pending", "Washing", "Drying", "Ready", "Delivered"};
    // Both arrays run parallel to kOrderStatuses, whose order is also the order of succession.
    const double progress[] = {5, 45, 70, 90, 100};
    for (std::size_t i = 0; i < kOrderStatuses.size(); ++i) {
        EXPECT_EQ(orderStatusName(kOrderStatuses[i]), QString::fromUtf8(names[i]));
        EXPECT_EQ(orderStatusFromName(QString::fromUtf8(names[i])), kOrderStatuses[i]);
        EXPECT_EQ(orderStatusProgress(kOrderStatuses[i]), progress[i]);
        // The last status has no follower to compare with, and the index would run past the end.
        if (i + 1 < kOrderStatuses.size()) {
            EXPECT_EQ(nextOrderStatus(kOrderStatuses[i]), kOrderStatuses[i + 1]);
        }
    }
    EXPECT_EQ(nextOrderStatus(OrderStatus::Delivered), std::nullopt);
    // Status names must match exactly. Unlike service codes they are not trimmed, so " Ready" is
    // read as Pending.
    for (const char *other : {"washing", "READY", " Ready", ""})
        EXPECT_EQ(orderStatusFromName(QString::fromUtf8(other)), OrderStatus::Pending) << other;
    EXPECT_EQ(orderStatusFromName(std::nullopt), OrderStatus::Pending);

    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so its output has reached
    // the string before the next line reads it.
    QDebug(&text).nospace() << OrderStatus::Ready;
    EXPECT_EQ(text, QStringLiteral("OrderStatus.Ready"));
}

TEST(OrderStatus, SetAndAdvance) {
    Order order;
    EXPECT_EQ(order.progress, std::nullopt);

    setOrderStatus(order, OrderStatus::Ready);
    EXPECT_EQ(order.status, OrderStatus::Ready);
    EXPECT_EQ(order.progress, 90);

    // Going backwards is allowed, and progress drops with the status, here from 90 to 5.
    setOrderStatus(order, OrderStatus::Pending);
    EXPECT_EQ(order.progress, 5);

    setOrderStatus(order, OrderStatus::Ready);
    advanceOrderStatus(order);
    EXPECT_EQ(order.status, OrderStatus::Delivered);
    EXPECT_EQ(order.progress, 100);

    // Delivered is final; not even a stray progress value is rewritten.
    order.progress = 42;
    advanceOrderStatus(order);
    EXPECT_EQ(order.status, OrderStatus::Delivered);
    EXPECT_EQ(order.progress, 42);
}

TEST(Order, GeneratedIds) {
    const QString a = generateOrderId();
    EXPECT_TRUE(a.startsWith(QStringLiteral("TR-")));
    // Three characters of prefix and eight more.
    EXPECT_EQ(a.size(), 11);
    EXPECT_NE(a, generateOrderId());
}

TEST(Order, JsonHasElevenKeysWithoutPaymentsOrCreator) {
    Order order;
    order.id = QStringLiteral("TR-1");
    order.amountPaid = 5;
    order.createdBy = QStringLiteral("ST-9");
    order.items = {priced(10)};
    const Json json = order.toJson();
    std::vector<std::string> keys;
    // Keys are gathered in iteration order, so the comparison below fixes their sequence as well
    // as their names.
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "customer", "date", "status", "amount",
                                              "progress", "items", "pickupDate",
                                              "pickupTimeSlot", "notes", "branchId"}));
    // Progress that is not set keeps its key and is written as null.
    EXPECT_TRUE(json["progress"].is_null());
    EXPECT_EQ(json["status"], "Pending");
    EXPECT_EQ(json["branchId"], "BR-MAIN");

    const Order back = Order::fromJson(json);
    EXPECT_EQ(back.amountPaid, 0);
    EXPECT_EQ(back.createdBy, std::nullopt);
    // The expected order is the original with just the two unwritten fields put back to their
    // defaults; all else must match.
    Order expected = order;
    expected.amountPaid = 0;
    expected.createdBy.reset();
    EXPECT_EQ(back, expected);
}

TEST(Order, ReaderTakesPaymentsAndCreatorWhenGiven) {
    const Order order = Order::fromJson(
        Json::parse(R"({"amountPaid": 7, "createdBy": "ST-1", "status": "Washing"})"));
    EXPECT_EQ(order.amountPaid, 7.0);
    EXPECT_EQ(order.createdBy, QStringLiteral("ST-1"));
    EXPECT_EQ(order.status, OrderStatus::Washing);
}

// Only elements that are not objects are skipped. An object whose field has the wrong type still
// makes the whole read fail.
TEST(Order, ItemsSkipElementsThatAreNotObjects) {
    const Order order = Order::fromJson(
        Json::parse(R"({"items": [3, "shirt", null, [], {"name": "Duvet", "price": 12}]})"));
    // An assertion, because the lines below index the first item and must not run on an empty
    // list.
    ASSERT_EQ(order.items.size(), 1);
    EXPECT_EQ(order.items[0].name, QStringLiteral("Duvet"));
    EXPECT_EQ(order.items[0].price, 12.0);
}

} // namespace
