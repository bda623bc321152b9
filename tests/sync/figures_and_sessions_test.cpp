// What a customer owes and their order count after a delete or a discarded refusal, and
// the customer rows that must wait for a session that may send them.

#include "sync_fixture.h"
#include "fake_routes.h"

#include "customer_figures.h"

#include "desktop/data/desktop_refresh.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

using namespace corvela;
using namespace corvela::test;

namespace {

using routes::message;

const QString kKofi = QStringLiteral("CUS-KOFI");

class FiguresAndSessionsTest : public SyncTest {
protected:
    using Figures = OwedFigures;
    static Figures listed(const QString &id) { return listedFigures(id); }
    static Figures stored(const QString &id) { return storedFigures(id); }
    Figures onServer(const QString &id) { return serverFigures(client(), id); }
    void expectFigures(const QString &id, Figures figures) {
        EXPECT_EQ(listed(id), figures) << "listed";
        EXPECT_EQ(stored(id), figures) << "stored";
    }

    FakeUser signIn(const QString &phone, const QString &role) {
        const FakeUser user = server.addStaffUser(tenant, phone, QStringLiteral("4321"), role);
        signInAs(user, role);
        return user;
    }
    void signInAs(const FakeUser &user, const std::optional<QString> &role) {
        runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, user)));
        if (role) AppData::setStaffSessionFacts(QString::fromStdString(user.id.get<std::string>()), role);
        else AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    }
    // An order of 30 for a customer first met in it, numbered as the customer is.
    Customer orderForNewCustomer(const QString &id, const QString &name, const QString &phone) {
        Customer c = customer(id, name);
        c.phone = phone;
        Order first = order(QStringLiteral("TR-") + id.mid(4), 30);
        first.customer = c;
        AppData::recordNewOrder(first);
        flush();
        return c;
    }
    // A change of Kofi's TR-1 (40) that the server refuses, and his figures from that order
    // once it is made.
    struct RefusedChange {
        const char *name;
        std::function<void()> change;
        QString method, path;
        Figures moved;
    };
    static std::vector<RefusedChange> refusedChangesOfTr1() {
        const QString tr1 = QStringLiteral("TR-1");
        return {
            {"a payment of 10", [tr1] { AppData::orders().recordPayment(tr1, 10); }, QStringLiteral("POST"),
             QStringLiteral("/api/v1/shop/orders/TR-1/payments"), {30, 1}},
            {"an edit to 70",
             [tr1] {
                 Order edited = *AppData::orders().byId(tr1);
                 edited.amount = 70;
                 edited.items.first().price = 70;
                 AppData::orders().update(edited);
             },
             QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/orders/mobile/TR-1"), {70, 1}},
            {"a delete", [tr1] { AppData::orders().deleteOrder(tr1); }, QStringLiteral("DELETE"),
             QStringLiteral("/api/v1/shop/orders/TR-1"), {0, 0}},
        };
    }
    int customerWritesSent() const {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            if (r.path.startsWith(QStringLiteral("/api/v1/shop/customers")) && r.method != QStringLiteral("GET")) ++n;
        return n;
    }
};

