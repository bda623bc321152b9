// What a customer owes, their count and last-order month: the server's figures as last
// heard plus the moves of the rows still in the log. Each case here once came out wrong
// when figures were one stored number moved by every path.

#include "sync_fixture.h"
#include "fake_routes.h"

#include "customer_figures.h"

#include "desktop/data/desktop_refresh.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/orders/data/server_orders.h"
#include "core/sync/failed_ops.h"

using namespace corvela;
using namespace corvela::test;

namespace {

using routes::message;

const QString kHeardKofi = QStringLiteral("CUS-KOFI");
const QString kHeardTr1 = QStringLiteral("TR-1");
const QString kHeardTr2 = QStringLiteral("TR-2");

class FiguresModelTest : public SyncTest {
protected:
    using Figures = OwedFigures;
    Figures onServer(const QString &id) { return serverFigures(client(), id); }
    // The list, and a reload of the database, show the same figures.
    static void expectFigures(const QString &id, Figures figures) {
        EXPECT_EQ(listedFigures(id), figures) << "listed";
        EXPECT_EQ(storedFigures(id), figures) << "stored";
    }
    // A quit and a new start of the program on the same database.
    void restart() {
        OpLogSync::resetForTesting();
        OpLogSync::setClientFactory([this] { return client(); });
        OpLogSync::setTimings({std::chrono::milliseconds(5), std::chrono::minutes(10), std::chrono::minutes(300)});
        AppData::restartForTesting();
        AppData::startNewRunForTesting();
        runTask(AppData::init());
    }
    // A list read sent at `sentAt` and taken now, as a refresh takes one.
    void takeRead(const QList<Order> &orders, HeardAt sentAt) {
        ServerOrdersRead read;
        read.orders = orders;
        read.sentAt = sentAt;
        runTask(takeServerOrders(read, AppData::generation(), AppData::orders().localWrites(), [this] { return client(); }));
        flush();
    }
    void refresh() {
        DesktopRefresh::instance().resetForTesting();
        DesktopRefresh::instance().setClientFactory([this] { return client(); });
        runTask(DesktopRefresh::instance().refreshOrders());
        flush();
    }
    void TearDown() override {
        DesktopRefresh::instance().resetForTesting();
        SyncTest::TearDown();
    }
    // Kofi with TR-1 (40) and TR-2 (20), both on the server.
    void kofiWithTwoOrders() {
        AppData::recordNewOrder(order(kHeardTr1, 40, kHeardKofi));
        AppData::recordNewOrder(order(kHeardTr2, 20, kHeardKofi));
        drain();
        ASSERT_TRUE(ops().empty());
        expectFigures(kHeardKofi, {60, 2});
    }
    int customerWritesSent() const {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            if (r.path.startsWith(QStringLiteral("/api/v1/shop/customers")) && r.method != QStringLiteral("GET")) ++n;
        return n;
    }
};

// The two rules alone, without a server: a copy sent before the one heard never replaces
// it, whenever it comes; a row leaving the log takes exactly its own moves.
TEST_F(FiguresModelTest, AnOlderCopyNeverReplacesANewerOneAndARowTakesItsMovesAway) {
    DriftCustomersRepository &customers = AppData::customers();
    Customer kofi = customer(kHeardKofi, QStringLiteral("Kofi"));
    customers.add(kofi, false);
    flush();
    const auto copy = [&kofi](double owed, qint64 orders) {
        Customer c = kofi;
        c.outstandingBalance = owed;
        c.totalOrders = orders;
        return c;
    };
    const HeardAt older = HeardAt::now();
    const HeardAt newer = HeardAt::now();
    customers.hear({copy(30, 1)}, newer);
    customers.hear({copy(40, 1)}, older);
    flush();
    expectFigures(kHeardKofi, {30, 1});

    customers.noteMoves(QStringLiteral("OP-A"), {{kHeardKofi, 25, 1, QStringLiteral("Apr 2025")}});
    customers.noteMoves(QStringLiteral("OP-B"), {{kHeardKofi, -10, 0, std::nullopt}});
    EXPECT_EQ(listedFigures(kHeardKofi), (Figures{45, 2}));
    EXPECT_EQ(customers.byId(kHeardKofi)->lastOrderDate, QStringLiteral("Apr 2025"));
    // Noted again (a reload replaying it): still one move.
    customers.noteMoves(QStringLiteral("OP-B"), {{kHeardKofi, -10, 0, std::nullopt}});
    EXPECT_EQ(listedFigures(kHeardKofi), (Figures{45, 2}));
    customers.rowsLeft({QStringLiteral("OP-A")});
    EXPECT_EQ(listedFigures(kHeardKofi), (Figures{20, 1}));
    customers.rowsLeft({QStringLiteral("OP-B"), QStringLiteral("OP-GONE")});
    EXPECT_EQ(listedFigures(kHeardKofi), (Figures{30, 1}));
}

// Another device deletes TR-1; an edit of Kofi is answered with the server's figures,
// which no longer count it, while TR-1 is still listed here; a payment of 5 on TR-2 is
// refused and waits. The refresh that lets TR-1 go moves nothing: 15 in 1 order, not
// the -25 in 0 of a figure taken off twice.
TEST_F(FiguresModelTest, AnOrderLetGoMovesNothingOffFiguresThatNoLongerCountedIt) {
    kofiWithTwoOrders();
    runTask(RemoteOrdersService(client()).remove(*AppData::orders().byId(kHeardTr1), QStringLiteral("other-counter-1")));
    Customer edited = *AppData::customers().byId(kHeardKofi);
    edited.address = QStringLiteral("Osu");
    AppData::customers().update(edited);
    drain();
    expectFigures(kHeardKofi, {20, 1});
    ASSERT_TRUE(AppData::orders().contains(kHeardTr1));

    AppData::orders().recordPayment(kHeardTr2, 5);
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/TR-2/payments"), 422,
                    message(QStringLiteral("Refused")));
    drain();
    ASSERT_EQ(ops().size(), 1u);
    expectFigures(kHeardKofi, {15, 1});

