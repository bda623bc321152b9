/*
 * Checks which demo records the cleanup removes from a database and which it must leave. A test
 * usually writes the demo set to the preferences, imports it into the database, changes something,
 * runs the cleanup and compares the remaining rows and the stored marker through a second
 * connection. The clock has to be fixed before the demo set is built, because the dates in its
 * orders and customers come from the clock, and the cleanup has to run in the same month for them
 * to match.
 */
#include "db_test_support.h"

#include "core/clock.h"
#include "core/data/local_store.h"
#include "core/db/demo_cleanup.h"
#include "core/db/prefs_migration.h"
#include "core/db/state_keys.h"
#include "features/branch/data/demo_seed_branches.h"
#include "features/orders/data/demo_seed_customers.h"
#include "features/orders/data/demo_seed_orders.h"
#include "features/staff/data/demo_seed_staff.h"

#include <QDateTime>

using namespace corvela;
using namespace corvela::test;

namespace {

// The last evening of January sits next to two borders: one day later is already February, and the
// month before lies in the previous year. The tests of another month and of the seeded dates both
// rely on this.
const QDateTime kNow(QDate(2025, 1, 31), QTime(23, 30), Qt::LocalTime);

template <typename T> Json jsonList(const QList<T> &items) {
    Json out = Json::array();
    for (const T &item : items) out.push_back(item.toJson());
    return out;
}

// Every stored record by kind and identifier, with the shift-record counts.
const QString kRemaining = QStringLiteral(
    "SELECT * FROM (SELECT 'O:' || public_id FROM orders UNION ALL SELECT 'C:' || public_id FROM customers"
    " UNION ALL SELECT 'B:' || public_id FROM branches UNION ALL SELECT 'S:' || public_id FROM staff_members"
    " UNION ALL SELECT 'A:' || count(*) FROM attendance_logs"
    " UNION ALL SELECT 'L:' || count(*) FROM attendance_logs WHERE staff_uuid IS NULL) ORDER BY 1");

class DemoCleanupTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The store is reached through one shared instance, so it is reset before and after each
        // test to keep one test's preferences out of the next.
        LocalStore::resetForTesting();
        runTask(LocalStore::init());
    }
    void TearDown() override {
        DbTest::TearDown();
        LocalStore::resetForTesting();
    }
    static void put(const char *key, const Json &value) {
        runTask(LocalStore::instance().setText(QString::fromUtf8(key), QString::fromStdString(value.dump())));
    }
    // The demo data set as an older version kept it in the preferences, beside one
    // customer of the shop's own with one order.
    static void putDemoPrefs() {
        Json customers = jsonList(demoSeedCustomers());
        customers.push_back({{"id", "CUS-X"}, {"name", "Own customer"}, {"phone", "0201"}});
        Json orders = jsonList(demoSeedOrders());
        // The order names its customer by identifier alone. Neither it nor CUS-X belongs to the
        // demo set, so both have to survive every cleanup.
        orders.push_back({{"id", "TR-X"}, {"customer", {{"id", "CUS-X"}}}, {"amount", 20}});
        put("customers", customers);
        put("orders", orders);
        put("branches", jsonList(demoSeedBranches()));
        put("staff", jsonList(demoSeedStaff()));
        put("attendance", jsonList(demoSeedUnassignedAttendance()));
    }
    // ASSERT_TRUE leaves only this helper when it fails; the failure is recorded, but the calling
    // test goes on.
    void importPrefs() { ASSERT_TRUE(runTask(PrefsMigration::run(*db_, LocalStore::instance()))); }
    void clean() { runTask(removeUnchangedDemoData(*db_)); }
    // The temporary connection is closed at the end of the statement. A database must be open
    // here, since its path comes from db_.
    QStringList rows(const QString &sql) { return RawDb(db_->filePath()).rows(sql); }
    void exec(const QString &sql) { RawDb(db_->filePath()).exec(sql); }
    QString marker() { return runTask(db_->stateValue(state_keys::kDemoCleanup)).value_or(QStringLiteral("<none>")); }
};

QStringList survivors(QStringList extra, int logs = 0, int unassigned = 0) {
    // Adds the records that no case removes and the two counts, then sorts to match the ORDER BY
    // of kRemaining. For example, survivors({"S:ST-001"}, 4) gives A:4, C:CUS-X, L:0, O:TR-X,
    // S:ST-001.
    extra << QStringLiteral("C:CUS-X") << QStringLiteral("O:TR-X") << QStringLiteral("A:%1").arg(logs)
          << QStringLiteral("L:%1").arg(unassigned);
    extra.sort();
    return extra;
}

QStringList allStaff() {
    QStringList out;
    for (int i = 1; i <= 8; ++i) out << QStringLiteral("S:ST-00%1").arg(i);
    return out;
}

