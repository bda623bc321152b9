/*
 * Sends queued order creates, updates, payments and deletes to a test server and checks how each
 * answer is folded back into the local order. Some tests hold a request on the server, so that the
 * local side can be examined or changed while the operation is under way. Others replace the
 * answer, write log rows by hand or make the local database refuse the answer. Throughout, a row
 * may leave the log only when its work is done, and a repeated request must not apply twice.
 */
#include "sync_fixture.h"

#include "features/orders/data/remote_orders_service.h"

using namespace corvela;
using namespace corvela::test;

namespace {

class ReplayOrdersTest : public SyncTest {};

// Both operations are queued before anything is sent, so the answer to the create comes back while
// the payment still waits. Folding it in must not lose the 20 already paid locally.
TEST_F(ReplayOrdersTest, CreateWithPaymentFoldsBackServerStateAndKeepsQueuedPayments) {
    AppData::recordNewOrder(order(QStringLiteral("TR-1"), 50));
    AppData::orders().recordPayment(QStringLiteral("TR-1"), 20);
    flush();
    // The server moves the order on by itself; its answer carries that status.
    server.holdNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"));
    auto running = OpLogSync::drainAll();
    // Releasing before the request has arrived would release nothing, so the test waits until the
    // server holds it.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    runTask(std::move(running));

    EXPECT_TRUE(ops().empty());
    const Json stored = serverRecord(shop().orders, QStringLiteral("TR-1"));
    ASSERT_TRUE(stored.is_object());
    EXPECT_DOUBLE_EQ(stored["amountPaid"].get<double>(), 20);
    const Order local = *AppData::orders().byId(QStringLiteral("TR-1"));
    EXPECT_DOUBLE_EQ(local.amountPaid, 20);
    EXPECT_GE(OpLogSync::completedRevision(), 3); // order, customer, payment
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
}

TEST_F(ReplayOrdersTest, EchoFoldsBackOnlyWhileTheLocalOrderStillEqualsThePayload) {
    AppData::recordNewOrder(order(QStringLiteral("TR-2"), 30));
    flush();
    // The server answers with its own status; the local order was edited meanwhile.
    server.holdNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"));
    auto running = OpLogSync::drainAll();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // The edit starts from the local order while the create is under way, so the order no longer
    // equals the payload that was sent.
    Order edited = *AppData::orders().byId(QStringLiteral("TR-2"));
    edited.notes = QStringLiteral("Extra starch");
    AppData::orders().update(edited);
    // Stores the edit before the answer is released, so the comparison with the payload sees it.
    flush();
    shop(); // the held create has not been applied yet
    server.releaseHeld();
    runTask(std::move(running));

    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-2"))->notes, QStringLiteral("Extra starch"))
        << "a change made while the request was held wins";
    // Its own update follows and reaches the server.
    drain();
    EXPECT_EQ(serverRecord(shop().orders, QStringLiteral("TR-2"))["notes"], "Extra starch");
    EXPECT_TRUE(ops().empty());
}

TEST_F(ReplayOrdersTest, EchoTakesServerStatusAndAmountWhenUnchanged) {
    AppData::recordNewOrder(order(QStringLiteral("TR-3"), 30));
    flush();
    Json answer = Json::object();
    // The same order, but with amount 35 where 30 was sent, and a status and a paid sum the device
    // never set. Each value found locally afterwards must come from the answer.
    Json data = order(QStringLiteral("TR-3"), 35).toJson();
    data["status"] = "Washing";
    data["progress"] = 45;
    data["amountPaid"] = 5;
    answer["data"] = data;
    server.respondNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"), 201,
                       QByteArray::fromStdString(answer.dump()));
    drain();
    const Order local = *AppData::orders().byId(QStringLiteral("TR-3"));
    EXPECT_EQ(local.status, OrderStatus::Washing);
    EXPECT_DOUBLE_EQ(local.amount, 35);
    EXPECT_DOUBLE_EQ(local.amountPaid, 5);
    // The answer repeats the item, and folding it in must not add it a second time.
    EXPECT_EQ(local.items.size(), 1);
}

