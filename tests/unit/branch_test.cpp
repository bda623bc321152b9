/*
 * Checks the branch and shop profile models: status names and labels, the main branch built from a
 * profile, generated ids, and the JSON both types write. The main branch takes its joined date
 * from the app clock, which the test fixes so that the result does not depend on the day it runs.
 */
#include "core/clock.h"
#include "core/json/json_read.h"
#include "features/branch/models/branch.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QTimeZone>

using namespace corvela;

namespace {

TEST(BranchStatus, NamesMatchExactly) {
    // Names are case-sensitive, and an unknown or missing one reads as active, so "Pending" does
    // not mean pending.
    EXPECT_EQ(branchStatusFromName(QStringLiteral("Pending")), BranchStatus::active);
    EXPECT_EQ(branchStatusFromName(QStringLiteral("pending")), BranchStatus::pending);
    EXPECT_EQ(branchStatusFromName(std::nullopt), BranchStatus::active);
    EXPECT_EQ(branchStatusLabel(BranchStatus::pending), QStringLiteral("Pending Approval"));
    EXPECT_EQ(branchStatusLabel(BranchStatus::active), QStringLiteral("Active"));
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so the text is complete when
    // it is compared.
    QDebug(&text).nospace() << BranchStatus::pending;
    EXPECT_EQ(text, QStringLiteral("BranchStatus.pending"));
}

TEST(Branch, MainBranchFromTheProfileJoinsOnTheLocalDate) {
    // 20:00 UTC on 31 Dec is already 1 Jan in the tests' zone (Asia/Kolkata).
    const ScopedFixedClock clock(
        QDateTime(QDate(2025, 12, 31), QTime(20, 0), QTimeZone::utc()));
    const Branch empty = Branch::main(ShopProfile{});
    EXPECT_EQ(empty.id, QStringLiteral("BR-MAIN"));
    EXPECT_EQ(empty.name, QStringLiteral("Main Branch"));
    EXPECT_TRUE(empty.isMain());
    // 20:00 UTC plus 5 h 30 min is 01:30 on 1 January 2026.
    EXPECT_EQ(empty.joinedDate, QStringLiteral("2026-01-01"));
    // Only these three fields are set, so equality shows that an empty profile leaves the others
    // at their defaults.
    Branch expected;
    expected.id = empty.id;
    expected.name = empty.name;
    expected.joinedDate = empty.joinedDate;
    EXPECT_EQ(empty, expected);

    ShopProfile profile;
    profile.ownerName = QStringLiteral("Kofi");
    profile.phone = QStringLiteral("0200000000");
    profile.location = QStringLiteral("Accra");
    profile.operatingHours = QStringLiteral("8-6");
    const Branch main = Branch::main(profile);
    EXPECT_EQ(main.manager, profile.ownerName);
    EXPECT_EQ(main.phone, profile.phone);
    EXPECT_EQ(main.address, profile.location);
    EXPECT_EQ(main.operatingHours, profile.operatingHours);
    EXPECT_EQ(main.status, BranchStatus::active);
    EXPECT_EQ(main.utilization, std::nullopt);
}

TEST(Branch, GeneratedIdsAreNotMain) {
    const QString id = generateBranchId();
    EXPECT_TRUE(id.startsWith(QStringLiteral("BR-")));
    // "BR-" and eight more characters make 11, so a generated id cannot equal the seven-character
    // "BR-MAIN".
    EXPECT_EQ(id.size(), 11);
    Branch b;
    b.id = id;
    EXPECT_FALSE(b.isMain());
}

TEST(Branch, JsonKeysInOrder) {
    Branch b;
    b.id = QStringLiteral("BR-1");
    // The text fixes number types as well as key order: revenueToday is written as 0.0, the counts
    // as plain integers, and a missing utilization as null.
    EXPECT_EQ(b.toJson().dump(),
              R"({"id":"BR-1","name":"","address":"","phone":"","manager":"","status":"active","operatingHours":"","joinedDate":"","capacity":0,"openOrders":0,"staffCount":0,"revenueToday":0.0,"utilization":null})");
}

TEST(ShopProfile, JsonKeysInOrder) {
    ShopProfile p;
    p.taxRate = 0.15;
    EXPECT_EQ(p.toJson().dump(),
              R"({"ownerName":"","email":"","phone":"","shopName":"","location":"","businessType":"","registrationNumber":"","operatingHours":"","taxRate":0.15})");
}

} // namespace
