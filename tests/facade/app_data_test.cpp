/*
 * Exercises the static data facade against real database files: in-memory lists, queued writes,
 * change notices, and the binding of a sign-in to its own database. Writes show in the lists at
 * once and reach the file later, so a test flushes before it reads the tables through a raw
 * connection. Change notices are delivered when the event loop turns, so a test drains old ones
 * before it starts to record. The facade is shared state for the whole process; tests that need a
 * second start close or reset it first and then run init again.
 */
#include "facade_fixture.h"

#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "core/db/state_keys.h"
#include "core/errors.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace corvela;
using namespace corvela::test;

namespace {

// Customers built here differ by identifier and order total alone. An empty identifier makes a
// walk-in, and a total left out means unknown, which is not the same as zero.
Customer customer(const QString &id, std::optional<std::int64_t> totalOrders = std::nullopt) {
    Customer c;
    c.id = id;
    c.name = QStringLiteral("Ama");
    c.phone = QStringLiteral("0244000001");
    c.totalOrders = totalOrders;
    return c;
}

// The part of the date before the comma is the month label that a customer's last order date is
// taken from; "Mar 2025, 14:05pm" gives "Mar 2025".
Order order(const QString &id, const Customer &who, const QString &date = QStringLiteral("Mar 2025, 14:05pm")) {
    Order o;
    o.id = id;
    o.customer = who;
    o.date = date;
    o.amount = 50;
    return o;
}

// Reads the list in memory, where new orders are put first.
QStringList orderIds() {
    QStringList ids;
    for (const Order &o : appdata::orders()) ids << o.id;
    return ids;
}

// Descending row order puts the latest insert first, so the result can be compared directly with
// orderIds.
QStringList storedOrderIds(RawDb &db) { return db.rows(QStringLiteral("SELECT public_id FROM orders ORDER BY rowid DESC")); }

void insertOp(RawDb &db, const QString &opId, const QString &domain, const QString &publicId, const QString &verb,
              const QString &payload, const QString &state = QStringLiteral("pending")) {
    // Writes to the log table behind the facade's back, which lets a test plant states and
    // payloads the facade would not produce itself. The six values go into one arg call, so a
    // percent sign inside a payload is not taken for a placeholder.
    db.exec(QStringLiteral("INSERT INTO op_log (op_id, domain, public_id, verb, payload_json, state) VALUES "
                           "('%1', '%2', '%3', '%4', '%5', '%6')")
                .arg(opId, domain, publicId, verb, payload, state));
}

class AppDataTest : public FacadeTest {};

TEST_F(AppDataTest, ABurstOfWritesMovesTheRevisionEachTimeAndIsToldOnceWithWhatChanged) {
    runTask(AppData::init());
    const Customer ama = customer(QStringLiteral("CUS-1"));
    AppData::orders().addFirst(order(QStringLiteral("TR-OLD1"), ama), false);
    // Stores the old order and delivers its notices now, so that they are not counted with the
    // burst below.
    runTask(AppData::flush());
    QCoreApplication::processEvents();

    std::vector<DataChange> told;
    const auto link = QObject::connect(AppData::notifier(), &AppDataNotifier::changed,
                                       [&](const DataChange &c) { told.push_back(c); });
    QSignalSpy raised(AppData::notifier(), &AppDataNotifier::revisionChanged);
    const int before = AppData::revision();
    // In one turn: a new order edited twice, an old one paid then deleted, another added.
    Order fresh = order(QStringLiteral("TR-NEW1"), ama);
    AppData::orders().addFirst(fresh, false);
    fresh.status = OrderStatus::Washing;
    AppData::orders().update(fresh, false);
    AppData::orders().recordPayment(QStringLiteral("TR-OLD1"), 5);
    AppData::orders().deleteOrder(QStringLiteral("TR-OLD1"));
    AppData::orders().addFirst(order(QStringLiteral("TR-NEW2"), ama), false);
    // The payment and the delete move what Ama owes as well: two changes of her record.
    EXPECT_EQ(AppData::revision(), before + 7);
    EXPECT_EQ(raised.size(), 0);
    EXPECT_TRUE(told.empty()) << "told before the turn ended";
    QCoreApplication::processEvents();
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(raised.front().front().toInt(), before + 7);
    ASSERT_EQ(told.size(), 1u);
    const DataChange &c = told.front();
    EXPECT_FALSE(c.ordersReloaded);
    EXPECT_EQ(c.revision, before + 7);
    // Five order calls leave three entries, in the order the orders were first touched. Each entry
    // carries the final state: TR-NEW1 is already Washing, and TR-OLD1 has no order because its
    // payment was followed by its deletion.
    ASSERT_EQ(c.orders.size(), 3);
    EXPECT_EQ(c.orders[0].id, QStringLiteral("TR-NEW1"));
    ASSERT_TRUE(c.orders[0].order.has_value());
    EXPECT_EQ(c.orders[0].order->status, OrderStatus::Washing);
    EXPECT_EQ(c.orders[1].id, QStringLiteral("TR-OLD1"));
    EXPECT_FALSE(c.orders[1].order.has_value());
    EXPECT_EQ(c.orders[2].id, QStringLiteral("TR-NEW2"));
    EXPECT_FALSE(c.customers.all);
    EXPECT_EQ(c.customers.keys, QList<QString>{QStringLiteral("CUS-1")});
    EXPECT_FALSE(c.walkIns || c.branches.any() || c.staff.any() || c.other);

    // A reload stands for the whole list, whatever else the turn changed.
    told.clear();
    AppData::orders().update(fresh, false);
    runTask(AppData::orders().reload());
    QCoreApplication::processEvents();
    // The reload may need more than one turn, so the number of notices is left open and the last
    // one is checked. Its order list must be empty, as the reload flag already covers the update
    // made just before.
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(told.back().ordersReloaded);
    EXPECT_TRUE(told.back().orders.isEmpty());
    QObject::disconnect(link);
}

Branch branch(const QString &id) {
    Branch b;
    b.id = id;
    b.name = QStringLiteral("Osu ") + id;
    return b;
}

StaffMember member(const QString &id) {
    StaffMember m;
    m.id = id;
    m.name = QStringLiteral("Kofi ") + id;
    return m;
}

// Changes the list and the database without queuing an operation for the server.
StaffWriteOptions localOnly() {
    StaffWriteOptions o;
    o.enqueueSync = false;
    return o;
}

// The records a turn's writes changed reach the screens by identifier, each once; a
// read of the whole list stands for every record. A walk-in, which has no identifier, is
// told as a walk-in's change, not as every customer's.
TEST_F(AppDataTest, CustomerBranchAndStaffWritesAreToldByTheKeysTheyChanged) {
    enum Domain { customers, branches, staff };
    struct Case {
        const char *name;
        Domain domain;
        std::function<void()> writes;
        bool all;
        // Listed in the order the records were first touched, since the comparison below is of
        // ordered lists. Empty when the whole list was read, or when the change was a walk-in's
        // alone.
        QStringList keys;
        bool walkIns = false;
        bool once = true; // the writes' notices come in one turn
    };
    // The walk-in is handed to nameWalkIn as its serialised form, because it has no identifier to
    // be found by.
    const auto guestJson = [] { return QString::fromStdString(Customer::guest().toJson().dump()); };
    const QList<Case> cases = {
        {"one customer", customers, [] { AppData::customers().update(customer(QStringLiteral("CUS-1"), 4), false); },
         false, {"CUS-1"}},
        {"a burst of customer writes", customers,
         [] {
             // Five writes touch three records. CUS-2 comes first, then CUS-9, then CUS-1; the
             // later writes to CUS-2 and CUS-9 add no second key, and the deleted CUS-1 is still
             // named.
             AppData::customers().update(customer(QStringLiteral("CUS-2"), 1), false);
             AppData::customers().add(customer(QStringLiteral("CUS-9")), false);
             AppData::customers().update(customer(QStringLiteral("CUS-2"), 2), false);
             AppData::customers().deleteCustomer(QStringLiteral("CUS-1"));
             AppData::customers().update(customer(QStringLiteral("CUS-9"), 3), false);
         },
         false, {"CUS-2", "CUS-9", "CUS-1"}},
        {"a walk-in customer", customers, [] { AppData::customers().add(customer(QString()), false); }, false, {}, true},
        {"a walk-in order's customer", customers,
         [] {
             Order o = order(QStringLiteral("TR-WALK001"), customer(QString()));
             o.customer.edit().phone = QStringLiteral("0277000111");
             AppData::orders().addFirst(o, false);
             // The flush runs the event loop inside the case, so its notices may be spread over
             // several turns. That is why the last field of this case is false.
             runTask(AppData::flush()); // the order's row and its customer's are stored
         },
         false, {}, true, false},
        {"a walk-in the server names", customers,
         [guestJson] {
             Customer server = Customer::guest();
             server.id = QStringLiteral("CUS-77");
             // This is both a walk-in's change and a change of the new identifier, so the expected
             // notice carries the flag and the key CUS-77 together.
             EXPECT_TRUE(runTask(AppData::customers().nameWalkIn(guestJson(), server)));
         },
         false, {"CUS-77"}, true},
        {"customers read anew", customers,
         [] {
             // This update would be told as the key CUS-2 on its own. The reload that follows
             // takes it in, so the expected keys are empty and the flag for all customers is set.
             AppData::customers().update(customer(QStringLiteral("CUS-2"), 5), false);
             runTask(AppData::customers().reload(false));
         },
         true, {}},
        {"one branch", branches, [] { AppData::branches().update(branch(QStringLiteral("BR-1")), false); }, false,
         {"BR-1"}},
        {"a burst of branch writes", branches,
         [] {
             // BR-3 is added and then edited, BR-2 edited and then removed: two keys for four
             // writes, with BR-3 first because it was touched first.
             AppData::branches().add(branch(QStringLiteral("BR-3")), false);
             AppData::branches().update(branch(QStringLiteral("BR-2")), false);
             AppData::branches().update(branch(QStringLiteral("BR-3")), false);
             AppData::branches().remove(QStringLiteral("BR-2"), false);
         },
         false, {"BR-3", "BR-2"}},
        {"branches read anew", branches, [] { runTask(AppData::branches().reload()); }, true, {}},
        {"one staff member", staff, [] { AppData::staff().update(member(QStringLiteral("ST-1")), localOnly()); },
         false, {"ST-1"}},
        {"a burst of staff writes", staff,
         [] {
             AppData::staff().update(member(QStringLiteral("ST-2")), localOnly());
             AppData::staff().add(member(QStringLiteral("ST-3")), localOnly());
             AppData::staff().update(member(QStringLiteral("ST-2")), localOnly());
             // ST-3 was added within this same burst, so it comes and goes before anything is
             // told. Its key is still expected, after ST-2.
             AppData::staff().remove(QStringLiteral("ST-3"));
         },
         false, {"ST-2", "ST-3"}},
        {"staff read anew", staff, [] { runTask(AppData::staff().reload()); }, true, {}},
    };

    runTask(AppData::init());
    for (const QString &id : {QStringLiteral("CUS-1"), QStringLiteral("CUS-2")}) AppData::customers().add(customer(id), false);
    // This stored guest is the row that the naming case further up finds and gives an identifier.
    AppData::customers().add(Customer::guest(), false);
    for (const QString &id : {QStringLiteral("BR-1"), QStringLiteral("BR-2")}) AppData::branches().add(branch(id), false);
    for (const QString &id : {QStringLiteral("ST-1"), QStringLiteral("ST-2")}) AppData::staff().add(member(id), localOnly());
    runTask(AppData::flush());
    QCoreApplication::processEvents();

    // The cases share one database and run in the order listed, so each starts from what the
    // earlier ones left behind. CUS-1, for example, is gone after the burst of customer writes; a
    // new or moved case has to allow for that.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DataChange> told;
        const auto link = QObject::connect(AppData::notifier(), &AppDataNotifier::changed,
                                           [&](const DataChange &change) { told.push_back(change); });
        const int before = AppData::revision();
        c.writes();
        QCoreApplication::processEvents();
        // The handler writes into a vector that ends with this iteration, and the flush at the
        // bottom may raise further notices, so the link is cut here.
        QObject::disconnect(link);
        EXPECT_GT(AppData::revision(), before);
        ASSERT_FALSE(told.empty());
        // A case whose writes span several turns can be told more than once. The last notice is
        // the one that must match.
        const DataChange &last = told.back();
        const KeyedChange &keyed = c.domain == customers ? last.customers : c.domain == branches ? last.branches : last.staff;
        EXPECT_EQ(keyed.all, c.all);
        EXPECT_EQ(QStringList(keyed.keys), c.keys);
        EXPECT_EQ(last.walkIns, c.walkIns);
        // Reloads and the walk-in order wait on the database and may be told in steps; the
        // remaining cases do all their writes in one turn and must give a single notice.
        if (!c.all && c.once) {
            EXPECT_EQ(told.size(), 1u) << "a burst is told once";
        }
        // A write in one domain must not mark the others, or screens that show unrelated records
        // would refresh for nothing.
        EXPECT_EQ(last.anyCustomers(), c.domain == customers);
        EXPECT_EQ(last.branches.any(), c.domain == branches);
        EXPECT_EQ(last.staff.any(), c.domain == staff);
        // Stores what this case left queued and delivers its notices, so that the next case
        // records its own alone.
        runTask(AppData::flush());
        QCoreApplication::processEvents();
    }
}