TEST_F(ReplayOrdersTest, PaymentWithoutAmountOrIdSendsNothing) {
    AppData::recordNewOrder(order(QStringLiteral("TR-4")));
    drain();
    // Forgets the requests that created TR-4, so the final check sees only what the two payment
    // rows cause.
    server.clearRequests();
    // Rows as an older version could have written them.
    auto write = [](DbConnection &c) {
        // OP-A names an order but pays 0, OP-B pays 5 but names no order. Neither can become a
        // valid payment, so both leave the log without a request.
        c.execChanges(QStringLiteral("INSERT INTO op_log (op_id, domain, public_id, verb, payload_json) VALUES"
                                     " ('OP-A', 'orders', 'TR-4', 'payment', '{\"id\":\"TR-4\",\"amount\":0}'),"
                                     " ('OP-B', 'orders', NULL, 'payment', '{\"amount\":5}')"));
    };
    runTask(AppData::db().read(std::move(write)));
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ReplayOrdersTest, DeleteOfAnOrderTheServerNoLongerKnowsIsDone) {
    // With false the add is not queued, so the delete is the only operation and the server has
    // never seen TR-5.
    AppData::orders().addFirst(order(QStringLiteral("TR-5")), false);
    AppData::orders().deleteOrder(QStringLiteral("TR-5"));
    flush();
    drain();
    EXPECT_TRUE(ops().empty());
    // The delete counts as completed even though the server had nothing to remove.
    EXPECT_EQ(OpLogSync::completedRevision(), 1);
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
}

TEST_F(ReplayOrdersTest, EveryWriteCarriesItsOperationIdAsIdempotencyKey) {
    AppData::recordNewOrder(order(QStringLiteral("TR-6")));
    AppData::orders().recordPayment(QStringLiteral("TR-6"), 10);
    AppData::orders().deleteOrder(QStringLiteral("TR-6"));
    flush();
    // The ids are collected before the drain, because finished rows disappear from the log.
    QStringList opIds;
    for (const OpLogEntry &row : ops()) opIds << row.opId;
    drain();
    for (const QString &opId : opIds) EXPECT_EQ(requestsWithKey(opId), 1) << opId.toStdString();
    // Create, payment and delete went in the order they were queued; a delete sent before the
    // create would leave the order on the server.
    EXPECT_TRUE(serverRecord(shop().orders, QStringLiteral("TR-6")).is_null());
}

// The answer's write fails on the disk: the row stays and is sent again under the same
// key, and the server applies it once.
TEST_F(ReplayOrdersTest, AnAnswerThatCannotBeStoredKeepsItsRowForTheNextDrain) {
    struct Case {
        const char *what;
        std::function<void()> queue;
        // The paid sum expected on both sides once the operation has been sent twice.
        double paid;
    };
    const std::vector<Case> cases = {
        {"create", [] { AppData::recordNewOrder(order(QStringLiteral("TR-7"), 50)); }, 0},
        {"payment",
         [] {
             // The create is sent first, so the payment is the order row left in the log when the
             // disk trouble begins.
             AppData::recordNewOrder(order(QStringLiteral("TR-7"), 50));
             drain();
             AppData::orders().recordPayment(QStringLiteral("TR-7"), 20);
         },
         20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use order TR-7, so each begins with a reopened client.
        closeClient();
        openClient();
        c.queue();
        flush();
        // A new order also queues its customer, so the row is picked by its domain.
        std::optional<OpLogEntry> sent;
        for (const OpLogEntry &row : ops())
            if (row.domain == QLatin1String("orders")) sent = row;
        ASSERT_TRUE(sent);
        // The trigger aborts each UPDATE on orders and so stands for a failing disk. It comes
        // after the flush, when the user's own change is already stored, and therefore hits the
        // write of the server's answer.
        runTask(AppData::db().read([](DbConnection &db) {
            db.exec(QStringLiteral("CREATE TEMP TRIGGER no_order_update BEFORE UPDATE ON orders "
                                   "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
        }));
        drain();
        ASSERT_TRUE(OpLogSync::lastError());
        EXPECT_TRUE(OpLogSync::lastError()->startsWith(QStringLiteral("Sync paused: "))) << OpLogSync::lastError()->toStdString();
        EXPECT_TRUE(op(sent->opId)) << "the row goes only once the answer is stored";

        runTask(AppData::db().read([](DbConnection &db) { db.exec(QStringLiteral("DROP TRIGGER no_order_update")); }));
        drain();
        EXPECT_TRUE(ops().empty());
        // One request whose answer could not be stored and one repeat, both under the same key.
        EXPECT_EQ(requestsWithKey(sent->opId), 2);
        const Json stored = serverRecord(shop().orders, QStringLiteral("TR-7"));
        ASSERT_TRUE(stored.is_object());
        // A payment applied twice would show 40 here instead of 20.
        EXPECT_DOUBLE_EQ(stored["amountPaid"].get<double>(), c.paid);
        EXPECT_DOUBLE_EQ(AppData::orders().byId(QStringLiteral("TR-7"))->amountPaid, c.paid);
    }
}

} // namespace