TEST_F(DemoCleanupTest, RemovesExactlyTheUnchangedUnprotectedDemoRecords) {
    ScopedFixedClock clock(kNow);
    putDemoPrefs();
    const QString ops = QStringLiteral("INSERT INTO op_log (op_id, domain, public_id, verb, state) VALUES ");
    // Selects a shift of ST-001 by its label. The set has 7 shifts, 3 of them without a member;
    // touching this one keeps the member with the other 4, while the unassigned ones still go.
    const QString shiftOf001 = QStringLiteral(
        "staff_uuid = (SELECT uuid FROM staff_members WHERE public_id = 'ST-001') AND date_label = 'Sat, 08 Mar'");
    struct Case {
        const char *name;
        QString setup;
        QStringList remaining;
    };
    // Each case makes at most one change to a freshly imported set and lists what must stay
    // because of it. An operation counts whether pending or failed, and a kept order keeps its
    // customer. The attendance operation has no public_id to tell which shift it means, so all
    // staff and all 7 shifts stay. A payment alone does not protect an order, and a changed
    // unassigned shift keeps only itself, hence the counts 1 and 1.
    const Case cases[] = {
        {"unchanged", {}, survivors({})},
        {"queued order keeps it and its customer", ops + "('OP-1', 'orders', 'TR-0001', 'update', 'pending')",
         survivors({"O:TR-0001", "C:CUS-001"})},
        {"failed order keeps it and its customer", ops + "('OP-1', 'orders', 'TR-0002', 'update', 'failed')",
         survivors({"O:TR-0002", "C:CUS-002"})},
        {"an item's photo keeps the order and its customer",
         "UPDATE order_items SET image_urls_json = '[\"p.jpg\"]' WHERE rowid = (SELECT min(i.rowid) FROM order_items i"
         " JOIN orders o ON o.uuid = i.order_uuid WHERE o.public_id = 'TR-0004')",
         survivors({"O:TR-0004", "C:CUS-004"})},
        {"changed customer phone", "UPDATE customers SET phone = '0999' WHERE public_id = 'CUS-009'",
         survivors({"C:CUS-009"})},
        {"changed order amount keeps it and its customer", "UPDATE orders SET amount = 86 WHERE public_id = 'TR-0001'",
         survivors({"O:TR-0001", "C:CUS-001"})},
        {"a paid order still matches", "UPDATE orders SET amount_paid = 85 WHERE public_id = 'TR-0001'",
         survivors({})},
        {"a deleted order of its own keeps a demo customer",
         "INSERT INTO orders (uuid, public_id, customer_uuid, deleted) VALUES ('u-del', 'TR-DEL',"
         " (SELECT uuid FROM customers WHERE public_id = 'CUS-010'), 1)",
         survivors({"O:TR-DEL", "C:CUS-010"})},
        {"a queued customer", ops + "('OP-1', 'customers', 'CUS-008', 'update', 'pending')",
         survivors({"C:CUS-008"})},
        {"a queued branch", ops + "('OP-1', 'branches', 'BR-003', 'update', 'pending')", survivors({"B:BR-003"})},
        {"a changed branch", "UPDATE branches SET manager = 'Someone else' WHERE public_id = 'BR-004'",
         survivors({"B:BR-004"})},
        {"a queued member", ops + "('OP-1', 'staff', 'ST-004', 'update', 'pending')", survivors({"S:ST-004"})},
        {"any queued shift keeps all staff and unassigned shifts",
         ops + "('OP-1', 'attendance', NULL, 'clockIn', 'failed')", survivors(allStaff(), 7, 3)},
        {"a synced shift keeps its member", "UPDATE attendance_logs SET session_json = json_set(session_json, '$.id',"
                                            " '9001') WHERE " + shiftOf001,
         survivors({"S:ST-001"}, 4)},
        {"a changed member", "UPDATE staff_members SET email = 'new@x.com' WHERE public_id = 'ST-008'",
         survivors({"S:ST-008"})},
        {"a changed shift of a member", "UPDATE attendance_logs SET total_hours = '9.0 hrs' WHERE " + shiftOf001,
         survivors({"S:ST-001"}, 4)},
        {"a changed unassigned shift",
         "UPDATE attendance_logs SET check_out = '05:00 PM' WHERE staff_uuid IS NULL AND date_label = 'Wed, 05 Mar'",
         survivors({}, 1, 1)},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new name gives each case its own file, pelmo_1, pelmo_2 and so on, so no marker or
        // change carries over. The preferences are written once and imported again each time.
        open(QStringLiteral("pelmo_%1").arg(++n));
        importPrefs();
        if (!c.setup.isEmpty()) exec(c.setup);
        clean();
        EXPECT_EQ(rows(kRemaining), c.remaining);
        // The marker is set even when the cleanup had to keep some of the demo records.
        EXPECT_EQ(marker(), QStringLiteral("1"));
    }
}

