/*
 * Drives the operation queue into rows that the server refuses or that cannot be read, and checks
 * what stays queued, what the last error says and what retrying or discarding a row does. The
 * tests change records through AppData, arm a fault on the fake server and drain; flush() comes
 * first where a test must read the new rows from ops(). A failed row holds back later rows of its
 * own record while rows of other records still go out. The last test adds random delays to a
 * discard, so that a user's edit meets the server's copy at different moments.
 */
#include "sync_fixture.h"
#include "fake_routes.h"

#include "core/db/worker_delay.h"
#include "features/branch/data/drift_branches_repository.h"

#include <QThread>
#include <QTimer>

#include <random>

using namespace corvela;
using namespace corvela::test;

namespace {

using routes::message;

const QString kPut = QStringLiteral("PUT");

class FailedOpsTest : public SyncTest {
protected:
    // Two orders on the server, each with a queued update, the first update queued twice.
    void twoOrdersWithUpdates() {
        AppData::recordNewOrder(order(QStringLiteral("TR-A")));
        AppData::recordNewOrder(order(QStringLiteral("TR-B"), 20, QStringLiteral("CUS-B")));
        // The creates must leave the queue first, or the three updates below would not be rows 0
        // to 2.
        drain();
        ASSERT_TRUE(ops().empty());
        Order a = *AppData::orders().byId(QStringLiteral("TR-A"));
        Order b = *AppData::orders().byId(QStringLiteral("TR-B"));
        a.notes = QStringLiteral("first");
        AppData::orders().update(a);
        b.notes = QStringLiteral("other order");
        AppData::orders().update(b);
        // Queued after TR-B's update on purpose: the order A, B, A shows whether a failure of the
        // first row stops only the third or the second as well.
        a.notes = QStringLiteral("second");
        AppData::orders().update(a);
        flush();
        const std::vector<OpLogEntry> rows = ops();
        ASSERT_EQ(rows.size(), 3u);
        firstA = rows[0].opId;
        onlyB = rows[1].opId;
        secondA = rows[2].opId;
    }
    QString firstA, onlyB, secondA;
};

TEST_F(FailedOpsTest, ARefusedRowBlocksOnlyItsOwnRecordUntilRetried) {
    twoOrdersWithUpdates();
    // Both updates of TR-A use this path, so the refusal meets whichever is sent first. It covers
    // one request, which is why the retry further down succeeds with no fault to clear.
    server.failNext(kPut, QStringLiteral("/api/v1/shop/orders/mobile/TR-A"), 422,
                    message(QStringLiteral("Order is locked")));
    drain();
    ASSERT_TRUE(op(firstA));
    EXPECT_EQ(op(firstA)->state, QStringLiteral("failed"));
    EXPECT_EQ(op(firstA)->lastError, std::optional(QStringLiteral("Order is locked")));
    // Zero attempts tells a row that was held back from one that was sent and refused.
    EXPECT_EQ(op(secondA)->attempts, 0) << "the later row of the same order is not sent";
    EXPECT_FALSE(op(onlyB)) << "the other order's row went out";
    EXPECT_EQ(OpLogSync::lastError(), std::optional(QStringLiteral("Order is locked")));

    drain(); // and in later drains
    // The refusal is already used up, so the server would take this row now; it is the failed row
    // ahead of it that keeps it here.
    EXPECT_EQ(op(secondA)->attempts, 0);
    EXPECT_EQ(OpLogSync::lastError(), std::optional(QStringLiteral("Order is locked")));

    runTask(OpLogSync::retryFailed(firstA));
    // A retry only puts the row back to pending. The attempt count and the old error text stay
    // until the next drain sends it.
    EXPECT_EQ(op(firstA)->state, QStringLiteral("pending"));
    EXPECT_EQ(op(firstA)->attempts, 1);
    EXPECT_EQ(op(firstA)->lastError, std::optional(QStringLiteral("Order is locked")));
    drain();
    EXPECT_TRUE(ops().empty());
    // Both updates set the notes, so "second" on the server also proves that the retried row went
    // before the later one.
    EXPECT_EQ(serverRecord(shop().orders, QStringLiteral("TR-A"))["notes"], "second");
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
}

TEST_F(FailedOpsTest, AnUnreadableRowFailsAloneAndCanBeRetriedOrDiscarded) {
    struct Case {
        const char *what;
        const char *domain;
        const char *verb;
        const char *payload;
    };
    // The payloads break in different ways: the first is cut off before its closing brace, the
    // second is valid JSON but an array, and the third is an object whose amount is text.
    const Case cases[] = {
        {"not JSON", "orders", "update", "{\"id\":\"TR-BAD\","},
        {"not an object", "branches", "create", "[1,2]"},
        {"a field of the wrong type", "orders", "create", R"({"id":"TR-BAD","amount":"lots"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses OP-BAD and BR-AFTER again, so the client is reopened before each one.
        closeClient();
        openClient();
        const QString bad = QStringLiteral("OP-BAD");
        queueRawText(bad, QString::fromUtf8(c.domain), QStringLiteral("TR-BAD"), QString::fromUtf8(c.verb),
                     QString::fromUtf8(c.payload));
        // Queued behind the bad row, this good change shows whether the queue gets past it.
        AppData::branches().add(Branch{QStringLiteral("BR-AFTER"), QStringLiteral("Osu")});
        flush();

        drain();
        ASSERT_TRUE(op(bad));
        EXPECT_EQ(op(bad)->state, QStringLiteral("failed"));
        const std::optional<QString> why = op(bad)->lastError;
        ASSERT_TRUE(why && !why->isEmpty());
        EXPECT_EQ(OpLogSync::lastError(), why) << "not a pause of the whole queue";
        EXPECT_EQ(ops().size(), 1u) << "the change queued after it went out";
        EXPECT_FALSE(serverRecord(shop().branches, QStringLiteral("BR-AFTER")).is_null());

        // The sync problems' two actions work on it.
        runTask(OpLogSync::retryFailed(bad));
        EXPECT_EQ(op(bad)->state, QStringLiteral("pending"));
        drain();
        // The payload has not changed, so the retry fails again. Two drains give two attempts: a
        // row that cannot be read is counted like a refused one.
        EXPECT_EQ(op(bad)->state, QStringLiteral("failed"));
        EXPECT_EQ(op(bad)->attempts, 2);
        runTask(OpLogSync::discardFailed(bad));
        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
    }
}

// The answer to an order meets a queued row of its customer that cannot be read while
// it re-keys the customer: that order's row fails, its writes are undone, the queue goes on.
TEST_F(FailedOpsTest, AnAnswerThatCannotBeTakenInFailsItsOwnRowAndTheQueueGoesOn) {
    AppData::recordNewOrder(order(QStringLiteral("TR-A"), 20, QStringLiteral("CUS-X")));
    flush();
    QString orderRow;
    for (const OpLogEntry &row : ops())
        if (row.domain == QLatin1String("orders")) orderRow = row.opId;
    // This row names the order's own customer and its JSON is cut short, so it gets in the way
    // only when the order's answer has to re-key CUS-X.
    queueRawText(QStringLiteral("OP-BAD"), QStringLiteral("customers"), QStringLiteral("CUS-X"),
                 QStringLiteral("update"), QStringLiteral("{\"id\":\"CUS-X\","));
    AppData::branches().add(Branch{QStringLiteral("BR-AFTER"), QStringLiteral("Osu")});
    flush();
    const Order before = *AppData::orders().byId(QStringLiteral("TR-A"));

    drain();
    ASSERT_TRUE(op(orderRow));
    EXPECT_EQ(op(orderRow)->state, QStringLiteral("failed"));
    EXPECT_TRUE(op(orderRow)->lastError && !op(orderRow)->lastError->isEmpty());
    EXPECT_FALSE(serverRecord(shop().branches, QStringLiteral("BR-AFTER")).is_null()) << "not a pause";
    ASSERT_TRUE(OpLogSync::lastError());
    // A pause of the whole queue is reported with this prefix; a single failed row shows its own
    // text.
    EXPECT_FALSE(OpLogSync::lastError()->startsWith(QStringLiteral("Sync paused")));
    // The whole record is compared, so a customer identifier left half changed by the undone
    // answer would show up here.
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-A"))->toJson(), before.toJson());
}

TEST_F(FailedOpsTest, RetryAndDiscardOfAnIdentifierThatIsNotFailedChangeNothing) {
    twoOrdersWithUpdates();
    runTask(OpLogSync::retryFailed(QStringLiteral("OP-MISSING")));
    // This row exists but is still pending, and discarding it would lose a change that was never
    // sent; OP-MISSING covers the case of no row at all.
    runTask(OpLogSync::discardFailed(firstA));
    runTask(OpLogSync::discardFailed(QStringLiteral("OP-MISSING")));
    EXPECT_EQ(ops().size(), 3u);
    EXPECT_EQ(op(firstA)->state, QStringLiteral("pending"));
}

TEST_F(FailedOpsTest, DiscardRestoresTheServerCopyWhenNothingElseOfTheRecordIsQueued) {
    AppData::customers().add(customer(QStringLiteral("CUS-D"), QStringLiteral("Server Name")));
    drain();
    Customer edited = *AppData::customers().byId(QStringLiteral("CUS-D"));
    edited.name = QStringLiteral("Local Name");
    AppData::customers().update(edited);
    flush();
    // This 409 leaves the row failed, just as the 422 refusals do in the other tests.
    server.failNext(kPut, QStringLiteral("/api/v1/shop/customers/CUS-D"), 409, message(QStringLiteral("Conflict")));
    drain();
    const QString failed = ops().front().opId;
    ASSERT_EQ(op(failed)->state, QStringLiteral("failed"));

    runTask(OpLogSync::discardFailed(failed));
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(AppData::customers().byId(QStringLiteral("CUS-D"))->name, QStringLiteral("Server Name"));
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
    EXPECT_TRUE(ops().empty()) << "the server copy writes no operation";
}

TEST_F(FailedOpsTest, DiscardFetchesNothingWhileTheRecordHasAnotherQueuedRow) {
    twoOrdersWithUpdates();
    server.failNext(kPut, QStringLiteral("/api/v1/shop/orders/mobile/TR-A"), 422,
                    message(QStringLiteral("Order is locked")));
    drain();
    // With firstA failed and secondA still waiting, the payment makes a third row for TR-A, so two
    // remain after the discard.
    AppData::orders().recordPayment(QStringLiteral("TR-A"), 5);
    flush();
    // Forgets the earlier traffic, so a GET found below could only come from the discard.
    server.clearRequests();
    runTask(OpLogSync::discardFailed(firstA));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders/TR-A")).isEmpty());
    // The server's copy lacks both the second note and the payment; storing it now would wipe
    // local changes that are still queued.
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-A"))->notes, QStringLiteral("second"));
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_DOUBLE_EQ(serverRecord(shop().orders, QStringLiteral("TR-A"))["amountPaid"].get<double>(), 5);
}

TEST_F(FailedOpsTest, DiscardOfACreateTheServerNeverGotKeepsTheLocalRecord) {
    AppData::branches().add(Branch{QStringLiteral("BR-X"), QStringLiteral("Osu")});
    flush();
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/branches"), 403,
                    message(QStringLiteral("Plan limit")));
    drain();
    ASSERT_EQ(ops().size(), 1u);
    runTask(OpLogSync::discardFailed(ops().front().opId));
    EXPECT_TRUE(ops().empty());
    // The refused create left nothing on the server to restore from, so the user's branch stays,
    // and the failed fetch is not reported as a sync error.
    EXPECT_TRUE(AppData::branches().byId(QStringLiteral("BR-X")).has_value()) << "the fetch failed with 404";
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
}

TEST_F(FailedOpsTest, LastErrorFollowsTheRemainingFailedRows) {
    twoOrdersWithUpdates();
    server.failNext(kPut, QStringLiteral("/api/v1/shop/orders/mobile/TR-A"), 422, message(QStringLiteral("A refused")));
    server.failNext(kPut, QStringLiteral("/api/v1/shop/orders/mobile/TR-B"), 422, message(QStringLiteral("B refused")));
    drain();
    ASSERT_EQ(op(onlyB)->state, QStringLiteral("failed"));
    // Both orders now have a failed row, and the later one supplies the text. Once it is discarded
    // the message falls back to TR-A's, so the error follows the rows that remain.
    EXPECT_EQ(OpLogSync::lastError(), std::optional(QStringLiteral("B refused")));
    runTask(OpLogSync::discardFailed(onlyB));
    EXPECT_EQ(OpLogSync::lastError(), std::optional(QStringLiteral("A refused")));

    // A failed row without a text asks for review.
    auto clear = [](DbConnection &c) { c.execChanges(QStringLiteral("UPDATE op_log SET last_error = NULL")); };
    runTask(AppData::db().read(std::move(clear)));
    drain();
    EXPECT_EQ(OpLogSync::lastError(), std::optional(QStringLiteral("A change needs review.")));
}

// A discard fetches the server's copy and stores it only while nothing of the record is
// queued. An edit the user makes while that check is answered (the GUI busy meanwhile)
// must outlive the server's copy, in the list and in the database.
TEST_F(FailedOpsTest, AnEditMadeWhileADiscardStoresTheServerCopyIsKept) {
    // Reads the table rather than the list. The placeholder makes a lost row fail the comparison
    // instead of dereferencing an empty optional.
    const auto storedName = [](const QString &id) {
        const std::optional<CustomerRow> row = runTask(AppData::db().customerByPublicId(id));
        return row ? row->name : QStringLiteral("<missing>");
    };
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // The delays all derive from the seed, so the seed in a failure's trace is enough to draw
        // the same ones again.
        std::mt19937 rng(seed);
        const QString id = QStringLiteral("CUS-D%1").arg(seed);
        const QString path = QStringLiteral("/api/v1/shop/customers/") + id;
        AppData::customers().add(customer(id, QStringLiteral("Ama")));
        drain();
        ASSERT_TRUE(ops().empty());
        Customer refused = *AppData::customers().byId(id);
        refused.name = QStringLiteral("Refused");
        AppData::customers().update(refused);
        server.failNext(kPut, path, 422, message(QStringLiteral("Customer is locked")));
        drain();
        const QString failed = lastOp().opId;
        ASSERT_EQ(op(failed)->state, QStringLiteral("failed"));

        const auto answerAfter = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(rng));
        server.delayNext(QStringLiteral("GET"), path, answerAfter);
        // The worker's delays have a generator of their own: the number of jobs varies between
        // runs, and drawing from rng would shift the edit's timing below. The shared pointer keeps
        // it alive inside the stored callback.
        auto workerRng = std::make_shared<std::mt19937>(rng());
        setWorkerJobDelayForTesting([workerRng]() -> std::chrono::microseconds {
            return std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(*workerRng));
        });
        const QString kept = QStringLiteral("Kept %1").arg(seed);
        // The edit lands between 5 ms (0 + 5) and 90 ms (60 + 30) after the timer is set, while
        // the server's answer is held for 0 to 40 ms, so seeds can put it before, during or after
        // the fetch.
        const int editAt = std::uniform_int_distribution<int>(0, 60)(rng);
        const int busy = std::uniform_int_distribution<int>(5, 30)(rng);
        // Set before the discard starts, so it can fire while runTask waits. The captures are
        // copies, as the lambda runs later.
        QTimer::singleShot(editAt, [id, kept, busy] {
            QThread::msleep(busy); // a long turn of the GUI thread, then the user's edit
            Customer edited = *AppData::customers().byId(id);
            edited.name = kept;
            AppData::customers().update(edited);
        });
        runTask(OpLogSync::discardFailed(failed));
        // The discard may end before the timer fires; without this wait the checks could run ahead
        // of the edit.
        waitUntil([&] { return AppData::customers().byId(id)->name == kept; });
        flush();
        // An empty function ends the delays, so the last drain and the next seed's setup run at
        // normal speed.
        setWorkerJobDelayForTesting({});
        EXPECT_EQ(AppData::customers().byId(id)->name, kept) << "edit at " << editAt << " ms, busy " << busy;
        EXPECT_EQ(storedName(id), kept) << "the database lost the edit";
        // Sending the kept edit brings one more server answer, which must not put an older name
        // back in the list or the table.
        drain();
        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(AppData::customers().byId(id)->name, kept);
        EXPECT_EQ(storedName(id), kept);
        EXPECT_EQ(serverRecord(shop().customers, id)["name"], kept.toStdString());
    }
}

} // namespace