    refresh();
    EXPECT_FALSE(AppData::orders().contains(kHeardTr1));
    expectFigures(kHeardKofi, {15, 1});
    restart();
    expectFigures(kHeardKofi, {15, 1});
}

// His only order deleted elsewhere; the refresh lets it go and its read of Kofi fails:
// he keeps the server's last word (never -40 in 0 orders), and the next refresh reads
// him again, after a restart too.
TEST_F(FiguresModelTest, AnUnreadCustomerOfAnOrderLetGoIsReadAtTheNextRefresh) {
    AppData::recordNewOrder(order(kHeardTr1, 40, kHeardKofi));
    drain();
    runTask(RemoteOrdersService(client()).remove(*AppData::orders().byId(kHeardTr1), QStringLiteral("other-counter-1")));
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/customers/CUS-KOFI"), 503,
                    message(QStringLiteral("Busy")));
    refresh();
    EXPECT_FALSE(AppData::orders().contains(kHeardTr1));
    expectFigures(kHeardKofi, {40, 1});
    restart();
    expectFigures(kHeardKofi, {40, 1});
    refresh();
    expectFigures(kHeardKofi, {0, 0});
    EXPECT_EQ(onServer(kHeardKofi), (Figures{0, 0}));
}

// A refresh whose list the server built before a payment reached it comes back after
// the payment's answer was stored: the order and Kofi keep the answer's copy.
TEST_F(FiguresModelTest, AReadSentBeforeAnAnswerNeverOverridesIt) {
    kofiWithTwoOrders();
    const HeardAt readSent = HeardAt::now();
    const QList<Order> before = runTask(RemoteOrdersService(client()).list(OrderListOptions()));
    AppData::orders().recordPayment(kHeardTr1, 10);
    drain();
    expectFigures(kHeardKofi, {50, 2});
    ASSERT_EQ(AppData::orders().byId(kHeardTr1)->amountPaid, 10);

    takeRead(before, readSent);
    EXPECT_EQ(AppData::orders().byId(kHeardTr1)->amountPaid, 10);
    expectFigures(kHeardKofi, {50, 2});
}