// A refused payment, amount edit or delete moved what Kofi owes here when it was made;
// discarded, the server's figures come back (with an order another counter took for him
// meanwhile), in the list and the table, and stay after a restart. While another change of
// Kofi's waits (a refused note on his other order), the server's figures cannot come: the
// discard takes back what the change had moved.
TEST_F(FiguresAndSessionsTest, ADiscardedRefusalPutsTheServersFiguresBack) {
    const QString tr1 = QStringLiteral("TR-1");
    const QString tr2 = QStringLiteral("TR-2");
    for (const bool otherWork : {false, true}) {
        for (const RefusedChange &c : refusedChangesOfTr1()) {
            SCOPED_TRACE(std::string(c.name) + (otherWork ? ", another change of Kofi's waiting" : ""));
            closeClient();
            openClient();
            AppData::recordNewOrder(order(tr1, 40, kKofi));
            Figures more{0, 0};
            if (otherWork) {
                AppData::recordNewOrder(order(tr2, 20, kKofi));
                drain();
                Order noted = *AppData::orders().byId(tr2);
                noted.notes = QStringLiteral("Starch");
                AppData::orders().update(noted);
                server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/orders/mobile/TR-2"), 422,
                                message(QStringLiteral("Refused")));
                more = {20, 1};
            }
            drain();
            ASSERT_EQ(ops().size(), otherWork ? 1u : 0u);
            const auto plus = [&more](Figures f) { return Figures{f.owed + more.owed, f.orders + more.orders}; };
            expectFigures(kKofi, plus({40, 1}));

            c.change();
            flush();
            expectFigures(kKofi, plus(c.moved));
            server.failNext(c.method, c.path, 422, message(QStringLiteral("Refused")));
            drain();
            ASSERT_EQ(ops().size(), otherWork ? 2u : 1u);
            const OpLogEntry refused = ops().back();
            ASSERT_EQ(refused.state, QStringLiteral("failed"));
            expectFigures(kKofi, plus(c.moved));

            if (!otherWork) {
                runTask(RemoteOrdersService(client()).create(order(QStringLiteral("TR-ELSE"), 25, kKofi),
                                                             QStringLiteral("other-counter-1")));
                more = {25, 1};
            }
            runTask(OpLogSync::discardFailed(refused.opId));
            flush();
            EXPECT_EQ(ops().size(), otherWork ? 1u : 0u);
            expectFigures(kKofi, plus({40, 1}));
            EXPECT_TRUE(AppData::orders().contains(tr1));
            runTask(AppData::reloadCaches());
            expectFigures(kKofi, plus({40, 1}));
            EXPECT_EQ(onServer(kKofi), plus({40, 1}));
        }
    }
}

// A delete takes the order out of its customer's count here at once, and the server,
// which keeps no count a device sent, answers the count of the orders it holds.
TEST_F(FiguresAndSessionsTest, ADeletedOrderLeavesItsCustomersCount) {
    AppData::recordNewOrder(order(QStringLiteral("TR-1"), 40, kKofi));
    AppData::recordNewOrder(order(QStringLiteral("TR-2"), 25, kKofi));
    drain();
    expectFigures(kKofi, {65, 2});
    AppData::orders().deleteOrder(QStringLiteral("TR-1"));
    flush();
    expectFigures(kKofi, {25, 1});
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(onServer(kKofi), (Figures{25, 1}));
    const Json record = serverRecord(shop().customers, kKofi);
    ASSERT_TRUE(record.is_object());
    EXPECT_FALSE(record.contains("totalOrders")) << "the server's record keeps no count a device sent";
    EXPECT_FALSE(record.contains("outstandingBalance"));
    expectFigures(kKofi, {25, 1});
}

// The answer to Kofi's edit brings the server's figures, which count an order another
// counter took for him that this device never read. Both his orders then leave the server:
// the refresh that lets his order here go takes his figures from the server, where moving
// them by that order alone would leave the other's behind.
TEST_F(FiguresAndSessionsTest, ARefreshThatLetsAnOrderGoTakesTheCustomersFiguresFromTheServer) {
    AppData::recordNewOrder(order(QStringLiteral("TR-1"), 40, kKofi));
    drain();
    RemoteOrdersService elsewhere(client());
    runTask(elsewhere.create(order(QStringLiteral("TR-ELSE"), 25, kKofi), QStringLiteral("other-counter-1")));
    Customer edited = *AppData::customers().byId(kKofi);
    edited.address = QStringLiteral("Ring Road 7");
    ASSERT_TRUE(AppData::customers().update(edited));
    flush();
    drain();
    ASSERT_TRUE(ops().empty());
    expectFigures(kKofi, {65, 2});

    runTask(elsewhere.remove(*AppData::orders().byId(QStringLiteral("TR-1")), QStringLiteral("other-counter-2")));
    runTask(elsewhere.remove(order(QStringLiteral("TR-ELSE"), 25, kKofi), QStringLiteral("other-counter-3")));
    ASSERT_EQ(onServer(kKofi), (Figures{0, 0}));
    DesktopRefresh::instance().resetForTesting();
    DesktopRefresh::instance().setClientFactory([this] { return client(); });
    runTask(DesktopRefresh::instance().refreshOrders());
    flush();
    EXPECT_FALSE(AppData::orders().contains(QStringLiteral("TR-1")));
    expectFigures(kKofi, {0, 0});
    DesktopRefresh::instance().resetForTesting();
}