TEST_F(AppDataTest, CanApplyRemoteCountsEveryQueuedOperationOfTheRecord) {
    runTask(AppData::init());
    // With nothing queued, a remote copy may be applied. This shows that the refusals below come
    // from the planted operations.
    EXPECT_TRUE(runTask(AppData::canApplyRemote(QStringLiteral("shop"), QString())));
    RawDb db = raw();
    // The profile's operations carry no public identifier: any of them blocks the shop.
    insertOp(db, QStringLiteral("OP-1"), QStringLiteral("shop"), QStringLiteral("anything"), QStringLiteral("update"),
             QStringLiteral("{}"));
    insertOp(db, QStringLiteral("OP-2"), QStringLiteral("orders"), QStringLiteral("TR-FAILED1"),
             QStringLiteral("update"), QStringLiteral("{}"), QStringLiteral("failed"));
    EXPECT_FALSE(runTask(AppData::canApplyRemote(QStringLiteral("shop"), QString())));
    // An operation marked failed blocks its record just as a pending one does: the local change
    // has still not reached the server, and a remote copy would overwrite it.
    EXPECT_FALSE(runTask(AppData::canApplyRemote(QStringLiteral("orders"), QStringLiteral("TR-FAILED1"))));
    EXPECT_TRUE(runTask(AppData::canApplyRemote(QStringLiteral("orders"), QStringLiteral("TR-OTHER01"))));
    // The same identifier under another domain does not block, so the match is on domain and
    // identifier together.
    EXPECT_TRUE(runTask(AppData::canApplyRemote(QStringLiteral("staff"), QStringLiteral("TR-FAILED1"))));
}

