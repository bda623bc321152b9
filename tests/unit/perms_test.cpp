/*
 * Checks that each permission follows from the session facts held in AppData. A test first sets
 * the facts, then expectRules asks Perms one question after another and compares the answers with
 * a row of flags. The facts are static state shared by the tests, so the fixture clears them after
 * each one.
 */
#include "core/data/app_data.h"
#include "core/data/perms.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

struct Rules {
    // Filled by position in the tables below, so inserting or moving a flag shifts the meaning of
    // each row.
    bool history, staff, deletes, writes, deleteOwn, deleteOthers, deleteUnknown, editsCustomers;
};

void expectRules(const char *who, const Rules &r) {
    // The identity that counts as one's own when deleting. Without a cached user it is the text
    // owner.
    const QString me = AppData::cacheUser().value_or(QStringLiteral("owner"));
    EXPECT_EQ(Perms::seesAttendanceHistory(), r.history) << who;
    EXPECT_EQ(Perms::seesStaff(), r.staff) << who;
    EXPECT_EQ(Perms::deletesOrders(), r.deletes) << who;
    EXPECT_EQ(Perms::writesOrders(), r.writes) << who;
    EXPECT_EQ(Perms::canDeleteOrder(me), r.deleteOwn) << who;
    EXPECT_EQ(Perms::canDeleteOrder(QStringLiteral("someone-else")), r.deleteOthers) << who;
    EXPECT_EQ(Perms::canDeleteOrder(std::nullopt), r.deleteUnknown) << who;
    EXPECT_EQ(Perms::editsCustomers(), r.editsCustomers) << who;
}

class PermsTest : public ::testing::Test {
protected:
    void TearDown() override { AppData::resetForTesting(); }
};

TEST_F(PermsTest, OwnerMayDoEverything) {
    // Both facts empty is what makes the session the owner's; there is no role name for it.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    EXPECT_FALSE(Perms::role().has_value());
    expectRules("owner", {true, true, true, true, true, true, true, true});
}

TEST_F(PermsTest, RoleTable) {
    struct Case {
        std::optional<QString> roleName;
        StaffRole role;
        Rules rules;
    };
    const Rules manager{true, true, true, true, true, true, true, true};
    // Sales may write orders but delete only their own. An order whose creator is unknown does not
    // count as their own.
    const Rules sales{false, false, false, true, true, false, false, false};
    const Rules auditing{true, true, false, false, false, false, false, false};
    // In a staff session, a name that is empty, absent, unknown or in other case falls back to
    // sales. Even the name owner does, so no role text can give owner rights.
    const Case cases[] = {
        {QStringLiteral("manager"), StaffRole::manager, manager},
        {QStringLiteral("shiftManager"), StaffRole::manager, manager},
        {QStringLiteral("sales"), StaffRole::sales, sales},
        {QStringLiteral("auditing"), StaffRole::auditing, auditing},
        {QStringLiteral(""), StaffRole::sales, sales},
        {std::nullopt, StaffRole::sales, sales},
        {QStringLiteral("Manager"), StaffRole::sales, sales},
        {QStringLiteral("owner"), StaffRole::sales, sales},
    };
    for (const auto &c : cases) {
        AppData::setStaffSessionFacts(QStringLiteral("0244000111"), c.roleName);
        // Kept in a named string because expectRules receives a pointer into it.
        const std::string who = c.roleName ? c.roleName->toStdString() : "<none>";
        EXPECT_EQ(Perms::role(), c.role) << who;
        expectRules(who.c_str(), c.rules);
    }
}

} // namespace