// Another counter's order for Kofi, listed here, is deleted on the server. His payment is
// answered with the server's figures, which no longer count that order, while the user
// takes another payment: the list keeps its own copy, and the table must keep the same, or
// each later move lands on two different sums, and the refresh that lets the deleted order
// go leaves the table wrong for good (the server's read then finds the list already
// right). Each seed delays the worker and the second payment by its own amounts; after
// every step the list and the table agree.
TEST_F(FiguresAndSessionsTest, APaymentTakenAsAnAnswerComesLeavesTheListAndTheTableAlike) {
    DesktopRefresh::instance().resetForTesting();
    DesktopRefresh::instance().setClientFactory([this] { return client(); });
    RemoteOrdersService elsewhere(client());
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const QString id = QStringLiteral("CUS-KP%1").arg(seed);
        const QString mine = QStringLiteral("TR-P%1").arg(seed);
        Customer kofi = customer(id, QStringLiteral("Kofi Paid"));
        kofi.phone = QStringLiteral("0247%1").arg(seed, 6, 10, QLatin1Char('0'));
        Order first = order(mine, 40);
        first.customer = kofi;
        AppData::recordNewOrder(first);
        drain();
        Order theirs = order(QStringLiteral("TR-E%1").arg(seed), 25);
        theirs.customer = kofi;
        runTask(elsewhere.create(theirs, QStringLiteral("other-counter-c%1").arg(seed)));
        runTask(DesktopRefresh::instance().refreshOrders());
        flush();
        ASSERT_TRUE(AppData::orders().contains(theirs.id));
        expectFigures(id, {65, 2});
        runTask(elsewhere.remove(theirs, QStringLiteral("other-counter-d%1").arg(seed)));

        delayWorker(rng(), 40ms);
        AppData::orders().recordPayment(mine, 5);
        flush();
        const QString path = QStringLiteral("/api/v1/shop/orders/%1/payments").arg(mine);
        const qsizetype sent = server.requestsTo(QStringLiteral("POST"), path).size();
        auto running = OpLogSync::drainAll();
        ASSERT_TRUE(waitUntil([&] { return server.requestsTo(QStringLiteral("POST"), path).size() > sent; }));
        pause(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(rng)));
        AppData::orders().recordPayment(mine, 3);
        runTask(std::move(running));
        flush();
        EXPECT_EQ(stored(id), listed(id)) << "as the first answer is stored";
        setWorkerJobDelayForTesting({});
        drain();
        flush();
        EXPECT_EQ(stored(id), listed(id)) << "both payments answered";

        runTask(DesktopRefresh::instance().refreshOrders());
        flush();
        EXPECT_FALSE(AppData::orders().contains(theirs.id));
        expectFigures(id, {32, 1});
        EXPECT_EQ(onServer(id), (Figures{32, 1}));
    }
    DesktopRefresh::instance().resetForTesting();
}

// A payment waits behind its order's refused change while an edit of the customer made
// after it goes: the server's answer to the edit does not know of the payment yet, and
// what the customer owes here stays what this device's own rows say.
TEST_F(FiguresAndSessionsTest, ACustomerEditsAnswerLeavesAPaymentStillQueuedInTheFigures) {
    const QString tr1 = QStringLiteral("TR-1");
    AppData::recordNewOrder(order(tr1, 40, kKofi));
    drain();
    ASSERT_TRUE(ops().empty());

    Order moved = *AppData::orders().byId(tr1);
    moved.notes = QStringLiteral("Starch");
    AppData::orders().update(moved);
    AppData::orders().recordPayment(tr1, 10);
    Customer kofi = *AppData::customers().byId(kKofi);
    kofi.name = QStringLiteral("Kofi Edited");
    ASSERT_TRUE(AppData::customers().update(kofi));
    flush();
    expectFigures(kKofi, {30, 1});
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/orders/mobile/TR-1"), 422,
                    message(QStringLiteral("Refused")));
    drain();
    EXPECT_EQ(serverRecord(shop().customers, kKofi)["name"], "Kofi Edited");
    EXPECT_EQ(onServer(kKofi), (Figures{40, 1})) << "the payment waits behind the refused change";
    expectFigures(kKofi, {30, 1});

    // Discarded, the order's change leaves the payment free to go.
    for (const OpLogEntry &row : ops())
        if (row.state == QStringLiteral("failed")) runTask(OpLogSync::discardFailed(row.opId));
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(onServer(kKofi), (Figures{30, 1}));
    expectFigures(kKofi, {30, 1});
}