TEST_F(AppDataTest, CanApplyRemoteWaitsForQueuedWrites) {
    runTask(AppData::init());
    AppData::recordNewOrder(order(QStringLiteral("TR-NEW00001"), Customer::guest()));
    // The order's write is still queued when the question is asked.
    EXPECT_FALSE(runTask(AppData::canApplyRemote(QStringLiteral("orders"), QStringLiteral("TR-NEW00001"))));
}

TEST_F(AppDataTest, PendingPaymentsSumsQueuedPaymentsExceptTheOneNamed) {
    runTask(AppData::init());
    const QString id = QStringLiteral("TR-PAY00001");
    AppData::orders().addFirst(order(id, Customer::guest()));
    AppData::orders().recordPayment(id, 20);
    AppData::orders().recordPayment(id, 30);
    runTask(AppData::flush());
    RawDb db = raw();
    // Ordered by sequence, so the first entry is the payment of 20 and the second the payment of
    // 30. The exclusion check below depends on that.
    const QStringList payments =
        db.rows(QStringLiteral("SELECT op_id FROM op_log WHERE verb = 'payment' ORDER BY sequence"));
    ASSERT_EQ(payments.size(), 2);
    // Three planted rows that must add nothing: an amount written as text, a payload that is not
    // JSON, and a payment of another order. The broken one must not make the sum fail either.
    insertOp(db, QStringLiteral("OP-TEXT"), QStringLiteral("orders"), id, QStringLiteral("payment"),
             QStringLiteral("{\"id\":\"TR-PAY00001\",\"amount\":\"15\"}"));
    insertOp(db, QStringLiteral("OP-BROKEN"), QStringLiteral("orders"), id, QStringLiteral("payment"),
             QStringLiteral("not json"), QStringLiteral("failed"));
    insertOp(db, QStringLiteral("OP-ELSEWHERE"), QStringLiteral("orders"), QStringLiteral("TR-OTHER01"),
             QStringLiteral("payment"), QStringLiteral("{\"amount\":99}"));
    // 20 + 30 = 50. Counting the text amount would give 65, and counting the other order's payment
    // 149.
    EXPECT_EQ(runTask(AppData::pendingPayments(id)), 50.0);
    // Naming the second payment leaves out its 30, so 20 remains.
    EXPECT_EQ(runTask(AppData::pendingPayments(id, payments[1])), 20.0);
    EXPECT_EQ(runTask(AppData::pendingPayments(QStringLiteral("TR-NONE0001"))), 0.0);
}

// What a new order does to its customer, in the owner's session and in a staff user's.
TEST_F(AppDataTest, RecordNewOrderCountsTheCustomersOrders) {
    struct Case {
        const char *name;
        std::optional<Customer> stored; // known before the order
        Customer onOrder;
        QString date;
        bool staffSession;
        std::optional<std::int64_t> totalOrders; // afterwards; nothing: no such customer
        std::optional<QString> lastOrderDate;
        // Expected log entries in the order they were queued, each written as domain, a bar, then
        // verb.
        QStringList ops;
    };
    const Customer known = customer(QStringLiteral("CUS-KNOWN001"));
    // Starts at 4 orders with "Jan 2025", so one more order must give 5, and the month shows
    // whether it was replaced or kept.
    Customer knownWithMonth = customer(QStringLiteral("CUS-KNOWN002"), 4);
    knownWithMonth.lastOrderDate = QStringLiteral("Jan 2025");
    // The month is the text before the comma, trimmed, or the whole text when there is no comma: "
    // Apr 2025 , 9:00am" gives "Apr 2025". When nothing stands before the comma, as in ", 9:00am",
    // the stored month stays. An unknown total counts as none, so the first order makes it 1.
    const std::vector<Case> cases{
        // The orders repository stores the walk-in's row itself; nothing counts its orders.
        {"walk-in", std::nullopt, Customer::guest(), QStringLiteral("Mar 2025, 14:05pm"), false, std::nullopt,
         std::nullopt, {QStringLiteral("customers|create"), QStringLiteral("orders|create")}},
        {"new customer", std::nullopt, customer(QStringLiteral("CUS-NEW00001")), QStringLiteral("Mar 2025, 14:05pm"),
         false, 1, QStringLiteral("Mar 2025"),
         {QStringLiteral("customers|create"), QStringLiteral("orders|create")}},
        {"known, total unknown", known, known, QStringLiteral("  Apr 2025 , 9:00am"), false, 1,
         QStringLiteral("Apr 2025"), {QStringLiteral("orders|create")}},
        {"date without a comma", knownWithMonth, knownWithMonth, QStringLiteral("  May 2025  "), false, 5,
         QStringLiteral("May 2025"), {QStringLiteral("orders|create")}},
        {"empty month keeps the stored one", knownWithMonth, knownWithMonth, QStringLiteral(", 9:00am"), false, 5,
         QStringLiteral("Jan 2025"), {QStringLiteral("orders|create")}},
        {"staff session", std::nullopt, customer(QStringLiteral("CUS-NEW00002")), QStringLiteral("Mar 2025, 1:00pm"),
         true, 1, QStringLiteral("Mar 2025"), {QStringLiteral("orders|create")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework prepares the fixture once per test, so it is taken down and set up by hand
        // to give each case an empty database and an unstarted facade.
        TearDown();
        SetUp();
        runTask(AppData::init());
        if (c.stored) {
            // Stored without a queued operation and flushed before the order, so the log read
            // below holds just what the order itself caused.
            AppData::customers().add(*c.stored, false);
            runTask(AppData::flush());
        }
        // In this session the new customer is counted and stored like any other, but the expected
        // log has no customer entry of its own; the order's entry stands alone.
        if (c.staffSession) AppData::setStaffSessionFacts(QStringLiteral("USER-1"), QStringLiteral("sales"));
        QSignalSpy localChanges(AppData::notifier(), &AppDataNotifier::localOrderRevisionChanged);
        const int localBefore = AppData::localOrderRevision();

        AppData::recordNewOrder(order(QStringLiteral("TR-REC00001"), c.onOrder, c.date));
        EXPECT_EQ(orderIds().value(0), QStringLiteral("TR-REC00001")); // at once, before any write
        EXPECT_EQ(AppData::localOrderRevision(), localBefore + 1);
        EXPECT_EQ(localChanges.count(), 1);
        EXPECT_EQ(AppData::lastChangedOrderId(), QStringLiteral("TR-REC00001"));
        runTask(AppData::flush());

        RawDb db = raw();
        EXPECT_EQ(db.rows(QStringLiteral("SELECT domain || '|' || verb FROM op_log ORDER BY sequence")), c.ops);
        // The walk-in branch of the test: no customer, in the list or in the table, may have
        // gained a total, since walk-ins share no identity that orders could be counted under.
        if (!c.totalOrders) {
            for (const Customer &listed : appdata::customers()) EXPECT_FALSE(listed.totalOrders);
            EXPECT_EQ(db.one(QStringLiteral("SELECT count(*) FROM customers WHERE total_orders IS NOT NULL")),
                      QStringLiteral("0"));
            continue;
        }
        const auto listed = AppData::customers().byId(c.onOrder.id);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->totalOrders, c.totalOrders);
        EXPECT_EQ(listed->lastOrderDate, c.lastOrderDate);
        // One stored row, which with the order's queued move gives what the list shows.
        EXPECT_EQ(db.one(QStringLiteral("SELECT count(*) FROM customers WHERE public_id = '%1'").arg(c.onOrder.id)),
                  QStringLiteral("1"));
        // Throws the lists away and reads them from the database, which shows that the total and
        // month were stored and are not counted a second time on reading.
        runTask(AppData::reloadCaches());
        const auto reloaded = AppData::customers().byId(c.onOrder.id);
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(reloaded->totalOrders, c.totalOrders);
        EXPECT_EQ(reloaded->lastOrderDate, c.lastOrderDate);
    }
}

TEST_F(AppDataTest, AFailedWriteSurfacesOnceAtFlushAndTheListsShowTheDatabaseAgain) {
    runTask(AppData::init());
    AppData::recordNewOrder(order(QStringLiteral("TR-KEPT0001"), Customer::guest()));
    runTask(AppData::flush());
    {
        RawDb db = raw();
        // From here on the database refuses each new order row with this message, while reads and
        // the row already stored are unaffected. The raw connection is closed with the block,
        // before the facade writes again.
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    }
    AppData::recordNewOrder(order(QStringLiteral("TR-LOST0001"), Customer::guest()));
    // The refused order is listed at first, because the list changes before the write is tried.
    EXPECT_EQ(orderIds(), (QStringList{QStringLiteral("TR-LOST0001"), QStringLiteral("TR-KEPT0001")}));
    try {
        runTask(AppData::flush());
        // This records a failure without throwing, so it cannot be mistaken for the expected
        // exception in the handler below.
        ADD_FAILURE() << "flush did not report the failed write";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("disk says no")), -1) << e.what();
    }
    RawDb db = raw();
    // By the time flush has thrown, the lists have been read again. The lost order is gone from
    // memory as well, and the list agrees with the table.
    EXPECT_EQ(orderIds(), storedOrderIds(db));
    EXPECT_EQ(orderIds(), QStringList{QStringLiteral("TR-KEPT0001")});
    // The error was handed over by the first flush. A second one must not report it again.
    EXPECT_NO_THROW(runTask(AppData::flush()));
}

