#include "refresh_fixture.h"

#include "core/async/fire_and_forget.h"
#include "core/async/forgotten_tasks.h"
#include "core/data/app_data_notifier.h"
#include "core/db/worker_delay.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/customers/data/customer_search.h"
#include "features/orders/data/remote_customers_service.h"
#include "main.h"

#include <atomic>
#include <memory>

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kOrders = QStringLiteral("/api/v1/shop/orders");

class DesktopRefreshTest : public RefreshTest {
protected:
    static DesktopRefresh &refresher() { return DesktopRefresh::instance(); }
    void serverOrders(int count, double amount = 40) {
        shop().orders = Json::array();
        for (int i = 0; i < count; ++i) shop().orders.push_back(order(QStringLiteral("SV-%1").arg(i), amount).toJson());
    }
    qsizetype orderPagesAsked() const { return server.requestsTo(QStringLiteral("GET"), kOrders).size(); }
    static double localAmount(const QString &id) {
        const auto o = AppData::orders().byId(id);
        return o ? o->amount : -1;
    }
};

TEST_F(DesktopRefreshTest, OrdersComeInPagesOfTwentyAndAtMostTen) {
    struct Case {
        int onServer;
        qsizetype pages;
        qsizetype stored;
    };
    for (const Case c : {Case{45, 3, 45}, Case{40, 3, 40}, Case{5, 1, 5}, Case{250, 10, 200}}) {
        SCOPED_TRACE(c.onServer);
        closeClient();
        openClient();
        serverOrders(c.onServer);
        runTask(refresher().refreshOrders());
        EXPECT_EQ(orderPagesAsked(), c.pages);
        EXPECT_EQ(AppData::orders().orders().size(), c.stored);
        EXPECT_TRUE(ops().empty());
    }
}

TEST_F(DesktopRefreshTest, AnOrderWithAQueuedChangeKeepsItsLocalVersion) {
    AppData::orders().addFirst(order(QStringLiteral("SV-0"), 40), false);
    AppData::orders().addFirst(order(QStringLiteral("SV-1"), 40), false);
    flush();
    queueRaw(QStringLiteral("op-sv0"), QStringLiteral("orders"), QStringLiteral("SV-0"), QStringLiteral("update"),
             order(QStringLiteral("SV-0"), 40).toJson());
    serverOrders(3, 99);
    runTask(refresher().refreshOrders());
    EXPECT_EQ(localAmount(QStringLiteral("SV-0")), 40);
    EXPECT_EQ(localAmount(QStringLiteral("SV-1")), 99);
    EXPECT_EQ(localAmount(QStringLiteral("SV-2")), 99);
    EXPECT_EQ(AppData::orders().orders().size(), 3);
}

// A page held while another shop signs in: none of the old shop's orders may reach the
// new shop's database, neither from that page nor from the pages before it.
TEST_F(DesktopRefreshTest, OrdersOfTheOldShopNeverReachTheNewOne) {
    serverOrders(30);
    server.holdAt(1); // the second page
    auto refresh = refresher().refreshOrders();
    ASSERT_TRUE(waitHeld());
    switchToOtherShop();
    releaseAcrossSwitch(std::move(refresh));
    EXPECT_TRUE(AppData::orders().orders().isEmpty());
}

// The account moves on while the pull reads which fetched orders have changes queued
// (the binding changes first here, as it does before a new database opens): nothing of
// the old shop's pull is written.
TEST_F(DesktopRefreshTest, AnAccountChangeWhileTheQueueIsReadWritesNothing) {
    serverOrders(20);
    const QString other = server.addShop(QStringLiteral("0240000002"), QStringLiteral("pass-5678"));
    flush();
    auto switched = std::make_shared<std::atomic<bool>>(false);
    // The first job of the worker after the pages came is the pull's read of the queue.
    setWorkerJobDelayForTesting([switched, other]() -> std::chrono::microseconds {
        if (switched->exchange(true)) return {};
        QMetaObject::invokeMethod(qApp, [other] { AppData::setCacheOwner(other); }, Qt::QueuedConnection);
        return std::chrono::milliseconds(300);
    });
    runTask(refresher().refreshOrders());
    setWorkerJobDelayForTesting({});
    flush();
    EXPECT_TRUE(switched->load());
    EXPECT_TRUE(AppData::orders().orders().isEmpty());
}

