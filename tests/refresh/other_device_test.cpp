// Another device of the shop changes orders through the server; this device's refresh
// brings what it did into the orders and into what each customer owes and their count,
// wherever nothing of theirs is queued here.

#include "refresh_fixture.h"

#include "customer_figures.h"

#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kKofi = QStringLiteral("CUS-KOFI");

class OtherDeviceTest : public RefreshTest {
protected:
    // Kofi's order of 40, made here and taken by the server.
    void SetUp() override {
        RefreshTest::SetUp();
        AppData::recordNewOrder(order(QStringLiteral("TR-1"), 40, kKofi));
        drain();
        ASSERT_TRUE(ops().empty());
    }

    // The other device: the same shop's server, through a client of its own.
    RemoteOrdersService other() { return RemoteOrdersService(client()); }

    void refresh() {
        runTask(DesktopRefresh::instance().refreshOrders());
        flush();
    }

    using Figures = OwedFigures;
    static Figures listed(const QString &id) { return listedFigures(id); }
    static Figures stored(const QString &id) { return storedFigures(id); }
    Figures onServer(const QString &id) { return serverFigures(client(), id); }
    static QStringList listedOrders() {
        QStringList ids;
        for (const Order &o : AppData::orders().orders()) ids << o.id;
        return ids;
    }
};