TEST_F(AppDataTest, AssignUnidentifiedAttendanceGivesOnlyTheUnassignedToTheMember) {
    runTask(AppData::init());
    {
        RawDb db = raw();
        db.exec(QStringLiteral("INSERT INTO staff_members (uuid, public_id, name) VALUES ('s-1', 'ST-1', 'Esi')"));
        db.exec(QStringLiteral("INSERT INTO staff_members (uuid, public_id, name, deleted) VALUES ('s-2', 'ST-2', 'Yaw', 1)"));
        // Three attendance rows without a member. The first has the day and time of the clock-in
        // that names nobody, the second those of the clock-in that names ST-9, and the third
        // shares the first one's day but not its time.
        db.exec(QStringLiteral("INSERT INTO attendance_logs (uuid, date_label, check_in) VALUES "
                               "('a-1', 'Mar 3', '08:00'), ('a-2', 'Mar 4', '08:00'), ('a-3', 'Mar 3', '09:00')"));
        insertOp(db, QStringLiteral("OP-A1"), QStringLiteral("attendance"), QString(), QStringLiteral("clockIn"),
                 QStringLiteral("{\"staffId\":\"ST-9\",\"dateLabel\":\"Mar 4\",\"checkIn\":\"08:00\"}"));
        // An empty staff identifier marks the clock-in as unassigned. It is also planted as
        // failed, to show what assigning does to its state.
        insertOp(db, QStringLiteral("OP-A2"), QStringLiteral("attendance"), QString(), QStringLiteral("clockIn"),
                 QStringLiteral("{\"staffId\":\"\",\"dateLabel\":\"Mar 3\",\"checkIn\":\"08:00\"}"),
                 QStringLiteral("failed"));
    }
    // The members were inserted behind the facade's back, so the staff list has to be read again
    // before it knows ST-1.
    runTask(AppData::staff().reload());

    EXPECT_EQ(runTask(AppData::assignUnidentifiedAttendance(QStringLiteral("ST-1"))), 1);
    RawDb db = raw();
    // The entry that named nobody now names ST-1 and has gone from failed back to pending, so it
    // is due to be sent again. The one for ST-9 is unchanged.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT op_id || '|' || state || '|' || json_extract(payload_json, '$.staffId') "
                                     "FROM op_log ORDER BY sequence")),
              (QStringList{QStringLiteral("OP-A1|pending|ST-9"), QStringLiteral("OP-A2|pending|ST-1")}));
    // Day and check-in time tie a row to its clock-in, so a-1 alone gets the member. a-2 matches
    // the entry of ST-9, and a-3 matches no entry at all.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT uuid || '|' || ifnull(staff_uuid, '-') FROM attendance_logs ORDER BY uuid")),
              (QStringList{QStringLiteral("a-1|s-1"), QStringLiteral("a-2|-"), QStringLiteral("a-3|-")}));

    // ST-2 exists but is marked deleted, ST-404 was never stored. Both must be refused with the
    // same message.
    for (const QString &id : {QStringLiteral("ST-2"), QStringLiteral("ST-404")}) {
        SCOPED_TRACE(id.toStdString());
        try {
            runTask(AppData::assignUnidentifiedAttendance(id));
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Staff member not found"));
        }
    }
}