// Another refresh lists one of the fetched orders while the pull waits between its
// writes (the dashboard's recent orders do): the pull stores the server's copy over it
// instead of adding it a second time, and writes the rest.
TEST_F(DesktopRefreshTest, AnOrderListedWhileThePullWritesIsNotAddedTwice) {
    serverOrders(3, 99);
    QMetaObject::Connection once;
    once = QObject::connect(AppData::notifier(), &AppDataNotifier::revisionChanged, [&once] {
        QObject::disconnect(once);
        AppData::orders().addFirst(order(QStringLiteral("SV-2"), 40), false);
    });
    EXPECT_NO_THROW(runTask(refresher().refreshOrders()));
    QObject::disconnect(once);
    EXPECT_NO_THROW(flush());
    QStringList ids;
    for (const Order &o : AppData::orders().orders()) ids << o.id;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("SV-0"), QStringLiteral("SV-1"), QStringLiteral("SV-2")}));
    EXPECT_EQ(localAmount(QStringLiteral("SV-2")), 99);
}

TEST_F(DesktopRefreshTest, OnePassPullsEverythingThenAsksForADrain) {
    serverOrders(3);
    Branch b;
    b.id = QStringLiteral("BR-S");
    b.name = QStringLiteral("Server branch");
    shop().branches.push_back(b.toJson());
    OpLogSync::start();
    ASSERT_TRUE(waitUntil([] { return !OpLogSync::isSyncing() && OpLogSync::armedDelay() == std::chrono::minutes(10); }));
    QSignalSpy told(&refresher(), &DesktopRefresh::changed);
    EXPECT_TRUE(refresher().stale());

    server.holdNext(QStringLiteral("GET"), kOrders);
    auto pass = refresher().refreshAll();
    ASSERT_TRUE(waitHeld());
    EXPECT_TRUE(refresher().busy());
    runTask(refresher().refreshAll()); // F5 during the pass does nothing
    EXPECT_EQ(orderPagesAsked(), 1);
    server.releaseHeld();
    runTask(std::move(pass));

    EXPECT_EQ(OpLogSync::armedDelay(), std::chrono::milliseconds(5)) << "a drain was asked for";
    EXPECT_FALSE(refresher().busy());
    EXPECT_FALSE(refresher().stale());
    EXPECT_TRUE(refresher().lastRefreshedAt().has_value());
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(AppData::orders().orders().size(), 3);
    EXPECT_TRUE(AppData::branches().byId(QStringLiteral("BR-S")));
    for (const char *path : {"/api/v1/shop", "/api/v1/shop/branches", "/api/v1/shop/attendance/settings",
                             "/api/v1/shop/staff", "/api/v1/shop/attendance/history", "/api/v1/shop/appearance"})
        EXPECT_FALSE(server.requestsTo(QStringLiteral("GET"), QString::fromLatin1(path)).isEmpty()) << path;
    EXPECT_TRUE(AppearanceSync::instance().lastSynced().has_value());

    refresher().reset();
    EXPECT_TRUE(refresher().stale());
    EXPECT_FALSE(refresher().lastRefreshedAt().has_value());
    EXPECT_EQ(told.count(), 3);
}