// With nothing else of Kofi's queued, the edit's answer brings what the server sums now,
// an order taken on another device included.
TEST_F(FiguresAndSessionsTest, ACustomerEditsAnswerBringsTheServersFiguresWhenNothingElseIsQueued) {
    AppData::recordNewOrder(order(QStringLiteral("TR-1"), 40, kKofi));
    drain();
    shop().orders.push_back(order(QStringLiteral("TR-ELSEWHERE"), 25, kKofi).toJson());
    Customer kofi = *AppData::customers().byId(kKofi);
    kofi.name = QStringLiteral("Kofi Edited");
    ASSERT_TRUE(AppData::customers().update(kofi));
    drain();
    EXPECT_TRUE(ops().empty());
    expectFigures(kKofi, {65, 2});
}

// A manager's edit made offline waits while a cashier is signed in (the server would
// refuse it and the cashier could do nothing about it) and goes once the owner is back.
TEST_F(FiguresAndSessionsTest, AManagersQueuedEditWaitsThroughACashiersSession) {
    Customer yaw = customer(QStringLiteral("CUS-YAW"), QStringLiteral("Yaw Session"));
    shop().customers.push_back(yaw.toJson());
    AppData::customers().add(yaw, false);
    flush();
    signIn(QStringLiteral("0245550001"), QStringLiteral("manager"));
    Customer edited = yaw;
    edited.name = QStringLiteral("Yaw Edited");
    ASSERT_TRUE(AppData::customers().update(edited));
    flush();
    ASSERT_EQ(ops().size(), 1u);

    signIn(QStringLiteral("0245550002"), QStringLiteral("sales"));
    server.clearRequests();
    drain();
    EXPECT_EQ(customerWritesSent(), 0) << "sent under the cashier";
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops().front().state, QStringLiteral("pending"));
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt) << "nothing for the cashier to review";

    signInAs(owner, std::nullopt);
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(serverRecord(shop().customers, yaw.id)["name"], "Yaw Edited");
    EXPECT_EQ(AppData::customers().byId(yaw.id)->name, QStringLiteral("Yaw Edited"));
}

// The owner's edit of Yaw waits through a cashier's session while the cashier's note on
// Yaw's order goes, and the note's answer is lost. Back under the owner the edit goes; the
// note, sent again, gets the server's first answer, which names Yaw as he was before the
// edit reached the server. The edit stays, here as there.
TEST_F(FiguresAndSessionsTest, ARepeatedOrderAnswerLeavesAnEditTheServerTookSince) {
    const Customer yaw = customer(QStringLiteral("CUS-YAW"), QStringLiteral("Yaw Session"));
    shop().customers.push_back(yaw.toJson());
    AppData::customers().add(yaw, false);
    Order o = order(QStringLiteral("TR-YAW1"), 40, yaw.id);
    o.customer = yaw;
    AppData::recordNewOrder(o);
    flush();
    drain();
    ASSERT_TRUE(ops().empty());

    Customer edited = *AppData::customers().byId(yaw.id);
    edited.name = QStringLiteral("Yaw Edited");
    edited.address = QStringLiteral("Ring Road 5");
    ASSERT_TRUE(AppData::customers().update(edited));
    flush();
    signIn(QStringLiteral("0245550002"), QStringLiteral("sales"));
    // Applied, its answer lost; then the network fails until the owner is back.
    const QString notePath = QStringLiteral("/api/v1/shop/orders/mobile/TR-YAW1");
    server.dropAnswerNext(QStringLiteral("PUT"), notePath);
    server.closeNext(QStringLiteral("PUT"), notePath, FakeShopServer::kAlways);
    Order noted = *AppData::orders().byId(o.id);
    noted.notes = QStringLiteral("Starch the collars");
    AppData::orders().update(noted);
    flush();
    drain();
    ASSERT_EQ(serverRecord(shop().orders, o.id)["notes"], "Starch the collars");
    ASSERT_EQ(serverRecord(shop().customers, yaw.id)["name"], "Yaw Session") << "the edit went under the cashier";

    server.clearFaults();
    signInAs(owner, std::nullopt);
    drain();
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(serverRecord(shop().customers, yaw.id)["name"], "Yaw Edited");
    EXPECT_EQ(AppData::customers().byId(yaw.id)->name, QStringLiteral("Yaw Edited"));
    EXPECT_EQ(AppData::customers().byId(yaw.id)->address, QStringLiteral("Ring Road 5"));
    const std::optional<CustomerRow> row = runTask(AppData::db().customerByPublicId(yaw.id));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, QStringLiteral("Yaw Edited"));
}

