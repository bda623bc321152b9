/*
 * Checks the read side of the database layer against a database opened for the test: single-value
 * state, the operation log, the lists that hide deleted rows, bulk reads and the watched operation
 * count. Rows mostly go in as raw SQL through the fixture's sql(), in a transaction, and come back
 * through the query methods of db_, so a fault in the reading is not hidden by one in the typed
 * writes. Database calls return tasks, and runTask gives their result or rethrows their error. One
 * test needs no database and checks only how state keys are built.
 */
#include "db_test_support.h"

#include "core/db/db_errors.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/state_keys.h"
#include "core/errors.h"

#include <QObject>

#include <vector>

using namespace corvela;
using namespace corvela::test;

namespace {

class QueriesTest : public DbTest {
protected:
    // The base SetUp has to run before open(), and the tests use db_ only after both.
    void SetUp() override {
        DbTest::SetUp();
        open();
    }
    // Takes several statements separated by semicolons and runs them in one transaction. The
    // lambda holds its own copy of the text, so it does not depend on the caller's string.
    void sql(const QString &text) {
        auto run = [text](DbConnection &c) { c.execScript(text); };
        runTask(db_->transaction(run));
    }
};

TEST_F(QueriesTest, StateTableKeepsOneValuePerKey) {
    // A key that was never written reads as nullopt, which differs from an empty string.
    EXPECT_EQ(runTask(db_->stateValue(QStringLiteral("prefs_migrated_v1"))), std::nullopt);
    runTask(db_->setStateValue(QStringLiteral("prefs_migrated_v1"), QStringLiteral("0")));
    runTask(db_->setStateValue(QStringLiteral("prefs_migrated_v1"), QStringLiteral("1")));
    EXPECT_EQ(runTask(db_->stateValue(QStringLiteral("prefs_migrated_v1"))), QStringLiteral("1"));
    // Reading "1" back could also mean that the newer of two rows was picked, so the rows are
    // counted: two writes of one key must leave one row. It also means the table held nothing else
    // before.
    auto count = [](DbConnection &c) { return std::get<qint64>(*c.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_state"))); };
    EXPECT_EQ(runTask(db_->read(count)), 1);
}

TEST(StateKeys, PerUserAndPerMonthKeys) {
    EXPECT_EQ(state_keys::notificationInbox(QStringLiteral("42")), QStringLiteral("notification_inbox_v2:42"));
    const QDate march(2025, 3, 9);
    // The month is written without a leading zero and the day is dropped, so 9 March 2025 gives
    // 2025_3 and every day of that month shares one key. The allTime key leaves the date out.
    EXPECT_EQ(state_keys::analyticsCache(QStringLiteral("thisMonth"), march), QStringLiteral("analytics_v1_thisMonth_2025_3"));
    EXPECT_EQ(state_keys::analyticsCache(QStringLiteral("allTime"), march), QStringLiteral("analytics_v1_allTime"));
}

TEST_F(QueriesTest, OperationLogQueries) {
    // OP-B has failed, yet pendingOps must return it along with the two pending rows, so three
    // come back.
    sql(QStringLiteral("INSERT INTO op_log (op_id, domain, verb, state) VALUES ('OP-A', 'orders', 'create', 'pending'),"
                       "('OP-B', 'orders', 'update', 'failed'), ('OP-C', 'staff', 'delete', 'pending')"));
    const auto ops = runTask(db_->pendingOps());
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].opId, QStringLiteral("OP-A"));
    EXPECT_EQ(ops[1].state, QStringLiteral("failed"));
    EXPECT_LT(ops[1].sequence, ops[2].sequence);
    EXPECT_EQ(runTask(db_->opCount()), 3);
    // The result is the number of rows deleted: an unknown id gives 0 and no error.
    EXPECT_EQ(runTask(db_->deleteOp(QStringLiteral("OP-UNKNOWN"))), 0);
    EXPECT_EQ(runTask(db_->deleteOp(QStringLiteral("OP-B"))), 1);
    EXPECT_EQ(runTask(db_->opCount()), 2);
}

TEST_F(QueriesTest, ListsLeaveDeletedRowsOutWhileLookupsFindThem) {
    // Each table gets a live row and a deleted one. Two rows test the edges: i5 is live but
    // belongs to the deleted order o2, and a3 is a live log without a staff member.
    sql(QStringLiteral(
        "INSERT INTO orders (uuid, public_id, deleted) VALUES ('o1', 'TR-1', 0), ('o2', 'TR-2', 1), ('o3', NULL, 0);"
        "INSERT INTO order_items (uuid, order_uuid, name, deleted) VALUES ('i1', 'o1', 'b', 0), ('i2', 'o3', 'x', 0),"
        "('i3', 'o1', 'a', 0), ('i4', 'o1', 'gone', 1), ('i5', 'o2', 'c', 0);"
        "INSERT INTO customers (uuid, public_id, deleted) VALUES ('c1', 'CUS-1', 0), ('c2', 'CUS-2', 1);"
        "INSERT INTO branches (uuid, public_id, deleted) VALUES ('b1', 'BR-1', 0), ('b2', 'BR-2', 1);"
        "INSERT INTO staff_members (uuid, public_id, deleted) VALUES ('s1', 'ST-1', 0), ('s2', 'ST-2', 1);"
        "INSERT INTO attendance_logs (uuid, staff_uuid, deleted) VALUES ('a1', 's1', 0), ('a2', 's1', 1), ('a3', NULL, 0);"));

    // Sorts the uuids, so these checks say nothing about row order. It is generic because each
    // list has its own row type.
    auto uuids = [](const auto &rows) {
        QStringList out;
        for (const auto &r : rows) out << r.uuid;
        out.sort();
        return out;
    };
    EXPECT_EQ(uuids(runTask(db_->allOrders())), (QStringList{QStringLiteral("o1"), QStringLiteral("o3")}));
    // A lookup by public id finds o2 although it is deleted; only an id that is in no row gives
    // nullopt.
    EXPECT_EQ(runTask(db_->orderByPublicId(QStringLiteral("TR-2")))->uuid, QStringLiteral("o2"));
    EXPECT_EQ(runTask(db_->orderByPublicId(QStringLiteral("TR-9"))), std::nullopt);

    const auto items = runTask(db_->liveItemsByOrder());
    // The keys are o1, o2 and o3. Only the item's own deleted flag counts, so i5 keeps the deleted
    // order o2 in the result.
    EXPECT_EQ(items.size(), 3);
    ASSERT_TRUE(items.contains(QStringLiteral("o1")));
    QStringList o1;
    for (const auto &i : items.value(QStringLiteral("o1"))) o1 << i.name.value_or(QString());
    EXPECT_EQ(o1, (QStringList{QStringLiteral("b"), QStringLiteral("a")})); // insertion order, deleted left out
    EXPECT_EQ(uuids(runTask(db_->itemsForOrder(QStringLiteral("o1")))), (QStringList{QStringLiteral("i1"), QStringLiteral("i3")}));

    EXPECT_EQ(uuids(runTask(db_->allCustomers())), QStringList{QStringLiteral("c1")});
    // Unlike allCustomers, this map keeps the deleted c2, hence two keys.
    EXPECT_EQ(runTask(db_->customersByUuid()).keys().size(), 2);
    EXPECT_EQ(runTask(db_->customerByPublicId(QStringLiteral("CUS-2")))->deleted, true);
    EXPECT_EQ(uuids(runTask(db_->allBranches())), QStringList{QStringLiteral("b1")});
    EXPECT_EQ(uuids(runTask(db_->allStaff())), QStringList{QStringLiteral("s1")});
    // a3 is listed here with its null staff_uuid, but logsForStaff cannot match it to s1.
    EXPECT_EQ(uuids(runTask(db_->allAttendance())), (QStringList{QStringLiteral("a1"), QStringLiteral("a3")}));
    EXPECT_EQ(uuids(runTask(db_->logsForStaff(QStringLiteral("s1")))), QStringList{QStringLiteral("a1")});
}

// Lines added to an order later lie apart from its first ones; each order must still
// read back as all of its lines in rowid order, and only its own.
TEST_F(QueriesTest, ItemsOfEachOrderReadTogetherWhereverTheirRowsLie) {
    // With no rows at all the result is empty, not an error.
    EXPECT_EQ(runTask(db_->liveItemsByOrder()).size(), 0);
    // rowid order: a1 b1 a2 c1 b2 a3(deleted) a4 d1(deleted) b3
    sql(QStringLiteral("INSERT INTO orders (uuid) VALUES ('A'), ('B'), ('C'), ('D');"
                       "INSERT INTO order_items (uuid, order_uuid, deleted) VALUES ('a1', 'A', 0), ('b1', 'B', 0),"
                       "('a2', 'A', 0), ('c1', 'C', 0), ('b2', 'B', 0), ('a3', 'A', 1), ('a4', 'A', 0),"
                       "('d1', 'D', 1), ('b3', 'B', 0)"));
    const auto items = runTask(db_->liveItemsByOrder());
    // An order without live items, or one never seen, gives an empty range here. The check inside
    // is an EXPECT because ASSERT returns without a value, which a lambda returning a list does
    // not allow.
    auto uuidsOf = [&](const QString &order) {
        QStringList out;
        for (const auto &row : items.value(order)) {
            EXPECT_EQ(row.orderUuid, order);
            out << row.uuid;
        }
        return out;
    };
    const std::vector<std::pair<QString, QStringList>> expected{
        {QStringLiteral("A"), {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a4")}},
        {QStringLiteral("B"), {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}},
        {QStringLiteral("C"), {QStringLiteral("c1")}},
        {QStringLiteral("D"), {}},
        {QStringLiteral("unknown"), {}},
    };
    for (const auto &[order, uuids] : expected) EXPECT_EQ(uuidsOf(order), uuids) << order.toStdString();
    EXPECT_EQ(items.size(), 3);
    // D has only a deleted item, so it must have no key at all, not a key with an empty list.
    EXPECT_FALSE(items.contains(QStringLiteral("D")));
    // Nine items went in and a3 and d1 are deleted, which leaves seven rows shared by the three
    // orders.
    EXPECT_EQ(items.rows().size(), 7u);
}

// A large list is sized from a count taken while it is read, and later reads from the
// size of the last: every row must come back once, in storage order, either way, also
// when the table grew or shrank between reads.
TEST_F(QueriesTest, LargeListsReadEveryRowOnceWhateverTheirSizeWasBefore) {
    // Both ends are included: fill(5001, 12000) adds 7000 rows. QString::arg replaces the
    // lowest-numbered marker first, so the two calls use up %1 and %2 and leave the %06d of printf
    // alone; a third arg call would hit it.
    auto fill = [this](int from, int to) {
        sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                           "INSERT INTO orders (uuid, public_id) SELECT printf('o%06d', i), printf('TR-%06d', i) FROM n")
                .arg(from)
                .arg(to));
    };
    // Checks the position of each row as well as the count, so a row read twice or out of order
    // fails: index 0 must be o000001. A failed ASSERT leaves only this lambda, and the test goes
    // on with its next step.
    auto expectOrders = [this](int count) {
        const auto rows = runTask(db_->allOrders());
        ASSERT_EQ(rows.size(), size_t(count));
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(rows[size_t(i)].uuid, QStringLiteral("o%1").arg(i + 1, 6, 10, QLatin1Char('0')));
    };
    fill(1, 5000);
    expectOrders(5000);
    fill(5001, 12000);
    expectOrders(12000);
    // The padding with zeros makes text order equal number order, so o004001 to o012000 are marked
    // deleted and 4000 of the 12000 rows remain. The list is now much shorter than at the last
    // read.
    sql(QStringLiteral("UPDATE orders SET deleted = 1 WHERE uuid > 'o004000'"));
    expectOrders(4000);
    // A select that cannot be counted as a subquery (its closing semicolon) still reads whole.
    auto all = [](DbConnection &c) { return c.selectRows<OrderRow>(QStringLiteral("SELECT * FROM \"orders\";")).size(); };
    // This select has no filter on deleted, so the 8000 marked rows count again.
    EXPECT_EQ(runTask(db_->read(all)), 12000u);
}

TEST_F(QueriesTest, PublicIdentifiersAreUniqueButMayBeMissing) {
    // SQLite treats nulls in a unique index as distinct, so c1 and c2 may both lack a public id.
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id) VALUES ('c1', NULL), ('c2', NULL), ('c3', 'CUS-1')"));
    // The uuid is new, so the public id is the only value that can clash.
    auto clash = [](DbConnection &c) {
        CustomersCompanion row;
        row.uuid = QStringLiteral("c4");
        row.publicId = QStringLiteral("CUS-1");
        c.insert(CustomersTable(), row);
    };
    try {
        runTask(db_->transaction(clash));
        // Without this the test would pass when nothing is thrown.
        FAIL() << "a second CUS-1 was stored";
    } catch (const DatabaseError &e) {
        // This is the extended result code, 19 + 8 * 256 = 2067, so errors must carry that and not
        // the plain constraint code 19.
        EXPECT_EQ(e.code(), 2067); // SQLITE_CONSTRAINT_UNIQUE
    }
}