// A walk-in order's "Guest" goes to the server without an identifier and the server
// gives it one; later pulls must still show one Guest, and later walk-ins add none.
// The walk-in orders stay walk-ins, as the server keeps them.
TEST_F(DesktopRefreshTest, AWalkInGuestStaysOneCustomerAfterTheServerNamesIt) {
    const auto walkIn = [](const QString &id) {
        Order o = order(id);
        o.customer = Customer::guest();
        return o;
    };
    const auto localGuests = [] {
        QStringList ids;
        for (const Customer &c : AppData::customers().customers())
            if (c.name == QStringLiteral("Guest")) ids << c.id;
        return ids;
    };
    const auto serverOrderCustomer = [this](const QString &id) {
        const Json record = serverRecord(shop().orders, id);
        const Json customer = record.is_object() ? record.value("customer", Json::object()) : Json::object();
        return customer.is_object() ? QString::fromStdString(customer.value("id", std::string())) : QStringLiteral("?");
    };
    AppData::recordNewOrder(walkIn(QStringLiteral("TR-W")));
    flush();
    drain();
    ASSERT_TRUE(ops().empty());
    QStringList serverGuests;
    for (const Json &c : shop().customers)
        if (c.value("name", std::string()) == "Guest") serverGuests << QString::fromStdString(c.value("id", std::string()));
    ASSERT_EQ(serverGuests.size(), 1);
    EXPECT_FALSE(serverGuests[0].isEmpty()) << "the server named it";
    EXPECT_EQ(localGuests(), serverGuests) << "listed under the server's identifier at once";
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-W"))->customer->id, serverOrderCustomer(QStringLiteral("TR-W")));

    runTask(refresher().refreshAll());
    flush();
    const QList<Customer> found = runTask(RemoteCustomersService(client()).search(QStringLiteral("Guest")));
    const QList<Customer> shown = customerStepRows(found, AppData::customers().customers(), QStringLiteral("Guest")).toList();
    int guests = 0;
    for (const Customer &c : shown) guests += c.name == QStringLiteral("Guest");
    EXPECT_EQ(guests, 1) << "a search shows one Guest";
    EXPECT_EQ(localGuests(), serverGuests);

    // Read again from the database, the order is still the walk-in the server holds, and
    // the next walk-in adds no customer.
    runTask(AppData::reloadCaches(false));
    EXPECT_EQ(localGuests(), serverGuests);
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-W"))->customer->id, serverOrderCustomer(QStringLiteral("TR-W")));
    AppData::recordNewOrder(walkIn(QStringLiteral("TR-W2")));
    flush();
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops()[0].domain, QStringLiteral("orders")) << "no second Guest is created";
    drain();
    runTask(AppData::reloadCaches(false));
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-W2"))->customer->id, serverOrderCustomer(QStringLiteral("TR-W2")));
    EXPECT_EQ(localGuests(), serverGuests);
    int onServer = 0;
    for (const Json &c : shop().customers) onServer += c.value("name", std::string()) == "Guest";
    EXPECT_EQ(onServer, 1);
}

// Only the Guest is named: a customer known by phone alone keeps sharing its row by
// that phone, which a server identifier would end at the next reload.
TEST_F(DesktopRefreshTest, ACustomerKnownByPhoneAloneKeepsItsRow) {
    Order first = order(QStringLiteral("TR-P1"));
    first.customer = customer(QString(), QStringLiteral("Ama"));
    AppData::recordNewOrder(first);
    flush();
    drain();
    ASSERT_TRUE(ops().empty());
    runTask(AppData::orders().reload());
    Order second = first;
    second.id = QStringLiteral("TR-P2");
    AppData::recordNewOrder(second);
    flush();
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops()[0].domain, QStringLiteral("orders")) << "the row is shared, not made again";
}