// The owner's edit of Yaw is queued when a cashier, who may not send one, changes him
// again; a manager's order for him then goes with the rest. Whichever session sends the
// owner's edit, the cashier's details follow it, here and on the server, and no answer in
// between shows the older ones again.
TEST_F(FiguresAndSessionsTest, ALaterEditStaysBehindAnOlderOneThatWaitsForASession) {
    const Customer yaw = customer(QStringLiteral("CUS-YAW"), QStringLiteral("Yaw Session"));
    shop().customers.push_back(yaw.toJson());
    AppData::customers().add(yaw, false);
    flush();
    const auto edit = [&yaw](const QString &name) {
        Customer edited = *AppData::customers().byId(yaw.id);
        edited.name = name;
        ASSERT_TRUE(AppData::customers().update(edited));
        flush();
    };
    OpLogSync::stop();
    edit(QStringLiteral("Yaw Owner"));
    signIn(QStringLiteral("0245550002"), QStringLiteral("sales"));
    edit(QStringLiteral("Yaw Cashier"));
    signIn(QStringLiteral("0245550001"), QStringLiteral("manager"));
    Order o = order(QStringLiteral("TR-YAW2"), 40, yaw.id);
    o.customer = *AppData::customers().byId(yaw.id);
    AppData::recordNewOrder(o);
    flush();
    drain();
    EXPECT_EQ(AppData::customers().byId(yaw.id)->name, QStringLiteral("Yaw Cashier"));
    signInAs(owner, std::nullopt);
    drain();
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(serverRecord(shop().customers, yaw.id)["name"], "Yaw Cashier");
    EXPECT_EQ(AppData::customers().byId(yaw.id)->name, QStringLiteral("Yaw Cashier"));
    const std::optional<CustomerRow> row = runTask(AppData::db().customerByPublicId(yaw.id));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, QStringLiteral("Yaw Cashier"));
}

// A manager's customer first met in an order that the server refused and the manager
// discarded: no order will take them to the server, so the manager's edit of them fails
// for review with a plain message instead of waiting for ever; retried by the owner, it
// goes as the customer's create.
TEST_F(FiguresAndSessionsTest, AnEditOfACustomerWhoseOrderWasDiscardedIsReviewedAndGoesAsACreate) {
    signIn(QStringLiteral("0245550001"), QStringLiteral("manager"));
    const Customer esi = orderForNewCustomer(QStringLiteral("CUS-ESI"), QStringLiteral("Esi Orphan"), QStringLiteral("0244999000"));
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"), 422,
                    message(QStringLiteral("Refused")));
    drain();
    ASSERT_EQ(ops().size(), 1u);
    ASSERT_EQ(ops().front().state, QStringLiteral("failed"));
    runTask(OpLogSync::discardFailed(ops().front().opId));

    Customer edited = *AppData::customers().byId(esi.id);
    edited.name = QStringLiteral("Esi Edited");
    ASSERT_TRUE(AppData::customers().update(edited));
    drain();
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops().front().state, QStringLiteral("failed")) << "waits with no word";
    ASSERT_TRUE(OpLogSync::lastError().has_value());
    EXPECT_TRUE(OpLogSync::lastError()->contains(QStringLiteral("never reached the server")));
    EXPECT_EQ(customerWritesSent(), 0);

    signInAs(owner, std::nullopt);
    runTask(OpLogSync::retryFailed(ops().front().opId));
    drain();
    EXPECT_TRUE(ops().empty());
    const Json record = serverRecord(shop().customers, esi.id);
    ASSERT_TRUE(record.is_object()) << "the owner's session creates the customer";
    EXPECT_EQ(record["name"], "Esi Edited");
}