TEST_F(AppDataTest, AdoptOrderCustomerRekeysTheCustomerAndTheOrdersShowIt) {
    runTask(AppData::init());
    AppData::recordNewOrder(order(QStringLiteral("TR-ADOPT001"), customer(QStringLiteral("CUS-LOCAL001"))));
    AppData::recordNewOrder(order(QStringLiteral("TR-OTHER001"), customer(QStringLiteral("CUS-OTHER001"))));
    runTask(AppData::flush());
    // The order has one log entry, its creation. That identifier is read from the table because
    // recording the order does not hand it out.
    const QString opId =
        raw().one(QStringLiteral("SELECT op_id FROM op_log WHERE domain = 'orders' AND public_id = 'TR-ADOPT001'"));
    QCoreApplication::processEvents();
    std::vector<DataChange> told;
    const auto link = QObject::connect(AppData::notifier(), &AppDataNotifier::changed,
                                       [&](const DataChange &c) { told.push_back(c); });
    runTask(AppData::adoptOrderCustomer(QStringLiteral("CUS-LOCAL001"), customer(QStringLiteral("42")), opId, HeardAt::now()));
    QCoreApplication::processEvents();
    QObject::disconnect(link);
    // The order screens hear of the customer's orders alone; the customer's screens of
    // its move to the new identifier.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told.front().ordersReloaded);
    ASSERT_EQ(told.front().orders.size(), 1);
    EXPECT_EQ(told.front().orders.front().id, QStringLiteral("TR-ADOPT001"));
    // The entry carries the order as it is after the change, already showing the customer under
    // the new identifier.
    EXPECT_EQ(told.front().orders.front().order->customer->id, QStringLiteral("42"));
    EXPECT_EQ(told.front().customersRenamed.value(QStringLiteral("CUS-LOCAL001")), QStringLiteral("42"));
    // Named by both identifiers, not as a change of every customer.
    EXPECT_FALSE(told.front().customers.all);
    EXPECT_EQ(told.front().customers.keys, (QList<QString>{QStringLiteral("CUS-LOCAL001"), QStringLiteral("42")}));
    EXPECT_TRUE(AppData::customers().byId(QStringLiteral("42")));
    EXPECT_FALSE(AppData::customers().byId(QStringLiteral("CUS-LOCAL001")));
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-ADOPT001"))->customer->id, QStringLiteral("42"));

    // Without reading the lists again, the customers and the orders of the customer show
    // what a reload reads (new entries stand first in memory, last in the table).
    auto shown = [] {
        QStringList out;
        for (const Order &o : appdata::orders())
            if (o.customer->id == QLatin1String("42")) out << QString::fromStdString(o.toJson().dump());
        for (const Customer &c : AppData::customers().customers()) out << QString::fromStdString(c.toJson().dump());
        out.sort();
        return out.join(QLatin1Char('\n')).toStdString();
    };
    const std::string before = shown();
    runTask(AppData::orders().reload());
    runTask(AppData::customers().reload(false));
    EXPECT_EQ(shown(), before);

    // A later order of the re-keyed customer shares its one row.
    AppData::orders().addFirst(order(QStringLiteral("TR-LATER001"), customer(QStringLiteral("42"))));
    runTask(AppData::flush());
    // Counts the distinct customer rows the two orders point to. A second row for 42, made by the
    // later order, would give 2.
    EXPECT_EQ(raw().one(QStringLiteral("SELECT COUNT(DISTINCT customer_uuid) FROM orders WHERE public_id IN "
                                       "('TR-ADOPT001', 'TR-LATER001')")),
              QStringLiteral("1"));
    EXPECT_EQ(raw().one(QStringLiteral("SELECT COUNT(*) FROM customers WHERE public_id = '42'")), QStringLiteral("1"));
}

// The orders a re-keying shows it in are found without a walk over the list: orders that
// came to the customer since the last re-keying (new, or edited to name it) show it, one
// that left it or was deleted does not, and exactly the orders that show it are told of.
TEST_F(AppDataTest, AdoptOrderCustomerFindsTheOrdersThatShowTheCustomerNow) {
    runTask(AppData::init());
    AppData::recordNewOrder(order(QStringLiteral("TR-X"), customer(QStringLiteral("CUS-A"))));
    AppData::recordNewOrder(order(QStringLiteral("TR-Y"), customer(QStringLiteral("CUS-B"))));
    AppData::recordNewOrder(order(QStringLiteral("TR-W"), customer(QStringLiteral("CUS-A"))));
    runTask(AppData::flush());
    // Re-keys a customer and returns the orders named in the notices. Earlier notices are drained
    // first so they do not count, and the link is cut before the local list goes out of scope. The
    // operation identifier matches nothing in the log.
    auto adopt = [](const QString &from, const QString &to) {
        QCoreApplication::processEvents();
        QStringList toldOrders;
        const auto link = QObject::connect(AppData::notifier(), &AppDataNotifier::changed, [&](const DataChange &c) {
            for (const auto &changed : c.orders) toldOrders << changed.id;
        });
        runTask(AppData::adoptOrderCustomer(from, customer(to), QStringLiteral("op-none"), HeardAt::now()));
        QCoreApplication::processEvents();
        QObject::disconnect(link);
        return toldOrders;
    };
    EXPECT_EQ(adopt(QStringLiteral("CUS-B"), QStringLiteral("B1")), QStringList{QStringLiteral("TR-Y")});

    // TR-Y now belongs to B1, so this edit takes it from a customer that was re-keyed before to
    // one that was not. An index of orders by customer that missed edits would still find it under
    // B1.
    Order moved = *AppData::orders().byId(QStringLiteral("TR-Y"));
    moved.customer = customer(QStringLiteral("CUS-A"));
    AppData::orders().update(moved);
    Order left = *AppData::orders().byId(QStringLiteral("TR-W"));
    left.customer = customer(QStringLiteral("CUS-C"));
    AppData::orders().update(left);
    AppData::orders().addFirst(order(QStringLiteral("TR-Z"), customer(QStringLiteral("CUS-A"))));
    AppData::orders().deleteOrder(QStringLiteral("TR-X"));
    runTask(AppData::flush());

    // Of the four orders, TR-X is deleted and TR-W has moved to CUS-C. That leaves the new TR-Z
    // and the edited TR-Y, told in list order.
    EXPECT_EQ(adopt(QStringLiteral("CUS-A"), QStringLiteral("A1")), (QStringList{QStringLiteral("TR-Z"), QStringLiteral("TR-Y")}));
    // B1 lost its one order to the edit above, so re-keying it touches no order and tells of none.
    EXPECT_EQ(adopt(QStringLiteral("B1"), QStringLiteral("B2")), QStringList{});
    QStringList shown;
    for (const Order &o : appdata::orders()) shown << o.id + QLatin1Char('=') + o.customer->id;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TR-Z=A1"), QStringLiteral("TR-W=CUS-C"), QStringLiteral("TR-Y=A1")}));

    // After a reload, the orders read show their customer as well.
    runTask(AppData::orders().reload());
    // The reload replaced the list, so the orders have to be found by customer again from what was
    // read. The result is sorted because the check is about which orders are told, not in what
    // order.
    QStringList afterReload = adopt(QStringLiteral("A1"), QStringLiteral("A2"));
    afterReload.sort();
    EXPECT_EQ(afterReload, (QStringList{QStringLiteral("TR-Y"), QStringLiteral("TR-Z")}));
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-W"))->customer->id, QStringLiteral("CUS-C"));
}

// --- Start-up chores -----------------------------------------------------------------

QCoro::Task<bool> failingImport(AppDatabase &, LocalStore &) {
    throw FormatError(QStringLiteral("legacy orders do not parse"));
    // Cannot be reached, but a function is a coroutine only if its body holds such a keyword. With
    // it the exception is kept in the task and comes out where the task is awaited, not at the
    // call.
    co_return true;
}
QCoro::Task<void> failingCleanup(AppDatabase &) {
    // Throws a plain standard exception where the import above throws a FormatError, so start-up
    // has to tolerate more than one kind.
    throw std::runtime_error("demo rows are locked");
    co_return;
}