// Sign-out resets the refresh while a pass of the old session is still running.
TEST_F(DesktopRefreshTest, APassOfASignedOutSessionNeitherFreshensTheNextNorTakesItsPass) {
    serverOrders(3);
    {
        SCOPED_TRACE("the old pass ends alone");
        server.holdNext(QStringLiteral("GET"), kOrders);
        auto pass = refresher().refreshAll();
        ASSERT_TRUE(waitHeld());
        refresher().reset();
        server.releaseHeld();
        runTask(std::move(pass));
        EXPECT_FALSE(refresher().busy());
        EXPECT_TRUE(refresher().stale()) << "nothing of the new session was refreshed";
        EXPECT_FALSE(refresher().lastRefreshedAt().has_value());
        EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/branches")).isEmpty())
            << "the old pass stopped at its next step";
    }
    {
        SCOPED_TRACE("the new session opens while it runs");
        server.clearRequests();
        server.holdNext(QStringLiteral("GET"), kOrders);
        auto pass = refresher().refreshAll();
        ASSERT_TRUE(waitHeld());
        refresher().reset();
        auto opening = refresher().refreshAll(); // the new shell's first pass
        runTask(std::move(opening));
        EXPECT_TRUE(refresher().busy());
        server.releaseHeld();
        runTask(std::move(pass));
        EXPECT_EQ(orderPagesAsked(), 2) << "the opening pass ran after the old one";
        EXPECT_FALSE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/branches")).isEmpty());
        EXPECT_FALSE(refresher().busy());
        EXPECT_FALSE(refresher().stale());
        EXPECT_TRUE(refresher().lastRefreshedAt().has_value());
    }
}

// The quit comes while a load waits for an answer the server holds beyond the shutdown's
// wait: the load ends there, failed, before the database closes, and sends nothing more.
// Left waiting, it would stay suspended past the event loop, its frames never freed.
TEST_F(DesktopRefreshTest, TheQuitEndsALoadTheServerHolds) {
    const QString gone = QStringLiteral("LOCAL-GONE");
    struct Case {
        const char *load;
        QString held;
        bool forgotten; // handed to fireAndForget rather than the desktop's pass
    };
    const Case cases[] = {
        {"the pass at an order page", kOrders, false},
        {"the pass at the check of an order gone from the server", kOrders + QLatin1Char('/') + gone, false},
        {"a forgotten load of the colours", QStringLiteral("/api/v1/shop/appearance"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.load);
        closeClient();
        openClient();
        serverOrders(3);
        AppData::orders().addFirst(order(gone, 40), false);
        flush();
        server.holdNext(QStringLiteral("GET"), c.held);
        std::optional<QCoro::Task<void>> pass;
        if (c.forgotten) fireAndForget(AppearanceSync::instance().refresh(), QStringLiteral("colours"));
        else pass.emplace(refresher().refreshAll());
        ASSERT_TRUE(waitHeld());

        runTask(appShutdown());
        const bool ended = c.forgotten ? forgottenTasksRunning() == 0 : pass->isReady();
        EXPECT_TRUE(ended) << "still waiting once the shutdown is done";
        EXPECT_FALSE(refresher().busy());
        for (const char *later : {"/api/v1/shop/branches", "/api/v1/shop/attendance/settings"})
            EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), QString::fromLatin1(later)).isEmpty())
                << "a step after the quit reached the server: " << later;
        resetQuitForTesting();
        if (ended) {
            server.dropHeld();
        } else {
            server.releaseHeld();
            waitUntil([&] { return c.forgotten ? forgottenTasksRunning() == 0 : pass->isReady(); });
        }
    }
}

TEST_F(DesktopRefreshTest, AnOfflinePassStillEnds) {
    const auto offline = [this] { return offlineClient(); };
    refresher().setClientFactory(offline);
    AppearanceSync::instance().setClientFactory(offline);
    runTask(refresher().refreshAll());
    EXPECT_FALSE(refresher().busy());
    EXPECT_FALSE(refresher().stale());
    EXPECT_TRUE(refresher().lastRefreshedAt().has_value());
    EXPECT_EQ(AppearanceSync::instance().error(), AppearanceSync::kOfflineMessage);
}

} // namespace
