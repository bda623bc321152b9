/*
 * Runs DbWriteQueue against a database opened for the test and checks what its callers rely on:
 * order, rollback, error reporting, durability and shared commits. A write is handed to the queue
 * as an action that later runs on the database worker, and its failure can surface twice: in the
 * task that run() returned and in the next flush(). Most tests therefore queue several writes
 * before awaiting them, then compare task outcomes with the rows left in the database. Gates and
 * spinning actions hold writes back so that the interleavings do not depend on timing.
 */
#include "db_test_support.h"

#include "core/db/db_errors.h"
#include "core/db/db_queries.h"
#include "core/db/db_repository.h"
#include "core/db/db_write_queue.h"
#include "core/errors.h"

#include <QCoro/QCoroTimer>
#include <sqlite3.h>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace corvela;
using namespace corvela::test;

namespace {

// Records the order in which actions ran on the worker.
struct RunLog {
    // Guards order while actions append to it from the worker. The tests read order without the
    // lock, which works because they do so after awaiting the writes that append.
    std::mutex mutex;
    std::vector<int> order;
    void add(int i) {
        std::lock_guard lock(mutex);
        order.push_back(i);
    }
};

// Builds an action that inserts an order and its operation row, then calls after. Since after runs
// last, a throw from it comes when both rows are already written, so their absence afterwards
// proves a rollback. The captures are by value because the action runs after this function has
// returned.
DbWriteQueue::Action writeOrder(const QString &publicId, std::function<void()> after = {}) {
    return [publicId, after](DbConnection &c) {
        OrdersCompanion order;
        // An order without a uuid is refused by the insert, so each one gets a fresh value.
        order.uuid = rowUuid();
        order.publicId = publicId;
        c.insert(OrdersTable(), order);
        logOp(c, QStringLiteral("orders"), Json{{"id", publicId.toStdString()}}, publicId,
                    QStringLiteral("create"));
        // An empty function, which is also what nullptr in the case tables becomes, means that the
        // write succeeds.
        if (after) after();
    };
}

// Outcome of a task that may fail, without stopping the test.
QString outcome(QCoro::Task<void> task) {
    // Turns an AppError into its message so that one comparison covers success and failure. An
    // exception of another type passes through and fails the test. The task is moved in, so its
    // outcome is taken once.
    try {
        runTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const AppError &e) {
        return e.message();
    }
}

class WriteQueueTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        open();
        // The queue works on *db_, so open() has to come first.
        queue_ = std::make_unique<DbWriteQueue>(*db_);
    }
    void TearDown() override {
        // The queue goes before the database it was built on; the base class may tear down the
        // database only after that.
        queue_.reset();
        DbTest::TearDown();
    }
    // Reads the database directly, not through the queue, so callers first await or flush the
    // writes they want to see. A null publicId shows up as an empty string.
    QStringList orderIds() {
        auto rows = runTask(db_->allOrders());
        QStringList ids;
        for (const auto &r : rows) ids << r.publicId.value_or(QString());
        return ids;
    }
    QStringList opIds() {
        QStringList ids;
        for (const auto &op : runTask(db_->pendingOps())) ids << op.publicId.value_or(QString());
        return ids;
    }
    std::unique_ptr<DbWriteQueue> queue_;
};

TEST_F(WriteQueueTest, ActionsRunInOrderEachInItsOwnTransactionEvenAfterAFailure) {
    auto log = std::make_shared<RunLog>();
    // All three writes are queued before one is awaited, so the failure of the first happens with
    // others already behind it.
    auto first = queue_->run(writeOrder(QStringLiteral("TR-1"), [log] {
        log->add(1);
        throw StateError(QStringLiteral("disk trouble"));
    }));
    auto second = queue_->run(writeOrder(QStringLiteral("TR-2"), [log] { log->add(2); }));
    auto third = queue_->run(writeOrder(QStringLiteral("TR-3"), [log] { log->add(3); }));
    EXPECT_EQ(outcome(std::move(first)), QStringLiteral("disk trouble"));
    EXPECT_EQ(outcome(std::move(second)), QStringLiteral("ok"));
    EXPECT_EQ(outcome(std::move(third)), QStringLiteral("ok"));
    // The 1 shows that the failing action did run up to its throw; it was undone, not skipped.
    EXPECT_EQ(log->order, (std::vector<int>{1, 2, 3}));
    // The failed action left neither its order nor its operation row.
    EXPECT_EQ(orderIds(), (QStringList{QStringLiteral("TR-2"), QStringLiteral("TR-3")}));
    EXPECT_EQ(opIds(), (QStringList{QStringLiteral("TR-2"), QStringLiteral("TR-3")}));
}