TEST_F(AppDataTest, AFailedImportOrCleanUpIsLoggedAndStartUpGoesOn) {
    {
        // A database with an order from an earlier run.
        runTask(AppData::init());
        AppData::recordNewOrder(order(QStringLiteral("TR-EARLY001"), Customer::guest()));
        runTask(AppData::flush());
        runTask(AppData::db().close());
        AppData::resetForTesting();
        RawDb db(AppDatabase::filePathFor(QStringLiteral("pelmo")));
        // Both chores leave a mark once done, and the first start above has set them. With the
        // marks removed, the next start runs the chores again, this time the failing ones.
        db.exec(QStringLiteral("DELETE FROM sync_state WHERE key IN ('prefs_migrated_v1', 'demo_cleanup_v1')"));
    }
    // Has to come before init, which is what runs the chores.
    AppData::setStartupChores(failingImport, failingCleanup);
    EXPECT_NO_THROW(runTask(AppData::init()));
    EXPECT_TRUE(AppData::initialised());
    EXPECT_EQ(orderIds(), QStringList{QStringLiteral("TR-EARLY001")});
    EXPECT_NO_THROW(runTask(AppData::flush()));
    RawDb db = raw();
    // A chore that failed leaves no mark, so a later start finds it still to be done.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT key FROM sync_state WHERE key IN ('prefs_migrated_v1', 'demo_cleanup_v1')")),
              QStringList{});
}

TEST_F(AppDataTest, InitRunsOnceAndReadsTheSessionFacts) {
    {
        // Plants the session facts directly in the default database before the facade has opened
        // it, and closes it again so that init is the one to read them.
        AppDatabase db(QStringLiteral("pelmo"));
        runTask(db.setStateValue(state_keys::kShopCacheOwner, QStringLiteral("T-1")));
        runTask(db.setStateValue(state_keys::kStaffRole, QStringLiteral("manager")));
        runTask(db.close());
    }
    runTask(AppData::init());
    AppDatabase *first = &AppData::db();
    runTask(AppData::init());
    // The same address shows that the second call kept the open database and did not replace it.
    EXPECT_EQ(&AppData::db(), first);
    EXPECT_EQ(AppData::cacheOwner(), QStringLiteral("T-1"));
    EXPECT_EQ(AppData::staffRoleName(), QStringLiteral("manager"));
    EXPECT_FALSE(AppData::cacheUser());
    // The owner is told by the absence of a bound user and not by the role: "manager" is stored
    // here, and the session still counts as the owner's.
    EXPECT_TRUE(AppData::isOwner());
}

// --- Accounts ----------------------------------------------------------------------------

TEST_F(AppDataTest, AccountDatabaseNames) {
    const QRegularExpression form(QStringLiteral("^pelmo_shop_[0-9a-f]{64}$"));
    const QString shop = AppData::databaseNameFor(QStringLiteral("T"), std::nullopt);
    const QString admin = AppData::databaseNameFor(QStringLiteral("T"), QStringLiteral("U"));
    EXPECT_TRUE(form.match(shop).hasMatch()) << shop.toStdString();
    EXPECT_TRUE(form.match(admin).hasMatch()) << admin.toStdString();
    EXPECT_NE(shop, admin);
    // A user is joined to the shop as "T:user:U" before hashing, so shop and user together name
    // one file. The 64 hex digits are the SHA-256 of that text.
    EXPECT_EQ(admin, AppData::databaseNameFor(QStringLiteral("T:user:U"), std::nullopt));
    // SHA-256 of "abc".
    EXPECT_EQ(AppData::databaseNameFor(QStringLiteral("abc"), std::nullopt),
              QStringLiteral("pelmo_shop_ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST_F(AppDataTest, BindingSwitchesToTheAccountsOwnFile) {
    runTask(AppData::init());
    // Left unflushed on purpose, so that the switch below has a queued write to deal with.
    AppData::recordNewOrder(order(QStringLiteral("TR-PELMO001"), Customer::guest()));
    // Work started before a switch can keep such a value and ask later whether the data is still
    // the same. The switch must make it out of date.
    const AppData::Generation before = AppData::generation();
    QSignalSpy revisions(AppData::notifier(), &AppDataNotifier::revisionChanged);

    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), std::nullopt));
    EXPECT_EQ(AppData::databaseName(), AppData::databaseNameFor(QStringLiteral("T"), std::nullopt));
    EXPECT_EQ(AppData::db().filePath(), AppDatabase::filePathFor(AppData::databaseName()));
    EXPECT_EQ(AppData::cacheOwner(), QStringLiteral("T"));
    EXPECT_FALSE(AppData::cacheUser());
    // The order of the default database must not show in the account that was just bound.
    EXPECT_TRUE(appdata::orders().isEmpty());
    EXPECT_FALSE(AppData::isCurrent(before));
    EXPECT_GT(revisions.count(), 0);
    {
        // The default database got its queued order before it was closed.
        RawDb pelmo(AppDatabase::filePathFor(QStringLiteral("pelmo")));
        EXPECT_EQ(storedOrderIds(pelmo), QStringList{QStringLiteral("TR-PELMO001")});
        RawDb bound = raw();
        EXPECT_EQ(bound.one(QStringLiteral("SELECT value FROM sync_state WHERE key = 'shop_cache_owner_v1'")),
                  QStringLiteral("T"));
        EXPECT_EQ(bound.one(QStringLiteral("SELECT value FROM sync_state WHERE key = 'prefs_migrated_v1'")),
                  QStringLiteral("1"));
    }

    // The same account again: nothing happens, not even a flush.
    const AppData::Generation bound = AppData::generation();
    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), std::nullopt));
    // The generation taken before the repeated binding still holds and the revision has not moved,
    // so screens have no reason to refresh.
    EXPECT_TRUE(AppData::isCurrent(bound));
    EXPECT_EQ(AppData::revision(), bound.revision);

    // The same shop with an "ADMIN" user is another file.
    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), QStringLiteral("U")));
    EXPECT_EQ(AppData::databaseName(), AppData::databaseNameFor(QStringLiteral("T"), QStringLiteral("U")));
    EXPECT_EQ(AppData::cacheUser(), QStringLiteral("U"));
    // Binding a user is enough to end the owner's rights, although the shop identifier is the
    // same.
    EXPECT_FALSE(AppData::isOwner());
    EXPECT_EQ(raw().one(QStringLiteral("SELECT value FROM sync_state WHERE key = 'staff_cache_user_v1'")),
              QStringLiteral("U"));
}