// The list is built while the payment waits at the server and read back after its
// answer was stored: sent after the payment went, it still may not count it. The order
// and Kofi keep the answer's copy.
TEST_F(FiguresModelTest, AReadSentWhileARowIsOutIsOlderThanItsAnswer) {
    kofiWithTwoOrders();
    AppData::orders().recordPayment(kHeardTr1, 10);
    flush();
    server.holdNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/TR-1/payments"));
    auto running = OpLogSync::drainAll();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    const HeardAt readSent = HeardAt::now();
    const QList<Order> before = runTask(RemoteOrdersService(client()).list(OrderListOptions()));
    server.releaseHeld();
    runTask(std::move(running));
    flush();
    ASSERT_TRUE(ops().empty());
    expectFigures(kHeardKofi, {50, 2});

    takeRead(before, readSent);
    EXPECT_EQ(AppData::orders().byId(kHeardTr1)->amountPaid, 10);
    expectFigures(kHeardKofi, {50, 2});
}

// TR-3 (25) reaches the server but its answer is lost; its next attempt is refused as
// still in progress and waits, across a restart or not. Meanwhile a payment of 5 is
// answered with Kofi's figures, which count TR-3: taken, TR-3's move would count it twice
// (105 in 4). Then TR-3 is retried and answered from its key: 80 in 3 throughout.
TEST_F(FiguresModelTest, ARowAppliedWithoutAnAnswerCountsOnceWhateverComesBeforeItsOwn) {
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "restarted" : "same run");
        const QString tr3 = restarted ? QStringLiteral("TR-3R") : QStringLiteral("TR-3");
        if (!restarted) kofiWithTwoOrders();
        const Figures start = listedFigures(kHeardKofi);
        AppData::recordNewOrder(order(tr3, 25, kHeardKofi));
        server.dropAnswerNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"));
        server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"), 409,
                        message(QStringLiteral("A request with this key is still being processed.")));
        for (int round = 0; round < 3 && ops().front().state != QStringLiteral("failed"); ++round) drain();
        ASSERT_EQ(ops().size(), 1u);
        const QString failed = ops().front().opId;
        ASSERT_EQ(ops().front().state, QStringLiteral("failed"));
        if (restarted) restart();
        const Figures withTr3{start.owed + 25, start.orders + 1};
        expectFigures(kHeardKofi, withTr3);

        AppData::orders().recordPayment(kHeardTr2, 5);
        drain();
        EXPECT_EQ(onServer(kHeardKofi), (Figures{withTr3.owed - 5, withTr3.orders}));
        expectFigures(kHeardKofi, {withTr3.owed - 5, withTr3.orders});

        runTask(OpLogSync::retryFailed(failed));
        drain();
        EXPECT_TRUE(ops().empty());
        expectFigures(kHeardKofi, onServer(kHeardKofi));
        refresh();
        expectFigures(kHeardKofi, onServer(kHeardKofi));
    }
}

// A refused delete of TR-1 waits (here 20 in 1 order); a new order TR-3 of 25 for Kofi is
// answered with the server's figures, which still count TR-1: 45 in 2, as his orders here.
// A refused customer edit discarded leaves his queued payment's move alike.
TEST_F(FiguresModelTest, ARefusedRowKeepsItsMoveThroughOtherAnswersAndDiscards) {
    kofiWithTwoOrders();
    AppData::orders().deleteOrder(kHeardTr1);
    server.failNext(QStringLiteral("DELETE"), QStringLiteral("/api/v1/shop/orders/TR-1"), 422,
                    message(QStringLiteral("Refused")));
    drain();
    expectFigures(kHeardKofi, {20, 1});
    AppData::recordNewOrder(order(QStringLiteral("TR-3"), 25, kHeardKofi));
    drain();
    EXPECT_EQ(onServer(kHeardKofi), (Figures{85, 3}));
    expectFigures(kHeardKofi, {45, 2});

    Customer edited = *AppData::customers().byId(kHeardKofi);
    edited.name = QStringLiteral("Kofi Refused");
    AppData::customers().update(edited);
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/customers/CUS-KOFI"), 422,
                    message(QStringLiteral("Refused")));
    drain();
    OpLogSync::stop();
    AppData::orders().recordPayment(kHeardTr2, 5);
    flush();
    expectFigures(kHeardKofi, {40, 2});
    for (const OpLogEntry &op : ops())
        if (op.domain == QStringLiteral("customers")) runTask(OpLogSync::discardFailed(op.opId));
    flush();
    expectFigures(kHeardKofi, {40, 2});
}