// The owner's new customer, taken in an order, waits through a manager's session, whose
// order brings them to the server under an identifier of its own; that answer is lost and
// the order, sent again, is refused while the server still works on it. Back under the
// owner, the customer's create must wait for the order's answer rather than go beside the
// server's copy: the shop would then have two customers of one phone.
TEST_F(FiguresAndSessionsTest, TheOwnersCreateOfACustomerAnOrderAlreadyBroughtWaitsForItsAnswer) {
    const Customer ama = orderForNewCustomer(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Twice"), QStringLiteral("0244888000"));

    signIn(QStringLiteral("0245550001"), QStringLiteral("manager"));
    const QString orders = QStringLiteral("/api/v1/shop/orders/mobile");
    server.dropAnswerNext(QStringLiteral("POST"), orders);
    server.failNext(QStringLiteral("POST"), orders, 409, message(QStringLiteral("A request with this key is still being processed.")));
    drain();
    ASSERT_EQ(shop().orders.size(), 1u) << "the manager's session sent the order";
    const QString serverId = QString::fromStdString(shop().orders[0]["customer"]["id"].get<std::string>());
    ASSERT_NE(serverId, ama.id);

    signInAs(owner, std::nullopt);
    drain();
    for (const OpLogEntry &row : ops())
        if (row.domain == QLatin1String("orders") && row.state == QLatin1String("failed"))
            runTask(OpLogSync::retryFailed(row.opId));
    drain();
    EXPECT_TRUE(ops().empty());
    int named = 0;
    for (const Json &record : shop().customers) named += record["phone"] == "0244888000";
    EXPECT_EQ(named, 1) << "customers of the phone on the server";
    ASSERT_TRUE(AppData::customers().byId(serverId).has_value()) << "the server's identifier here";
    EXPECT_FALSE(AppData::customers().byId(ama.id).has_value());
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-AMA"))->customer->id, serverId);
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
}

// A manager's new customer, met in an order that the server refuses, edited, and taken in a
// second order: its answer gives them the server's identifier while the edit and the
// refused order wait. What they owe and their count stay this device's (both orders): the
// server's know nothing of the refused one.
TEST_F(FiguresAndSessionsTest, AnOrdersAnswerKeepsTheMoveOfAnotherOrderStillQueued) {
    // Refused with the edit and the second order queued behind it, or before either is made.
    for (const bool refusedFirst : {false, true}) {
        SCOPED_TRACE(refusedFirst ? "refused before the edit" : "refused with the others queued");
        const QString id = refusedFirst ? QStringLiteral("CUS-ESI") : QStringLiteral("CUS-EFUA");
        const std::string firstOrder = "TR-" + id.mid(4).toStdString();
        server.setSchedule([firstOrder](const RecordedRequest &r) {
            FakeShopServer::Fate fate;
            if (r.method == QStringLiteral("POST") && r.json().value("id", std::string()) == firstOrder) {
                fate.refuse = 422;
                fate.refusalBody["message"] = "Refused";
            }
            return fate;
        });
        signIn(refusedFirst ? QStringLiteral("0245550011") : QStringLiteral("0245550001"), QStringLiteral("manager"));
        const qsizetype serverOrders = shop().orders.size();
        const Customer made = orderForNewCustomer(id, QStringLiteral("Efua Twice"),
                                                  refusedFirst ? QStringLiteral("0244777011") : QStringLiteral("0244777000"));
        if (refusedFirst) drain();
        Customer edited = *AppData::customers().byId(made.id);
        edited.name = QStringLiteral("Efua Edited");
        ASSERT_TRUE(AppData::customers().update(edited));
        Order second = order(QStringLiteral("TR-") + id.mid(4) + QStringLiteral("2"), 15);
        second.customer = *AppData::customers().byId(made.id);
        AppData::recordNewOrder(second);
        flush();
        expectFigures(made.id, {45, 2});

        drain();
        server.setSchedule(nullptr);
        ASSERT_EQ(shop().orders.size(), serverOrders + 1);
        const Json answered = serverRecord(shop().orders, second.id);
        const QString serverId = QString::fromStdString(answered["customer"]["id"].get<std::string>());
        ASSERT_NE(serverId, made.id) << "the server gave the customer an identifier of its own";
        std::optional<OpLogEntry> refused;
        for (const OpLogEntry &row : ops())
            if (row.domain == QStringLiteral("orders")) refused = row;
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->state, QStringLiteral("failed")) << "the refused order waits";
        expectFigures(serverId, {45, 2});
        EXPECT_EQ(onServer(serverId), (Figures{15, 1}));
    }
}