TEST_F(AppDataTest, TheFirstSignInTakesOverTheProfileWithItsPhone) {
    struct Case {
        const char *name;
        QString profilePhone;
        QString loginPhone;
        bool accountHasProfile;
        bool carried;
    };
    const std::vector<Case> cases{
        {"same phone after trimming", QStringLiteral(" 0244000001 "), QStringLiteral("0244000001  "), false, true},
        {"other phone", QStringLiteral("0244000001"), QStringLiteral("0244000002"), false, false},
        {"account has its own", QStringLiteral("0244000001"), QStringLiteral("0244000001"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QString account = AppData::databaseNameFor(QStringLiteral("T"), std::nullopt);
        if (c.accountHasProfile) {
            AppDatabase db(account);
            // The count itself is not used. Running a query makes sure the file exists with its
            // tables, which the raw insert below needs.
            runTask(db.opCount());
            runTask(db.close());
            RawDb(AppDatabase::filePathFor(account))
                .exec(QStringLiteral("INSERT INTO shop_profile_table (id, shop_name) VALUES (1, 'Own Shop')"));
        }
        runTask(AppData::init());
        ShopProfile profile;
        profile.shopName = QStringLiteral("Counter Shop");
        profile.phone = c.profilePhone;
        // Saved without queuing an operation. The default database now holds a profile that may or
        // may not be carried over by the sign-in.
        AppData::shop().save(profile, false);
        runTask(AppData::bindAccount(QStringLiteral("T"), c.loginPhone, std::nullopt));
        const auto shop = appdata::currentShop();
        // Three outcomes: the counter's profile when the phones agree after trimming, the
        // account's own when it already has one, and none when the phones differ. An existing
        // profile wins even if the phone matches.
        const QString expected = c.carried ? QStringLiteral("Counter Shop")
                                 : c.accountHasProfile ? QStringLiteral("Own Shop")
                                                       : QString();
        EXPECT_EQ(shop ? shop->shopName : QString(), expected);
        // Carrying the profile over must not queue it for the server.
        EXPECT_EQ(raw().one(QStringLiteral("SELECT count(*) FROM op_log")), QStringLiteral("0"));
    }
}

TEST_F(AppDataTest, AFailedOpenRestoresThePreviousDatabase) {
    runTask(AppData::init());
    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), QStringLiteral("U")));
    // Still queued when the failing switch begins, so it must survive both the closing of this
    // database and its reopening.
    AppData::recordNewOrder(order(QStringLiteral("TR-BOUND001"), Customer::guest()));
    const QString previous = AppData::databaseName();
    const QString refused = AppData::databaseNameFor(QStringLiteral("OTHER"), std::nullopt);
    // Refuses one database name and opens the others normally, so the way back to the previous
    // database still works.
    AppData::setOpenDatabase([refused](const QString &name) {
        if (name == refused) throw FileSystemError(QStringLiteral("The disk is full."), name);
        return std::make_unique<AppDatabase>(name);
    });
    const int revision = AppData::revision();
    try {
        runTask(AppData::bindAccount(QStringLiteral("OTHER"), QStringLiteral("0244"), std::nullopt));
        ADD_FAILURE() << "no error";
    } catch (const FileSystemError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The disk is full."));
    }
    // After the failure the name, the lists, the shop and the user must all be the previous ones.
    // A mix of the two accounts would send one shop's records under another.
    EXPECT_EQ(AppData::databaseName(), previous);
    EXPECT_FALSE(AppData::db().isClosed());
    EXPECT_EQ(orderIds(), QStringList{QStringLiteral("TR-BOUND001")});
    EXPECT_EQ(AppData::cacheOwner(), QStringLiteral("T"));
    EXPECT_EQ(AppData::cacheUser(), QStringLiteral("U"));
    EXPECT_TRUE(AppData::initialised());
    EXPECT_EQ(AppData::revision() > revision, true); // the reload of the previous database shows
    AppData::setOpenDatabase({});
    // And the facade still works on it.
    AppData::recordNewOrder(order(QStringLiteral("TR-AFTER001"), Customer::guest()));
    EXPECT_NO_THROW(runTask(AppData::flush()));
}

// The window closes while a sign-in switches accounts: the switch ends first, and nothing
// opens after the shutdown (the old way reopened the previous database when the new one
// failed, and left it to exit handlers).
TEST_F(AppDataTest, AShutdownDuringAnAccountSwitchLeavesNoDatabaseOpen) {
    for (const bool newOpens : {true, false}) {
        SCOPED_TRACE(newOpens ? "the new database opens" : "the new database is refused");
        runTask(AppData::init());
        runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), std::nullopt));
        const QString previous = AppData::db().filePath();
        // Queued and not flushed, so the switch or the shutdown has to store it. The check on the
        // previous file below looks for it.
        AppData::customers().add(customer(QStringLiteral("CUS-QUIT0001")));
        const QString refused = AppData::databaseNameFor(QStringLiteral("OTHER"), std::nullopt);
        AppData::setOpenDatabase([refused, newOpens](const QString &name) {
            if (!newOpens && name == refused) throw FileSystemError(QStringLiteral("The disk is full."), name);
            return std::make_unique<AppDatabase>(name);
        });
        // QCoro tasks start running when called, so the switch is already under way, up to its
        // first wait, when the shutdown begins. Keeping the task lets it be awaited afterwards.
        auto switching = AppData::bindAccount(QStringLiteral("OTHER"), QStringLiteral("0244"), std::nullopt);
        runTask(AppData::shutdown());
        try {
            runTask(std::move(switching));
        } catch (const AppError &) {
            // Refused or cut off by the quit; either way nothing is open.
        }
        EXPECT_FALSE(AppData::hasDatabase());
        EXPECT_FALSE(AppData::initialised());
        EXPECT_THROW(runTask(AppData::init()), StateError) << "nothing opens once the shutdown began";
        EXPECT_EQ(RawDb(previous).one(QStringLiteral("SELECT count(*) FROM customers WHERE public_id = 'CUS-QUIT0001'")),
                  QStringLiteral("1"));
        AppData::setOpenDatabase({});
        // After a shutdown init refuses to run, so the second round needs the facade, the folders
        // and the local store set up afresh.
        closeFacade();
        resetFolders();
        runTask(LocalStore::init());
    }
}

TEST_F(AppDataTest, StaffSessionFactsOfTheBoundUser) {
    runTask(AppData::init());
    const Json other = Json::parse(R"({"id":"SOMEONE","branchId":"BR-9","role":"sales"})");
    // Nobody bound: ignored.
    runTask(AppData::setStaffSession(other));
    EXPECT_FALSE(AppData::staffRoleName());

    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), QStringLiteral("U")));
    runTask(AppData::setStaffSession(Json::parse(R"({"id":"U","branchId":"BR-1","role":"manager","staffId":"ST-1"})")));
    runTask(AppData::setStaffSession(other)); // another user's: ignored
    const int revision = AppData::revision();
    // The two sessions of other users were ignored, so this is the one change since the revision
    // was read. It has no staffId, and the earlier ST-1 stays while branch and role are replaced.
    runTask(AppData::setStaffSession(Json::parse(R"({"id":"U","branchId":"BR-2","role":"sales"})")));
    EXPECT_EQ(AppData::revision(), revision + 1);
    EXPECT_EQ(AppData::staffMemberId(), QStringLiteral("ST-1"));
    EXPECT_EQ(AppData::staffBranchId(), QStringLiteral("BR-2"));
    EXPECT_EQ(AppData::staffRoleName(), QStringLiteral("sales"));
    // A role that is not text and a missing branch are both type errors, whereas a missing staffId
    // was accepted above.
    EXPECT_THROW(runTask(AppData::setStaffSession(Json::parse(R"({"id":"U","branchId":"BR-2","role":3})"))),
                 TypeError);
    EXPECT_THROW(runTask(AppData::setStaffSession(Json::parse(R"({"id":"U","role":"sales"})"))), TypeError);

    // Stored with the account: a restart reads them back.
    runTask(AppData::db().close());
    // Drops the facts held in memory. The database is closed first, so binding the account again
    // has to read them from the file.
    AppData::resetForTesting();
    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), QStringLiteral("U")));
    EXPECT_EQ(AppData::staffMemberId(), QStringLiteral("ST-1"));
    EXPECT_EQ(AppData::staffBranchId(), QStringLiteral("BR-2"));
    EXPECT_EQ(AppData::staffRoleName(), QStringLiteral("sales"));
}