TEST_F(DemoCleanupTest, DemoDataOfAnotherMonthStaysForGood) {
    {
        ScopedFixedClock clock(kNow);
        putDemoPrefs();
        open();
        importPrefs();
    }
    // The first clock ends with its block before this one starts. On 1 February the set is built
    // with other dates, so the imported orders and customers no longer equal it.
    ScopedFixedClock nextMonth(kNow.addDays(1));
    clean();
    // Branches, staff and shifts carry no dates; the rest no longer equals the set.
    QStringList kept;
    // These lists are built under the February clock too, but only their identifiers are used.
    for (const Customer &c : demoSeedCustomers()) kept << QStringLiteral("C:") + c.id;
    for (const Order &o : demoSeedOrders()) kept << QStringLiteral("O:") + o.id;
    EXPECT_EQ(rows(kRemaining), survivors(kept));
}

TEST_F(DemoCleanupTest, RunsOnceEvenWithoutDemoData) {
    ScopedFixedClock clock(kNow);
    open();
    auto placeholders = [](DbConnection &db) {
        db.execScript(QStringLiteral("INSERT INTO customers (uuid, name, phone) VALUES ('u-blank', ' ', '');"
                                     "INSERT INTO customers (uuid, name, phone) VALUES ('u-named', 'Esi', '');"));
    };
    runTask(db_->transaction(placeholders));
    clean();
    EXPECT_EQ(marker(), QStringLiteral("1"));
    // The customer with a blank name and no phone is removed as well, while a name alone is enough
    // to keep the other.
    EXPECT_EQ(rows(QStringLiteral("SELECT uuid FROM customers")), QStringList{QStringLiteral("u-named")});

    // Demo records that arrive later are never looked at again.
    putDemoPrefs();
    importPrefs();
    const QStringList before = rows(kRemaining);
    clean();
    EXPECT_EQ(rows(kRemaining), before);
    // Shows that the import really brought demo records in; without this, two lists lacking them
    // would also compare equal.
    EXPECT_TRUE(before.contains(QStringLiteral("O:TR-0001")));
}

TEST_F(DemoCleanupTest, AFailureDeletesNothingAndLeavesTheMarkerUnset) {
    ScopedFixedClock clock(kNow);
    putDemoPrefs();
    open();
    importPrefs();
    // Session text that is not JSON makes the cleanup throw. The other demo records are unchanged
    // and could be deleted, so equal rows before and after show that no part of the work was kept.
    exec(QStringLiteral("UPDATE attendance_logs SET session_json = 'not json' WHERE staff_uuid IS NULL"
                        " AND date_label = 'Wed, 05 Mar'"));
    const QStringList before = rows(kRemaining);
    EXPECT_ANY_THROW(clean());
    EXPECT_EQ(rows(kRemaining), before);
    EXPECT_EQ(marker(), QStringLiteral("<none>"));
}

TEST_F(DemoCleanupTest, DemoDatesFollowTheClock) {
    ScopedFixedClock clock(kNow);
    const QList<Order> orders = demoSeedOrders();
    const QList<Customer> customers = demoSeedCustomers();
    // The sizes are asserted first because the checks below read the lists by index.
    ASSERT_EQ(orders.size(), 11);
    ASSERT_EQ(customers.size(), 10);
    EXPECT_EQ(orders[0].date.section(QLatin1Char(','), 0, 0), QStringLiteral("Jan 2025"));
    EXPECT_EQ(orders[2].date.section(QLatin1Char(','), 0, 0), QStringLiteral("Dec 2024"));
    EXPECT_EQ(orders[4].date.section(QLatin1Char(','), 0, 0), QStringLiteral("Nov 2024"));
    // Pickup dates are counted in days from the clock, not from the order's own month: 31 January
    // plus 2 days is Feb 2, and plus 1 day is Feb 1.
    EXPECT_EQ(orders[0].pickupDate, QStringLiteral("Feb 2, 2025"));
    EXPECT_EQ(orders[2].pickupDate, QStringLiteral("Feb 1, 2025"));
    EXPECT_EQ(customers[7].lastOrderDate, QStringLiteral("Dec 2024"));
    EXPECT_EQ(customers[0].lastOrderDate, QStringLiteral("Jan 2025"));
    EXPECT_EQ(orders[6].customer->id, QStringLiteral("CUS-001"));
    EXPECT_EQ(orders[6].customer->name, customers[0].name);
    // The customer inside an order carries the identifier and name of the full record, but not its
    // address.
    EXPECT_FALSE(orders[6].customer->address.has_value());
}

} // namespace
