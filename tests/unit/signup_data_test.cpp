/*
 * Checks that a SignupData starts with nothing but its profile and that the steps of one signup
 * share a single teamPins map. A PIN inserted through a later object is seen through the earlier
 * one, while separate signups get separate maps.
 */
#include "features/auth/models/signup_data.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

TEST(SignupData, StartsEmptyAndSharesThePinMapAlongTheSteps) {
    ShopProfile profile;
    profile.shopName = QStringLiteral("Fresh Fold");
    const SignupData first(profile);
    EXPECT_EQ(first.profile, profile);
    EXPECT_TRUE(first.password.isEmpty());
    EXPECT_TRUE(first.team.isEmpty());
    ASSERT_NE(first.teamPins, nullptr);
    EXPECT_TRUE(first.teamPins->isEmpty());

    StaffMember member;
    member.id = QStringLiteral("ST-1");
    const SignupData next(first.profile, QStringLiteral("secret"), {member}, first.teamPins);
    next.teamPins->insert(member.id, QStringLiteral("1234"));
    EXPECT_EQ(first.teamPins->value(QStringLiteral("ST-1")), QStringLiteral("1234"));

    // A fresh flow gets a map of its own.
    EXPECT_NE(SignupData(ShopProfile{}).teamPins, first.teamPins);
    // A null map passed in is replaced by a new one, so teamPins is set here too.
    EXPECT_NE(SignupData(ShopProfile{}, {}, {}, nullptr).teamPins, nullptr);
}

} // namespace