// Listens to the watched count and keeps what it heard.
struct CountListener {
    // Passed along with the callback, which holds a reference to the whole struct. The struct has
    // to stay where it is while counts may still arrive; a QObject member also makes it impossible
    // to copy.
    QObject context;
    std::vector<qint64> heard;
};

TEST_F(QueriesTest, WatchedOpCountFollowsCommittedChangesOnly) {
    sql(QStringLiteral("INSERT INTO op_log (op_id, domain, verb, state) VALUES ('OP-1', 'orders', 'create', 'failed')"));
    CountListener listener;
    db_->watchOpCount(&listener.context, [&listener](qint64 n) { listener.heard.push_back(n); });
    // The first count does not come from within watchOpCount itself, so the test has to wait for
    // it.
    ASSERT_TRUE(waitUntil([&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard, std::vector<qint64>{1}); // failed rows count too

    DbWriteQueue queue(*db_);
    // Returns a job that owns its id as a QString. It can be queued as it is or, as in rolledBack
    // below, called inside another job on the same connection.
    auto addOp = [](const char *id) {
        return [opId = QString::fromLatin1(id)](DbConnection &c) {
            OpLogCompanion op;
            op.opId = opId;
            op.domain = QStringLiteral("orders");
            op.verb = QStringLiteral("create");
            c.insert(OpLogTable(), op);
        };
    };
    runTask(queue.run(addOp("OP-2")));
    // Checked without waiting: the listener must have been told by the time the queued write's
    // task has finished.
    EXPECT_EQ(listener.heard.back(), 2);
    EXPECT_EQ(db_->watchedOpCount(), 2);

    // Writes to other tables, and a rolled-back op_log insert, say nothing.
    const size_t heardBefore = listener.heard.size();
    runTask(db_->setStateValue(QStringLiteral("k"), QStringLiteral("v")));
    auto rolledBack = [addOp](DbConnection &c) {
        // The insert has to run before the throw, so that there is a change to roll back.
        addOp("OP-3")(c);
        throw StateError(QStringLiteral("nope"));
    };
    EXPECT_THROW(runTask(queue.run(rolledBack)), StateError);
    // The queue also keeps the failure for flush, which throws it again after run has given it to
    // its own caller.
    EXPECT_THROW(runTask(queue.flush()), StateError);
    EXPECT_EQ(listener.heard.size(), heardBefore);

    // A delete outside a transaction, and one without a WHERE clause, are both seen.
    runTask(db_->deleteOp(QStringLiteral("OP-1")));
    EXPECT_EQ(listener.heard.back(), 1);
    // SQLite can empty a table without visiting its rows, and its update hook is then not called,
    // so this delete needs a check of its own.
    sql(QStringLiteral("DELETE FROM op_log"));
    EXPECT_EQ(listener.heard.back(), 0);

    // A listener that comes later hears the current count first.
    CountListener late;
    db_->watchOpCount(&late.context, [&late](qint64 n) { late.heard.push_back(n); });
    ASSERT_TRUE(waitUntil([&] { return !late.heard.empty(); }));
    // Exactly one value, the current count, and not the earlier ones that the first listener
    // heard.
    EXPECT_EQ(late.heard, std::vector<qint64>{0});
}

} // namespace
