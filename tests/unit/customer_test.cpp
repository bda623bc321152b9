/*
 * Checks a customer record by value: which filled or blank fields count as an identity, the exact
 * JSON text it writes, how strictly it reads numbers back, and that a copy can be changed and
 * restored to equality with its source.
 */
#include "core/json/json_read.h"
#include "features/orders/models/customer.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

TEST(Customer, Identity) {
    struct Case {
        QString id, name, phone;
        bool identity;
    };
    // Whitespace alone does not count: " \t" as the id and "\n " as the phone leave the identity
    // false, while one field with visible text, such as the phone " 024 ", is enough.
    const Case cases[] = {
        {{}, QStringLiteral(" "), {}, false},
        {QStringLiteral(" \t"), QStringLiteral(""), QStringLiteral("\n "), false},
        {{}, QStringLiteral("Guest"), {}, true},
        {{}, {}, QStringLiteral(" 024 "), true},
        {QStringLiteral("CUS-1"), {}, {}, true},
    };
    for (const Case &c : cases) {
        Customer customer;
        customer.id = c.id;
        customer.name = c.name;
        customer.phone = c.phone;
        EXPECT_EQ(customer.hasIdentity(), c.identity) << c.name.toStdString();
    }
    EXPECT_TRUE(Customer::guest().hasIdentity());
    EXPECT_TRUE(Customer::guest().id.isEmpty());
    EXPECT_TRUE(Customer::guest().phone.isEmpty());
}

TEST(Customer, JsonKeysInOrderWithNullsForAbsentFields) {
    Customer c;
    c.name = QStringLiteral("Ama");
    EXPECT_EQ(c.toJson().dump(),
              R"({"id":"","name":"Ama","phone":"","tier":null,"address":null,"outstandingBalance":null,"totalOrders":null,"lastOrderDate":null})");
}

TEST(Customer, TotalOrdersMustBeAnInteger) {
    EXPECT_EQ(Customer::fromJson(Json::parse(R"({"totalOrders": 3})")).totalOrders, 3);
    // 3.0 is refused because JSON parsing makes it a floating-point number, although its value is
    // whole. The balance below is looser and takes the integer 12 as 12.0.
    EXPECT_THROW(Customer::fromJson(Json::parse(R"({"totalOrders": 3.0})")), TypeError);
    EXPECT_THROW(Customer::fromJson(Json::parse(R"({"totalOrders": "3"})")), TypeError);
    EXPECT_EQ(Customer::fromJson(Json::parse(R"({"outstandingBalance": 12})")).outstandingBalance,
              12.0);
}

TEST(Customer, CopyKeepsTheOtherFields) {
    Customer c{QStringLiteral("CUS-1"), QStringLiteral("Ama"), QStringLiteral("024"),
               QStringLiteral("Gold"), QStringLiteral("Osu"), 12.5, 3, QStringLiteral("Mar 2025")};
    Customer copy = c;
    copy.totalOrders = 4;
    EXPECT_EQ(copy.outstandingBalance, 12.5);
    copy.totalOrders = 3;
    EXPECT_EQ(copy, c);
}

} // namespace