// A payment, a new order, a status move and a delete made at another counter each reach
// this device's list and what Kofi owes and his count, here and stored, at the next refresh.
TEST_F(OtherDeviceTest, AnotherCountersChangesReachTheFiguresAtTheNextRefresh) {
    struct Step {
        const char *name;
        std::function<void()> elsewhere;
        Figures figures;
        QStringList orders;
    };
    const Step steps[] = {
        {"a payment of 10", [&] { runTask(other().recordPayment(QStringLiteral("TR-1"), QStringLiteral("k-1"), 10)); },
         {30, 1}, {QStringLiteral("TR-1")}},
        {"a new order of 25",
         [&] { runTask(other().create(order(QStringLiteral("TR-2"), 25, kKofi), QStringLiteral("k-2"))); },
         {55, 2}, {QStringLiteral("TR-2"), QStringLiteral("TR-1")}},
        {"a status move",
         [&] {
             Order moved = runTask(other().get(QStringLiteral("TR-2")));
             moved.status = OrderStatus::Washing;
             runTask(other().update(moved, QStringLiteral("k-3")));
         },
         {55, 2}, {QStringLiteral("TR-2"), QStringLiteral("TR-1")}},
        {"a delete", [&] { runTask(other().remove(order(QStringLiteral("TR-1"), 40, kKofi), QStringLiteral("k-4"))); },
         {25, 1}, {QStringLiteral("TR-2")}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.elsewhere();
        EXPECT_EQ(onServer(kKofi), step.figures) << "the server's own sums";
        refresh();
        EXPECT_EQ(listed(kKofi), step.figures);
        EXPECT_EQ(stored(kKofi), step.figures);
        EXPECT_EQ(listedOrders(), step.orders);
        EXPECT_TRUE(ops().empty()) << "the server's copies log nothing";
    }
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-2"))->status, OrderStatus::Washing);
}

// What is queued here stays as this device has it: a payment made offline moves Kofi's
// figure from the server's and keeps its order, and an order changed here while the
// refresh reads is not let go.
TEST_F(OtherDeviceTest, AQueuedChangeKeepsTheFiguresAndOrdersOfThisDevice) {
    AppData::orders().recordPayment(QStringLiteral("TR-1"), 15);
    flush();
    runTask(other().create(order(QStringLiteral("TR-2"), 25, kKofi), QStringLiteral("k-2")));
    refresh();
    EXPECT_EQ(listed(kKofi), (Figures{50, 2})) << "the server's 65 in 2 orders, less the payment queued here";
    EXPECT_EQ(stored(kKofi), (Figures{50, 2}));
    EXPECT_EQ(listedOrders(), (QStringList{QStringLiteral("TR-2"), QStringLiteral("TR-1")}));
    drain();
    refresh();
    EXPECT_EQ(listed(kKofi), (Figures{50, 2})) << "sent, the server's sums are the device's";
    EXPECT_EQ(stored(kKofi), (Figures{50, 2}));

    // Deleted elsewhere while a payment waits here: the order stays with its payment.
    AppData::orders().recordPayment(QStringLiteral("TR-2"), 5);
    flush();
    runTask(other().remove(order(QStringLiteral("TR-2"), 25, kKofi), QStringLiteral("k-5")));
    refresh();
    EXPECT_TRUE(AppData::orders().contains(QStringLiteral("TR-2")));
}

// Orders taken elsewhere one after another list newest first here.
TEST_F(OtherDeviceTest, OrdersTakenElsewhereListNewestFirst) {
    for (const char *id : {"TR-A", "TR-B", "TR-C"})
        runTask(other().create(order(QString::fromLatin1(id), 10, kKofi), QStringLiteral("k-") + QLatin1String(id)));
    refresh();
    EXPECT_EQ(listedOrders(),
              (QStringList{QStringLiteral("TR-C"), QStringLiteral("TR-B"), QStringLiteral("TR-A"), QStringLiteral("TR-1")}));
}

// Only a read of the server's whole list lets an order go: with more than ten pages on
// the server, an order beyond them stays, and so does one the server still holds.
TEST_F(OtherDeviceTest, AnOrderBeyondWhatTheRefreshSawStays) {
    Json &list = shop().orders;
    for (int i = 0; i < 200; ++i) list.insert(list.begin(), order(QStringLiteral("SV-%1").arg(i), 10, kKofi).toJson());
    refresh();
    EXPECT_TRUE(AppData::orders().contains(QStringLiteral("TR-1"))) << "on the server past the 200 read";
    EXPECT_EQ(AppData::orders().orders().size(), 201);

    // Gone from the server while still past what the refresh reads: kept until seen gone.
    Json &now = shop().orders;
    ASSERT_EQ(now.back()["id"], "TR-1");
    now.erase(now.size() - 1);
    refresh();
    EXPECT_TRUE(AppData::orders().contains(QStringLiteral("TR-1")));
}

// A customer a manager made here whose order the server took, and whose answer (which gives them
// the server's identifier here) is still to come, while another counter takes an order
// for them: the refresh keeps them one customer, and an edit of them stays, and their
// order elsewhere comes here once their identifier has.
TEST_F(OtherDeviceTest, AnOrderElsewhereForACustomerNotYetReKeyedHereKeepsOneCustomer) {
    const QString phone = QStringLiteral("0244777000");
    const auto named = [&phone] {
        int n = 0;
        for (const Customer &c : AppData::customers().customers()) n += c.phone == phone;
        return n;
    };
    // A manager's customers reach the server inside their orders.
    const FakeUser manager = server.addStaffUser(tenant, QStringLiteral("0245550001"), QStringLiteral("4321"));
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, manager)));
    AppData::setStaffSessionFacts(QString::fromStdString(manager.id.get<std::string>()), manager.staffRole);
    Customer ama = customer(QStringLiteral("CUS-AMA-HERE"), QStringLiteral("Ama Here"));
    ama.phone = phone;
    Order first = order(QStringLiteral("TR-A1"), 30);
    first.customer = ama;
    Json busy = Json::object();
    busy["message"] = "Try again shortly";
    server.failAfterApplyingNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"), 503, busy);
    AppData::recordNewOrder(first);
    drain();
    ASSERT_FALSE(ops().empty()) << "the answer is still to come";
    Json theirs;
    for (const Json &record : shop().customers)
        if (record.value("phone", std::string()) == phone.toStdString()) theirs = record;
    ASSERT_TRUE(theirs.is_object());
    ASSERT_NE(QString::fromStdString(theirs["id"].get<std::string>()), ama.id) << "the server gave its own";

    Order second = order(QStringLiteral("TR-A2"), 20);
    second.customer = Customer::fromJson(theirs);
    runTask(other().create(second, QStringLiteral("k-a2")));
    refresh();
    EXPECT_EQ(named(), 1);
    Customer edited = *AppData::customers().byPhone(phone);
    edited.name = QStringLiteral("Ama Edited");
    ASSERT_TRUE(AppData::customers().update(edited));
    flush();
    EXPECT_EQ(named(), 1);

    drain();
    ASSERT_TRUE(ops().empty());
    refresh();
    EXPECT_EQ(named(), 1);
    const std::optional<Customer> now = AppData::customers().byPhone(phone);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->name, QStringLiteral("Ama Edited"));
    EXPECT_EQ(now->id, QString::fromStdString(theirs["id"].get<std::string>()));
    EXPECT_EQ(listed(now->id), (Figures{50, 2}));
    EXPECT_EQ(stored(now->id), (Figures{50, 2}));
    EXPECT_TRUE(AppData::orders().contains(QStringLiteral("TR-A2")));
    EXPECT_EQ(serverRecord(shop().customers, now->id)["name"], "Ama Edited");
}

} // namespace