// The owner's changes of the whole shop still queued when a manager or a cashier signs in
// on this computer wait through that session (the server would refuse them, and the
// staff member could do nothing about it) and go once the owner is back.
TEST_F(FiguresAndSessionsTest, TheOwnersQueuedShopChangesWaitThroughAStaffSession) {
    struct Case {
        const char *name;
        QString domain;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the profile", QStringLiteral("shop"),
         [] {
             ShopProfile profile;
             profile.shopName = QStringLiteral("Waiting Shop");
             AppData::shop().save(profile);
         }},
        {"a branch", QStringLiteral("branches"),
         [] {
             Branch branch;
             branch.id = QStringLiteral("BR-WAIT");
             branch.name = QStringLiteral("Waiting branch");
             AppData::branches().add(branch);
         }},
        {"a staff member", QStringLiteral("staff"),
         [] {
             StaffMember member;
             member.id = QStringLiteral("ST-WAIT");
             member.name = QStringLiteral("Waiting member");
             member.phone = QStringLiteral("0245559999");
             AppData::staff().add(member);
         }},
        {"the colours", QStringLiteral("appearance"),
         [] {
             ShopAppearance colours = ShopAppearance::presets().back().second;
             colours.revision = AppData::appearance().appearance()->revision;
             runTask(AppData::appearance().save(colours));
         }},
        {"the attendance rules", QStringLiteral("attendanceSettings"),
         [] {
             AttendanceSettings rules;
             rules.shiftStart = QStringLiteral("06:00");
             rules.shiftEnd = QStringLiteral("18:00");
             runTask(AppData::attendanceSettings().save(rules));
         }},
    };
    for (const char *role : {"manager", "sales"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(role) + ": " + c.name);
            closeClient();
            openClient();
            c.change();
            flush();
            ASSERT_EQ(ops().size(), 1u);
            ASSERT_EQ(ops().front().domain, c.domain);

            signIn(QStringLiteral("0245550003"), QString::fromLatin1(role));
            server.clearRequests();
            drain();
            int writes = 0;
            for (const RecordedRequest &r : server.requests()) writes += r.method != QStringLiteral("GET");
            EXPECT_EQ(writes, 0) << "sent under the staff session";
            ASSERT_EQ(ops().size(), 1u);
            EXPECT_EQ(ops().front().state, QStringLiteral("pending"));
            EXPECT_EQ(OpLogSync::lastError(), std::nullopt) << "nothing for the staff member to review";

            signInAs(owner, std::nullopt);
            drain();
            EXPECT_TRUE(ops().empty());
        }
    }
}

// A refused payment, amount edit or delete of Kofi's TR-1 waits for review, its move kept
// here. The answers to notes on his TR-2, with or without an edit of his waiting, bring
// the server's figures, which lack that move: the figures here stay what his orders here
// add up to until the refusal is dealt with.
TEST_F(FiguresAndSessionsTest, AnotherOrdersAnswerKeepsARefusedChangesMove) {
    const QString tr1 = QStringLiteral("TR-1");
    const QString tr2 = QStringLiteral("TR-2");
    for (const bool edit : {false, true}) {
        for (const RefusedChange &c : refusedChangesOfTr1()) {
            const Figures moved{c.moved.owed + 20, c.moved.orders + 1};
            SCOPED_TRACE(std::string(c.name) + (edit ? ", an edit of Kofi's waiting" : ""));
            closeClient();
            openClient();
            AppData::recordNewOrder(order(tr1, 40, kKofi));
            AppData::recordNewOrder(order(tr2, 20, kKofi));
            drain();
            expectFigures(kKofi, {60, 2});
            c.change();
            server.failNext(c.method, c.path, 422, message(QStringLiteral("Refused")));
            drain();
            ASSERT_EQ(ops().size(), 1u);
            ASSERT_EQ(ops().front().state, QStringLiteral("failed"));
            expectFigures(kKofi, moved);

            if (edit) {
                // A cashier's session holds the edit back while the notes go.
                Customer edited = *AppData::customers().byId(kKofi);
                edited.address = QStringLiteral("Ring Road 7");
                ASSERT_TRUE(AppData::customers().update(edited));
                flush();
                signIn(QStringLiteral("0200000001"), QStringLiteral("sales"));
            }
            for (const QString &note : {QStringLiteral("Starch"), QStringLiteral("Fold")}) {
                Order noted = *AppData::orders().byId(tr2);
                noted.notes = note;
                AppData::orders().update(noted);
            }
            drain();
            EXPECT_EQ(ops().size(), edit ? 2u : 1u);
            expectFigures(kKofi, moved);
            runTask(AppData::reloadCaches());
            expectFigures(kKofi, moved);
        }
    }
}

} // namespace