TEST_F(AppDataTest, ResetAllEmptiesTheAccountButKeepsItBound) {
    runTask(AppData::init());
    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), std::nullopt));
    // This setting lives in the local store and not in the account's database; the reset has to
    // clear both.
    runTask(LocalStore::instance().setText(QStringLiteral("receipt_paper"), QStringLiteral("58mm")));
    AppData::recordNewOrder(order(QStringLiteral("TR-RESET01"), customer(QStringLiteral("CUS-RESET01"))));
    ShopProfile profile;
    profile.shopName = QStringLiteral("Shop");
    AppData::shop().save(profile);
    runTask(AppData::flush());
    // Two more keys in the state table, planted so that the check at the end proves they are
    // removed and not merely absent.
    raw().exec(QStringLiteral("INSERT INTO sync_state (key, value) VALUES ('shop_appearance_v1', '{}'), "
                              "('attendance_settings_v1', '{}')"));

    runTask(AppData::resetAll());
    EXPECT_TRUE(appdata::orders().isEmpty());
    EXPECT_TRUE(appdata::customers().isEmpty());
    EXPECT_FALSE(appdata::currentShop());
    EXPECT_EQ(runTask(AppData::db().opCount()), 0);
    // The account stays bound: the same shop can go on working in the emptied database without
    // signing in again.
    EXPECT_EQ(AppData::cacheOwner(), QStringLiteral("T"));
    EXPECT_FALSE(LocalStore::instance().getText(QStringLiteral("receipt_paper")));
    // The run's mark stays: the former identifiers it let go are gone with the rest.
    EXPECT_EQ(raw().rows(QStringLiteral("SELECT key || '=' || value FROM sync_state WHERE key <> 'customer_rekeyed_run_v1' "
                                        "ORDER BY key")),
              (QStringList{QStringLiteral("prefs_migrated_v1=1"), QStringLiteral("shop_cache_owner_v1=T")}));
}

// The reset wipes the re-keyed customer with its former identifier: a customer given that
// identifier afterwards is listed under it, not under the wiped one's.
TEST_F(AppDataTest, ResetAllForgetsFormerCustomerIdentifiers) {
    runTask(AppData::init());
    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), std::nullopt));
    const QString local = QStringLiteral("CUS-RESET01");
    AppData::recordNewOrder(order(QStringLiteral("TR-RESET01"), customer(local)));
    runTask(AppData::flush());
    // Leaves a former identifier behind: CUS-RESET01 now leads to 42. The assertion after it makes
    // sure there is something for the reset to forget.
    runTask(AppData::adoptOrderCustomer(local, customer(QStringLiteral("42")), QStringLiteral("op-none"), HeardAt::now()));
    ASSERT_EQ(AppData::customers().currentId(local).toStdString(), "42");

    runTask(AppData::resetAll());
    // An identifier with no renaming on record comes back unchanged, which is how the forgotten
    // link shows.
    EXPECT_EQ(AppData::customers().currentId(local).toStdString(), local.toStdString());
    EXPECT_FALSE(AppData::customers().renamedCustomer(local));
    AppData::customers().add(customer(local));
    runTask(AppData::flush());
    EXPECT_TRUE(AppData::customers().byId(local));
    EXPECT_FALSE(AppData::customers().byId(QStringLiteral("42")));
    // One row under the local identifier. Had the link survived, the new customer would have been
    // filed under 42, a record that was wiped.
    EXPECT_EQ(raw().rows(QStringLiteral("SELECT public_id FROM customers")), QStringList{local});
}

// A former identifier that nothing names any more stays through a restart of the data
// within the run, where a form opened before may still name it, and leaves at the first
// start of the next run.
TEST_F(AppDataTest, AFormerCustomerIdentifierLeavesAtTheStartOfTheNextRun) {
    runTask(AppData::init());
    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), std::nullopt));
    const QString local = QStringLiteral("CUS-RUN01");
    AppData::recordNewOrder(order(QStringLiteral("TR-RUN01"), customer(local)));
    runTask(AppData::flush());
    runTask(AppData::adoptOrderCustomer(local, customer(QStringLiteral("42")), QStringLiteral("op-none"), HeardAt::now()));
    ASSERT_EQ(AppData::customers().currentId(local).toStdString(), "42");
    // A restart within the run and one into a new run differ by a single call, made before init
    // because init is where old identifiers are let go. restartForTesting has to follow the
    // shutdown, as init would otherwise refuse to run.
    auto restart = [](bool newRun) {
        runTask(AppData::shutdown());
        AppData::restartForTesting();
        if (newRun) AppData::startNewRunForTesting();
        runTask(AppData::init());
    };
    restart(false);
    EXPECT_EQ(AppData::customers().currentId(local).toStdString(), "42") << "let go within the run";
    restart(true);
    EXPECT_EQ(AppData::customers().currentId(local).toStdString(), local.toStdString()) << "kept into the next run";
    // The former identifier is what goes. The customer itself stays, under its current one.
    EXPECT_TRUE(AppData::customers().byId(QStringLiteral("42")));
}

TEST_F(AppDataTest, ShutdownStoresEveryQueuedWriteThenClosesAndLetsGo) {
    runTask(AppData::init());
    runTask(AppData::bindAccount(QStringLiteral("T"), QStringLiteral("0244"), std::nullopt));
    // Taken now because the facade has no database to ask once the shutdown is through.
    const QString file = AppData::db().filePath();
    // The number is padded to five digits, giving CUS-END00000 to CUS-END00049. Each add also
    // queues an operation for the server, which the count of the log below relies on.
    for (int i = 0; i < 50; ++i) AppData::customers().add(customer(QStringLiteral("CUS-END%1").arg(i, 5, 10, QLatin1Char('0'))));
    // Not awaited by anyone: the shutdown alone must see them stored.
    runTask(AppData::shutdown());
    EXPECT_FALSE(AppData::hasDatabase());
    EXPECT_FALSE(AppData::initialised());
    // Access after the shutdown throws a StateError and does not open the database again.
    EXPECT_THROW(AppData::customers(), StateError);
    RawDb stored(file);
    EXPECT_EQ(stored.one(QStringLiteral("SELECT count(*) FROM customers WHERE public_id LIKE 'CUS-END%'")),
              QStringLiteral("50"));
    // Rows and log entries must agree in number: a customer stored without its entry would never
    // be sent.
    EXPECT_EQ(stored.one(QStringLiteral("SELECT count(*) FROM op_log WHERE domain = 'customers'")), QStringLiteral("50"));
    EXPECT_EQ(stored.one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // A second shutdown has nothing left to do.
    runTask(AppData::shutdown());
}

} // namespace
