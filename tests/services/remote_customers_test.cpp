#include "api_paths.h"
#include "remote_fixture.h"

#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"

using namespace corvela;
using namespace corvela::test;

namespace {


using RemoteCustomersTest = RemoteTest;

TEST_F(RemoteCustomersTest, CreateKeepsTheSentIdentifierOrLetsTheServerMakeOne) {
    RemoteCustomersService service(client());

    const Customer kept = runTask(service.create(customer(QStringLiteral("CUS-1A2B3C4D")), QStringLiteral("OP-1")));
    EXPECT_EQ(kept, customer(QStringLiteral("CUS-1A2B3C4D")));
    EXPECT_EQ(server.requests().last().json(), Json::parse(R"({"publicId": "CUS-1A2B3C4D", "name": "Ama Mensah",
        "phone": "0244000111", "tier": "Gold", "address": null, "outstandingBalance": null, "totalOrders": 2,
        "lastOrderDate": null})"));

    const Customer made = runTask(service.create(customer(QString(), QStringLiteral("Walk-in")), QStringLiteral("OP-2")));
    EXPECT_TRUE(server.requests().last().json()["publicId"].is_null());
    EXPECT_TRUE(made.id.startsWith(QStringLiteral("CUS-"))) << made.id.toStdString();
    EXPECT_EQ(made.name, QStringLiteral("Walk-in"));
}

TEST_F(RemoteCustomersTest, SearchSendsTheTextAsGivenAndAcceptsBothListForms) {
    RemoteCustomersService service(client());
    seed(shop().customers, 25, [](int i) { return customer(QStringLiteral("CUS-%1").arg(i)).toJson(); });
    shop().customers.push_back(customer(QStringLiteral("CUS-KOFI"), QStringLiteral("Kofi")).toJson());

    EXPECT_EQ(runTask(service.search(QString())).size(), 20);
    const QList<QPair<QString, QString>> emptySearch{{"search", ""}, {"size", "20"}};
    EXPECT_EQ(server.requests().last().query, emptySearch);

    for (const bool bare : {false, true}) {
        shop().shapes.bareLists = bare;
        const QList<Customer> found = runTask(service.search(QStringLiteral("kofi")));
        ASSERT_EQ(found.size(), 1) << bare;
        EXPECT_EQ(found[0].id, QStringLiteral("CUS-KOFI"));
    }

    server.respondNext(QStringLiteral("GET"), kCustomers, 200, R"({"message": "nothing"})");
    EXPECT_TRUE(runTask(service.search(QStringLiteral("x"))).isEmpty());
    server.respondNext(QStringLiteral("GET"), kCustomers, 200, R"({"data": "text"})");
    EXPECT_TRUE(errorOf<FormatError>(service.search(QStringLiteral("x"))));
}

TEST_F(RemoteCustomersTest, DeleteIsRefusedWhileTheCustomerHasOrders) {
    RemoteCustomersService customers(client());
    RemoteOrdersService orders(client());
    const Customer ama = runTask(customers.create(customer(QStringLiteral("CUS-1A2B3C4D")), QStringLiteral("OP-1")));
    Order withAma = order(QStringLiteral("TR-1A2B3C4D"));
    withAma.customer = ama;
    runTask(orders.create(withAma, QStringLiteral("OP-2")));

    const ApiError refused = apiErrorOf(customers.remove(ama.id, QStringLiteral("OP-3")));
    EXPECT_EQ(refused.code(), 409);
    EXPECT_EQ(runTask(customers.get(ama.id)), ama);

    runTask(orders.remove(withAma, QStringLiteral("OP-4")));
    runTask(customers.remove(ama.id, QStringLiteral("OP-5")));
    EXPECT_EQ(apiErrorOf(customers.get(ama.id)).code(), 404);
    EXPECT_EQ(apiErrorOf(customers.remove(ama.id, QStringLiteral("OP-6"))).code(), 404);
}

TEST_F(RemoteCustomersTest, UpdateReplacesTheRecordUnderItsIdentifier) {
    RemoteCustomersService service(client());
    runTask(service.create(customer(QStringLiteral("CUS-1A2B3C4D")), QStringLiteral("OP-1")));
    Customer changed = customer(QStringLiteral("CUS-1A2B3C4D"), QStringLiteral("Ama Owusu"));
    changed.outstandingBalance = 12.5;
    EXPECT_EQ(runTask(service.update(changed, QStringLiteral("OP-2"))), changed);
    EXPECT_EQ(server.requests().last().path, kCustomers + QStringLiteral("/CUS-1A2B3C4D"));
    EXPECT_EQ(runTask(service.search(QStringLiteral("Owusu"))), QList<Customer>{changed});
}

} // namespace