// An edit of Kofi waits for the owner through a cashier's session; another counter takes
// 10 on TR-2. The customer's row moves no figure and holds none back: the refresh brings
// the server's 50.
TEST_F(FiguresModelTest, ACustomerRowWaitingForTheOwnerHoldsNoFiguresBack) {
    kofiWithTwoOrders();
    OpLogSync::stop();
    Customer edited = *AppData::customers().byId(kHeardKofi);
    edited.address = QStringLiteral("Owner's address");
    AppData::customers().update(edited);
    flush();
    const FakeUser cashier = server.addStaffUser(tenant, QStringLiteral("0240000002"), QStringLiteral("4321"),
                                                 QStringLiteral("sales"));
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, cashier)));
    AppData::setStaffSessionFacts(QString::fromStdString(cashier.id.get<std::string>()), QStringLiteral("sales"));
    drain();
    ASSERT_EQ(ops().size(), 1u);
    runTask(RemoteOrdersService(client()).recordPayment(kHeardTr2, QStringLiteral("other-counter-1"), 10));
    refresh();
    EXPECT_EQ(AppData::orders().byId(kHeardTr2)->amountPaid, 10);
    expectFigures(kHeardKofi, {50, 2});
    EXPECT_EQ(AppData::customers().byId(kHeardKofi)->address, QStringLiteral("Owner's address"));
}

// An owner's order for a known customer carries the customer as the order does: no write
// of the customer goes with it, so another device's change of their address stays.
TEST_F(FiguresModelTest, ANewOrderSendsNoWriteOfItsCustomer) {
    AppData::recordNewOrder(order(kHeardTr1, 40, kHeardKofi));
    drain();
    Customer moved = runTask(RemoteCustomersService(client()).get(kHeardKofi));
    moved.address = QStringLiteral("Another device's address");
    runTask(RemoteCustomersService(client()).update(moved, QStringLiteral("other-device-1")));
    const int before = customerWritesSent();
    AppData::recordNewOrder(order(kHeardTr2, 20, kHeardKofi));
    drain();
    EXPECT_EQ(customerWritesSent(), before);
    EXPECT_EQ(runTask(RemoteCustomersService(client()).get(kHeardKofi)).address, QStringLiteral("Another device's address"));
    expectFigures(kHeardKofi, {60, 2});
}

// The owner's queued delete and payment wait through a session that may not make them,
// and only a session that may send them is shown their refusal.
TEST_F(FiguresModelTest, AnOwnersOrderRowsWaitForASessionThatMaySendThem) {
    kofiWithTwoOrders();
    OpLogSync::stop();
    Order tr1 = *AppData::orders().byId(kHeardTr1);
    AppData::orders().deleteOrder(kHeardTr1);
    AppData::orders().recordPayment(kHeardTr2, 5);
    flush();
    struct Session {
        const char *role;
        bool deleteGoes, paymentGoes;
    };
    const FakeUser cashier = server.addStaffUser(tenant, QStringLiteral("0240000002"), QStringLiteral("4321"),
                                                 QStringLiteral("sales"));
    const FakeUser auditor = server.addStaffUser(tenant, QStringLiteral("0240000003"), QStringLiteral("4321"),
                                                 QStringLiteral("auditing"));
    for (const auto &[user, role, deleteGoes, paymentGoes] :
         {std::tuple{cashier, "sales", false, true}, std::tuple{auditor, "auditing", false, false}}) {
        SCOPED_TRACE(role);
        runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, user)));
        AppData::setStaffSessionFacts(QString::fromStdString(user.id.get<std::string>()), QString::fromLatin1(role));
        for (const OpLogEntry &op : ops()) {
            const bool goes = op.verb == QStringLiteral("delete") ? deleteGoes : paymentGoes;
            EXPECT_EQ(sessionMaySend(op), goes) << op.verb.toStdString();
        }
    }
    // The auditor's session: neither row goes.
    drain();
    EXPECT_EQ(ops().size(), 2u);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/v1/shop/orders/TR-1")).isEmpty());
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner)));
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_FALSE(tr1.id.isEmpty());
    expectFigures(kHeardKofi, {15, 1});
}

} // namespace