TEST_F(WriteQueueTest, WhoLearnsOfAFailure) {
    struct Case {
        const char *what;
        std::function<void()> failA; // first failing action (nullptr: none)
        std::function<void()> failB; // second failing action
        // Expected outcomes as outcome() gives them: the message, or "ok". Each caller sees its
        // own failure even where the flush reports another. With A throwing "A" and then B
        // throwing "B", the callers get "A" and "B" while the flush gets "B".
        QString callerA, callerB, firstFlush;
    };
    const QString ok = QStringLiteral("ok");
    const std::vector<Case> cases = {
        {"background failure is kept for one flush", [] { throw StateError(QStringLiteral("A")); }, nullptr,
         QStringLiteral("A"), ok, QStringLiteral("A")},
        {"argument error reaches only the caller", [] { throw ArgumentError(QStringLiteral("bad")); }, nullptr,
         QStringLiteral("bad"), ok, ok},
        {"range error counts as an argument error", [] { throw RangeError(QStringLiteral("range")); }, nullptr,
         QStringLiteral("range"), ok, ok},
        {"index error counts as an argument error", [] { throw IndexError(QStringLiteral("index")); }, nullptr,
         QStringLiteral("index"), ok, ok},
        {"only the latest failure is kept", [] { throw StateError(QStringLiteral("A")); },
         [] { throw FormatError(QStringLiteral("B")); }, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")},
        {"an argument error does not replace a kept failure", [] { throw StateError(QStringLiteral("A")); },
         [] { throw ArgumentError(QStringLiteral("bad")); }, QStringLiteral("A"), QStringLiteral("bad"),
         QStringLiteral("A")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh queue per case keeps a failure from one case out of the next. The database is
        // shared by the cases, so n keeps the ids distinct.
        DbWriteQueue queue(*db_);
        auto a = queue.run(writeOrder(QStringLiteral("TR-A%1").arg(n), c.failA));
        auto b = queue.run(writeOrder(QStringLiteral("TR-B%1").arg(n), c.failB));
        // This write has no failure of its own, so its "ok" shows that earlier failures neither
        // stop nor taint a plain run().
        auto after = queue.run(writeOrder(QStringLiteral("TR-C%1").arg(n)));
        ++n;
        // Nobody awaits the writes here before the flush: the flush alone reports.
        EXPECT_EQ(outcome(queue.flush()), c.firstFlush);
        EXPECT_EQ(outcome(queue.flush()), ok); // reported once only
        // The flush reporting a failure does not take it from the task: the caller awaiting later
        // still gets it.
        EXPECT_EQ(outcome(std::move(a)), c.callerA);
        EXPECT_EQ(outcome(std::move(b)), c.callerB);
        EXPECT_EQ(outcome(std::move(after)), ok);
    }
}

TEST_F(WriteQueueTest, AGuardedActionRunsOnlyAfterCleanWrites) {
    struct Case {
        const char *what;
        std::function<void()> before; // the write queued first (nullptr: it succeeds)
        bool flushBetween;            // a flush takes the failure before the guarded action is queued
        std::function<void()> own;    // the guarded action's own failure
        QString result;
        // Judged by whether the guarded order was stored. It is false both when the action was
        // never started and when it ran but its own failure rolled it back.
        bool ran;
    };
    const QString ok = QStringLiteral("ok");
    const auto stateError = [] { throw StateError(QStringLiteral("A")); };
    const std::vector<Case> cases = {
        {"clean writes", nullptr, false, nullptr, ok, true},
        {"a failed write stops it and is reported as a flush would", stateError, false, nullptr,
         QStringLiteral("A"), false},
        {"an argument error is the caller's alone", [] { throw ArgumentError(QStringLiteral("bad")); }, false,
         nullptr, ok, true},
        {"a failure a flush already took", stateError, true, nullptr, ok, true},
        {"its own failure", nullptr, false, [] { throw StateError(QStringLiteral("own")); }, QStringLiteral("own"),
         false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DbWriteQueue queue(*db_);
        // Reads n before the increment in the next statement, so both writes of a case share a
        // number, such as TR-G0 and TR-F0.
        const QString guarded = QStringLiteral("TR-G%1").arg(n);
        // Not awaited before the guarded action is queued: both go to the worker at once.
        auto first = queue.run(writeOrder(QStringLiteral("TR-F%1").arg(n++), c.before));
        if (c.flushBetween) {
            EXPECT_EQ(outcome(queue.flush()), QStringLiteral("A"));
        }
        // In the second case the guarded action's task ends with "A", the failure of the write
        // before it. That hands over the kept failure, as does a failure of its own, so the flush
        // below finds nothing to report.
        EXPECT_EQ(outcome(queue.runIfClean(writeOrder(guarded, c.own))), c.result);
        EXPECT_EQ(orderIds().contains(guarded), c.ran);
        EXPECT_EQ(outcome(queue.flush()), ok); // reported once only
        // The first write was queued ahead of the guarded action, so its task must be finished by
        // now, though nobody awaited it.
        EXPECT_TRUE(first.isReady());
    }
}

TEST_F(WriteQueueTest, FlushOnANewQueueCompletesAtOnce) {
    auto flush = queue_->flush();
    // Ready without the event loop having run: with nothing queued, flush() has nothing to suspend
    // on.
    EXPECT_TRUE(flush.isReady());
}

TEST_F(WriteQueueTest, FlushWaitsOnlyForWritesQueuedBeforeIt) {
    std::atomic<bool> release{false};
    // The action spins on the worker until released. It borrows release by reference, so the flush
    // has to be awaited before this scope ends.
    auto blocked = queue_->run(writeOrder(QStringLiteral("TR-1"), [&release] {
        while (!release.load()) QThread::msleep(1);
    }));
    auto flush = queue_->flush();
    // Cannot be a matter of timing: the write before the flush is unable to finish until release
    // is set.
    EXPECT_FALSE(flush.isReady());
    release = true;
    runTask(std::move(flush));
    EXPECT_TRUE(blocked.isReady());
}

TEST_F(WriteQueueTest, WritesQueuedDuringARunningTransactionRunAfterIt) {
    auto log = std::make_shared<RunLog>();
    std::atomic<bool> started{false}, release{false};
    auto first = queue_->run(writeOrder(QStringLiteral("TR-1"), [&, log] {
        started = true;
        while (!release.load()) QThread::msleep(1);
        log->add(1);
    }));
    // Waits until the first action is inside its transaction. Without this, the next two writes
    // might be queued before it had begun, and the test would cover a different case.
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    auto second = queue_->run(writeOrder(QStringLiteral("TR-2"), [log] { log->add(2); }));
    auto third = queue_->run(writeOrder(QStringLiteral("TR-3"), [log] { log->add(3); }));
    release = true;
    runTask(queue_->flush());
    EXPECT_EQ(log->order, (std::vector<int>{1, 2, 3}));
    const auto ops = runTask(db_->pendingOps());
    ASSERT_EQ(ops.size(), 3u);
    // Sequence numbers follow the order in which the actions ran, and pendingOps() returns the
    // rows in that order.
    EXPECT_LT(ops[0].sequence, ops[1].sequence);
    EXPECT_EQ(ops[2].publicId, QStringLiteral("TR-3"));
}

// Server-given writes may skip the wait for the disk; everything else, and whatever
// follows them, commits durably. PRAGMA synchronous: 1 is NORMAL, 2 is FULL.
TEST_F(WriteQueueTest, EachWriteCommitsWithTheDurabilityItWasQueuedWith) {
    auto seen = std::make_shared<RunLog>();
    auto record = [seen](int tag) {
        return [seen, tag](DbConnection &c) {
            // Packs the write's tag and the synchronous mode it saw into one number: tag 3 under
            // NORMAL gives 3 * 10 + 1 = 31.
            seen->add(tag * 10 + int(std::get<qint64>(*c.scalar(QStringLiteral("PRAGMA synchronous")))));
        };
    };
    auto gate = std::make_shared<std::atomic<bool>>(false);
    // The gate is a parameter, not a capture, because a coroutine keeps its parameters in its own
    // frame, whereas captures live in the lambda object. It polls with a sleep so the event loop
    // keeps turning.
    auto opening = [](std::shared_ptr<std::atomic<bool>> open) -> QCoro::Task<void> {
        while (!open->load()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    };
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(queue_->run(record(1)));
    {
        // The mode is taken when a write is queued, not when it runs. Writes 3 and 4 run after
        // this object is gone and must still see NORMAL.
        const RelaxedDurability relaxed;
        writes.push_back(queue_->run(record(2)));
        writes.push_back(queue_->runAfter(opening(gate), record(3))); // reaches the worker later
        writes.push_back(queue_->run(record(4))); // held behind the gate
    }
    // Queued outside the relaxed scope but behind relaxed writes, so it must see FULL again: 52,
    // not 51.
    writes.push_back(queue_->run(record(5)));
    auto direct = RelaxedDurability::call([&] { return db_->read(record(6)); });
    *gate = true;
    for (auto &w : writes) runTask(std::move(w));
    runTask(std::move(direct));
    // Sent after everything else has finished, to show that the connection is back at FULL and no
    // relaxed mode lingers.
    runTask(db_->read(record(7)));
    // The direct write reaches the worker before the held ones.
    EXPECT_EQ(seen->order, (std::vector<int>{12, 21, 61, 31, 41, 52, 72}));
}

// Joined actions cost one commit, and each still stores or fails alone: its failure
// reaches its caller and the next flush once, as a failure of a lone action would.
TEST_F(WriteQueueTest, JoinedActionsShareOneCommitAndEachStoresOrFailsAlone) {
    auto commits = std::make_shared<std::atomic<int>>(0);
    auto countCommits = [commits](DbConnection &c) {
        // SQLite calls the hook as a transaction is about to commit; returning 0 lets it go on,
        // and another value would turn it into a rollback. The hook belongs to one connection, so
        // it is installed from an action, which is given that connection. SQLite holds just the
        // raw pointer, while commits owns the counter.
        sqlite3_commit_hook(
            c.handle(),
            [](void *seen) {
                ++*static_cast<std::atomic<int> *>(seen);
                return 0;
            },
            commits.get());
    };
    runTask(queue_->run(countCommits));
    // Starts from zero so that the action which installed the hook does not count.
    commits->store(0);
    auto log = std::make_shared<RunLog>();
    auto gate = std::make_shared<std::atomic<bool>>(false);
    auto opening = [](std::shared_ptr<std::atomic<bool>> open) -> QCoro::Task<void> {
        while (!open->load()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    };
    std::vector<QCoro::Task<void>> lone;
    lone.push_back(queue_->runAfter(opening(gate), writeOrder(QStringLiteral("TR-1"), [log] { log->add(1); })));
    // Declared outside the block so that the tasks can be awaited after the Joined has ended.
    QCoro::Task<void> a, b, c;
    {
        // Writes queued while this lives are gathered, and they go on together when it ends.
        // Awaiting one of them inside the block would wait for something the block itself holds
        // back.
        const DbWriteQueue::Joined together(*queue_);
        a = queue_->run(writeOrder(QStringLiteral("TR-2"), [log] { log->add(2); }));
        b = queue_->run(writeOrder(QStringLiteral("TR-3"), [log] {
            log->add(3);
            throw StateError(QStringLiteral("disk trouble"));
        }));
        c = queue_->run(writeOrder(QStringLiteral("TR-4"), [log] { log->add(4); }));
        EXPECT_FALSE(a.isReady());
    }
    lone.push_back(queue_->run(writeOrder(QStringLiteral("TR-5"), [log] { log->add(5); })));
    *gate = true;
    EXPECT_EQ(outcome(queue_->flush()), QStringLiteral("disk trouble"));
    EXPECT_EQ(outcome(std::move(a)), QStringLiteral("ok"));
    EXPECT_EQ(outcome(std::move(b)), QStringLiteral("disk trouble"));
    EXPECT_EQ(outcome(std::move(c)), QStringLiteral("ok"));
    for (auto &w : lone) EXPECT_EQ(outcome(std::move(w)), QStringLiteral("ok"));
    // The gate held the joined actions behind the action queued before them.
    EXPECT_EQ(log->order, (std::vector<int>{1, 2, 3, 4, 5}));
    // One commit for TR-1, one shared by TR-2, TR-3 and TR-4, and one for TR-5. The failure of
    // TR-3 undoes its own rows without costing its neighbours theirs or adding a commit.
    EXPECT_EQ(commits->load(), 3);
    EXPECT_EQ(orderIds(), (QStringList{QStringLiteral("TR-1"), QStringLiteral("TR-2"), QStringLiteral("TR-4"),
                                       QStringLiteral("TR-5")}));
    EXPECT_EQ(opIds(), orderIds());
    // The failure was taken by the flush: a guarded action runs again.
    EXPECT_EQ(outcome(queue_->runIfClean(writeOrder(QStringLiteral("TR-6")))), QStringLiteral("ok"));
    EXPECT_TRUE(orderIds().contains(QStringLiteral("TR-6")));
}

// A read sent once submitted() completes sees every write queued before it: also those a
// live Joined still gathers (one inside another too), and those held behind a gate.
TEST_F(WriteQueueTest, AReadAfterSubmittedSeesEveryEarlierWrite) {
    // Waits for submitted(), not for the writes themselves, then sends its read straight to the
    // database. The count is right if the earlier writes have reached the worker ahead of that
    // read.
    auto storedOnceSubmitted = [](DbWriteQueue &queue, AppDatabase &db) -> QCoro::Task<qint64> {
        auto sent = queue.submitted();
        co_await sent;
        auto count = db.read([](DbConnection &c) { return std::get<qint64>(*c.scalar(QStringLiteral("SELECT COUNT(*) FROM orders"))); });
        co_return co_await count;
    };
    auto opening = [](std::shared_ptr<std::atomic<bool>> open) -> QCoro::Task<void> {
        while (!open->load()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    };
    struct Case {
        const char *name;
        int joined; // how many Joined live, one inside the other
        bool gated;
    };
    const Case cases[] = {{"gathered by a Joined", 1, false},
                          {"gathered by an outer Joined once the inner one ended", 2, false},
                          {"held behind a gate", 0, true},
                          {"gathered by a Joined behind a gate", 1, true}};
    // Runs on across the cases because they share one database. The expected counts are 1, 2, 4
    // and 6, as the two gated cases queue two writes each.
    qint64 queued = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = std::make_shared<std::atomic<bool>>(false);
        std::vector<QCoro::Task<void>> writes;
        if (c.gated) writes.push_back(queue_->runAfter(opening(gate), writeOrder(QStringLiteral("TR-%1").arg(++queued))));
        std::optional<QCoro::Task<qint64>> seen;
        {
            // Optionals let the inner Joined end before the outer one. Members of the pair that
            // the case does not ask for stay empty, and resetting an empty one does nothing.
            std::optional<DbWriteQueue::Joined> outer, inner;
            if (c.joined > 0) outer.emplace(*queue_);
            if (c.joined > 1) inner.emplace(*queue_);
            writes.push_back(queue_->run(writeOrder(QStringLiteral("TR-%1").arg(++queued))));
            inner.reset();
            // Called while the outer Joined still lives and the gate is still shut, so submitted()
            // is asked for before the gathered or gated writes can have gone out.
            seen.emplace(storedOnceSubmitted(*queue_, *db_));
        }
        *gate = true;
        EXPECT_EQ(runTask(std::move(*seen)), queued);
        for (auto &w : writes) runTask(std::move(w));
    }
}

TEST_F(WriteQueueTest, LogOpWritesOneOperationRow) {
    auto write = [](DbConnection &c) {
        const Json payload = {{"id", "TR-ABCD1234"}, {"amount", 12.5}, {"name", "Akua \u20B5"}};
        const qint64 a = logOp(c, QStringLiteral("orders"), payload, QStringLiteral("TR-ABCD1234"),
                                     QStringLiteral("create"));
        // Covers the optional arguments: no publicId, and an operation id given by the caller,
        // which must be stored as it is instead of a generated one.
        const qint64 b = logOp(c, QStringLiteral("shop"), Json::object(), std::nullopt, QStringLiteral("update"),
                                     QStringLiteral("OP-GIVEN01"));
        return std::vector<qint64>{a, b};
    };
    // Together with the upper bound below, gives createdAt a second of slack on either side.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto sequences = runTask(db_->transaction(write));
    const auto ops = runTask(db_->pendingOps());
    ASSERT_EQ(ops.size(), 2u);
    // logOp returns the sequence of the row it wrote, and transaction() passes the action's result
    // on to its caller.
    EXPECT_EQ(sequences, (std::vector<qint64>{ops[0].sequence, ops[1].sequence}));
    // 128 random bits: a key that collides with another one the server keeps loses a change.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^OP-[0-9A-F]{32}$")).match(ops[0].opId).hasMatch()) << ops[0].opId.toStdString();
    EXPECT_EQ(ops[0].domain, QStringLiteral("orders"));
    EXPECT_EQ(ops[0].verb, QStringLiteral("create"));
    EXPECT_EQ(ops[0].publicId, QStringLiteral("TR-ABCD1234"));
    // The keys keep the order in which they were written, where sorting would put amount first,
    // and the non-ASCII character is stored as itself, not as an escape.
    EXPECT_EQ(ops[0].payloadJson, QStringLiteral("{\"id\":\"TR-ABCD1234\",\"amount\":12.5,\"name\":\"Akua \u20B5\"}"));
    EXPECT_EQ(ops[0].state, QStringLiteral("pending"));
    EXPECT_EQ(ops[0].attempts, 0);
    EXPECT_EQ(ops[0].lastError, std::nullopt);
    EXPECT_EQ(ops[0].lastAttemptAt, std::nullopt);
    EXPECT_GE(ops[0].createdAt, before);
    EXPECT_LE(ops[0].createdAt, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(ops[1].opId, QStringLiteral("OP-GIVEN01"));
    EXPECT_EQ(ops[1].publicId, std::nullopt);
    EXPECT_EQ(ops[1].payloadJson, QStringLiteral("{}"));
}

TEST_F(WriteQueueTest, RowUuidIsACanonicalLowerCaseVersion4Uuid) {
    // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the
    // variant bits of a standard UUID.
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString a = rowUuid(), b = rowUuid();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST_F(WriteQueueTest, RefusedChangeRecordWritesNothingAndReachesTheFlush) {
    auto bad = [](DbConnection &c) {
        // Logged before the insert that fails, so an empty operation list at the end proves that
        // this row was rolled back with it.
        logOp(c, QStringLiteral("orders"), Json::object(), QStringLiteral("TR-X"), QStringLiteral("create"));
        OrdersCompanion order; // no uuid
        order.publicId = QStringLiteral("TR-X");
        c.insert(OrdersTable(), order);
    };
    auto write = queue_->run(bad);
    // Caught by hand, not with EXPECT_THROW, because the message is checked too: it must name the
    // companion and the missing column.
    try {
        runTask(std::move(write));
        FAIL() << "the insert was accepted";
    } catch (const InvalidDataError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Sorry, OrdersCompanion(")));
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("\u2022 uuid: This value was required, but isn't present\n")));
    }
    // A refused row is not an argument error to the queue, so it is kept for the flush as well as
    // given to the caller.
    EXPECT_THROW(runTask(queue_->flush()), InvalidDataError);
    EXPECT_TRUE(orderIds().isEmpty());
    EXPECT_TRUE(opIds().isEmpty());
}

TEST_F(WriteQueueTest, CloseKeepsEveryQueuedWrite) {
    for (int i = 0; i < 200; ++i) {
        // The task is dropped at the end of each round without being awaited; the write must go
        // through all the same.
        auto t = queue_->run(writeOrder(QStringLiteral("TR-%1").arg(i)));
        Q_UNUSED(t);
    }
    // Ends the queue with writes possibly still waiting. Reopening the database then makes the
    // counts come from what was stored.
    queue_.reset();
    closeDb();
    open();
    EXPECT_EQ(runTask(db_->opCount()), 200);
    EXPECT_EQ(runTask(db_->allOrders()).size(), 200u);
}

TEST_F(WriteQueueTest, WriteAfterCloseFailsAndIsReported) {
    runTask(db_->close());
    // The queue outlives the closed database here. The write fails in its task instead of hanging,
    // and as a StateError it is also kept for the flush that follows.
    EXPECT_THROW(runTask(queue_->run(writeOrder(QStringLiteral("TR-1")))), StateError);
    EXPECT_THROW(runTask(queue_->flush()), StateError);
}

} // namespace
