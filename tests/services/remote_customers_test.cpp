/*
 * Runs the customers service, and the orders service where the two meet, against the fake server.
 * Each test builds or seeds records, runs a service call to its end with runTask, then checks the
 * answer, the recorded request or the shop's own lists. Expected customers pass through asKept,
 * because the server replaces the sent balance and order count with figures taken from the orders.
 * Writes carry an operation key, and a different one for each operation within a test.
 */
#include "api_paths.h"
#include "remote_fixture.h"

#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"

#include <functional>

using namespace corvela;
using namespace corvela::test;

namespace {


using RemoteCustomersTest = RemoteTest;

TEST_F(RemoteCustomersTest, CreateKeepsTheSentIdentifierOrLetsTheServerMakeOne) {
    RemoteCustomersService service(client());

    // The builder sends totalOrders 2, yet the kept customer has 0 and no last order date, since
    // the shop holds no orders. The body check below shows that the 2 did go out.
    const Customer kept = runTask(service.create(customer(QStringLiteral("CUS-1A2B3C4D")), QStringLiteral("OP-1")));
    EXPECT_EQ(kept, asKept(customer(QStringLiteral("CUS-1A2B3C4D")), 0, 0));
    EXPECT_EQ(server.requests().last().json(), Json::parse(R"({"publicId": "CUS-1A2B3C4D", "name": "Ama Mensah",
        "phone": "0244000111", "tier": "Gold", "address": null, "outstandingBalance": null, "totalOrders": 2,
        "lastOrderDate": null})"));

    // An empty identifier travels as a null publicId. The server then makes one, of which only the
    // CUS- start can be foretold.
    const Customer made = runTask(service.create(customer(QString(), QStringLiteral("Walk-in")), QStringLiteral("OP-2")));
    EXPECT_TRUE(server.requests().last().json()["publicId"].is_null());
    EXPECT_TRUE(made.id.startsWith(QStringLiteral("CUS-"))) << made.id.toStdString();
    EXPECT_EQ(made.name, QStringLiteral("Walk-in"));
}

TEST_F(RemoteCustomersTest, SearchSendsTheTextAsGivenAndAcceptsBothListForms) {
    RemoteCustomersService service(client());
    // 25 seeded customers and Kofi make 26, more than the page of 20 that a search asks for. Kofi
    // comes last, so a first page without a filter would not hold him.
    seed(shop().customers, 25, [](int i) { return customer(QStringLiteral("CUS-%1").arg(i)).toJson(); });
    shop().customers.push_back(customer(QStringLiteral("CUS-KOFI"), QStringLiteral("Kofi")).toJson());

    EXPECT_EQ(runTask(service.search(QString())).size(), 20);
    // The query is compared with its order, and the empty text must still go out as an empty
    // search value.
    const QList<QPair<QString, QString>> emptySearch{{"search", ""}, {"size", "20"}};
    EXPECT_EQ(server.requests().last().query, emptySearch);

    // The switch changes only how the fake wraps its list. The service must read the same single
    // customer from both forms.
    for (const bool bare : {false, true}) {
        shop().shapes.bareLists = bare;
        const QList<Customer> found = runTask(service.search(QStringLiteral("kofi")));
        ASSERT_EQ(found.size(), 1) << bare;
        EXPECT_EQ(found[0].id, QStringLiteral("CUS-KOFI"));
    }

    // An answer without data reads as no customers, but data of the wrong type is a FormatError.
    // Each queued answer serves the next GET on the path, so it has to be set just before its
    // search.
    server.respondNext(QStringLiteral("GET"), kCustomers, 200, R"({"message": "nothing"})");
    EXPECT_TRUE(runTask(service.search(QStringLiteral("x"))).isEmpty());
    server.respondNext(QStringLiteral("GET"), kCustomers, 200, R"({"data": "text"})");
    EXPECT_TRUE(errorOf<FormatError>(service.search(QStringLiteral("x"))));
}

TEST_F(RemoteCustomersTest, TheServerKnowsACustomerByTheirNumberInAnyOfItsUsualForms) {
    Customer akua = customer(QStringLiteral("CUS-AKUA"), QStringLiteral("Akua Owusu"));
    akua.phone = QStringLiteral("020 111 2233");
    shop().customers.push_back(akua.toJson());
    RemoteCustomersService customers(client());
    RemoteOrdersService orders(client());
    struct Case {
        const char *phone;
        bool known;
    };
    // The known forms all come down to the nine digits 201112233, alone or after 0 or 233, with
    // spaces or dashes between. 0201112234 differs in the last digit, and 1112233 is only the tail
    // of the number, which is not enough to name Akua.
    const Case cases[] = {
        {"0201112233", true},  {"+233 20 111 2233", true}, {"233201112233", true}, {"201112233", true},
        {"020-111-2233", true}, {"0201112234", false},      {"1112233", false},
    };
    for (const Case &c : cases) {
        // Numbers that should not match are left to the orders below, where a miss shows as a new
        // customer.
        if (!c.known) continue;
        const QList<Customer> found = runTask(customers.search(QString::fromUtf8(c.phone)));
        ASSERT_EQ(found.size(), 1) << c.phone;
        EXPECT_EQ(found[0].id, akua.id) << c.phone;
    }

    // An order naming the customer under this device's identifier and the number in
    // another form goes to the known customer, who stays as stored.
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phone);
        ++serial;
        // Order and customer identifiers are new in each round, and the name differs from the
        // stored one, so only the phone can lead to Akua.
        Order sent = order(QStringLiteral("TR-%1").arg(serial, 8, 10, QLatin1Char('0')));
        Customer named = customer(QStringLiteral("CUS-HERE%1").arg(serial), QStringLiteral("Akua O."));
        named.phone = QString::fromUtf8(c.phone);
        sent.customer = named;
        // Counted afresh in each round, because an order with an unknown number adds a customer
        // that stays for the rounds after it.
        const qsizetype before = qsizetype(shop().customers.size());
        const Order echo = runTask(orders.create(sent, QStringLiteral("OP-%1").arg(serial)));
        if (c.known) {
            EXPECT_EQ(echo.customer->id, akua.id);
            // The stored spelling, 020 111 2233, comes back and not the form the order was sent
            // with.
            EXPECT_EQ(echo.customer->phone, akua.phone);
            EXPECT_EQ(echo.customer->name, akua.name);
            EXPECT_EQ(qsizetype(shop().customers.size()), before);
        } else {
            EXPECT_NE(echo.customer->id, akua.id);
            EXPECT_EQ(echo.customer->phone, named.phone);
            EXPECT_EQ(qsizetype(shop().customers.size()), before + 1);
        }
    }
}

TEST_F(RemoteCustomersTest, DeleteIsRefusedWhileTheCustomerHasOrders) {
    RemoteCustomersService customers(client());
    RemoteOrdersService orders(client());
    const Customer ama = runTask(customers.create(customer(QStringLiteral("CUS-1A2B3C4D")), QStringLiteral("OP-1")));
    Order withAma = order(QStringLiteral("TR-1A2B3C4D"));
    withAma.customer = ama;
    runTask(orders.create(withAma, QStringLiteral("OP-2")));

    // The refusal must leave the customer in place: they still owe the order's 40, with one order
    // counted.
    const ApiError refused = apiErrorOf(customers.remove(ama.id, QStringLiteral("OP-3")));
    EXPECT_EQ(refused.code(), 409);
    EXPECT_EQ(runTask(customers.get(ama.id)), asKept(ama, 40, 1));

    runTask(orders.remove(withAma, QStringLiteral("OP-4")));
    // With the order gone the same removal goes through. The later one has a key of its own, so
    // its 404 answers a new request and not a repeat of OP-5.
    runTask(customers.remove(ama.id, QStringLiteral("OP-5")));
    EXPECT_EQ(apiErrorOf(customers.get(ama.id)).code(), 404);
    EXPECT_EQ(apiErrorOf(customers.remove(ama.id, QStringLiteral("OP-6"))).code(), 404);
}

// A customer's balance and order count are the server's, counted from the shop's orders:
// every answer that carries the customer (their own, the list, inside an order) follows
// new orders, payments, edits, status moves and deletes.
TEST_F(RemoteCustomersTest, TheServerKeepsEachCustomersBalanceAndOrderCountFromTheOrders) {
    RemoteCustomersService customers(client());
    RemoteOrdersService orders(client());
    const Customer ama = customer(QStringLiteral("CUS-00000001"));
    runTask(customers.create(ama, QStringLiteral("OP-C")));
    // order() already names CUS-00000001 as its customer, so the first two orders are Ama's
    // without further setup. Only Kofi's needs its customer replaced.
    Order first = order(QStringLiteral("TR-00000001"), 40);
    Order second = order(QStringLiteral("TR-00000002"), 25.5);
    Order kofis = order(QStringLiteral("TR-00000003"), 10);
    kofis.customer = customer(QStringLiteral("CUS-00000002"), QStringLiteral("Kofi Boateng"));
    runTask(customers.create(*kofis.customer, QStringLiteral("OP-K")));

    // Each call gives the next key, OP-1, OP-2 and so on. A key used twice would make the server
    // take the second write for a repeat of the first.
    int key = 0;
    const auto op = [&key] { return QStringLiteral("OP-%1").arg(++key); };
    // Another customer's order and payment, which Ama's figures never count.
    runTask(orders.create(kofis, op()));
    EXPECT_EQ(runTask(orders.recordPayment(kofis.id, op(), 4)).customer, asKept(kofis.customer, 6, 1));
    // One change and Ama's figures after it. The steps share the orders above and build on each
    // other, so they can't be reordered or run alone.
    struct Step {
        const char *what;
        std::function<Order()> act; // the answer that carries Ama, if any
        double owed;
        int count;
    };
    // Owed goes 40, then 40 + 25.5 = 65.5, then 45.5 after paying 20. Paying 50 on the order of 40
    // only clears it, so 5.5 is left and the extra 10 does not reduce the other order's debt.
    const Step steps[] = {
        {"a first order", [&] { return runTask(orders.create(first, op())); }, 40, 1},
        {"a second order", [&] { return runTask(orders.create(second, op())); }, 65.5, 2},
        {"a part payment", [&] { return runTask(orders.recordPayment(second.id, op(), 20)); }, 45.5, 2},
        {"a payment beyond the total", [&] { return runTask(orders.recordPayment(first.id, op(), 50)); }, 5.5, 2},
        {"a status move",
         [&] {
             setOrderStatus(second, OrderStatus::Delivered);
             return runTask(orders.update(second, op()));
         },
         5.5, 2},
        {"a dearer order",
         [&] {
             // The local copy was never given the 20 already paid, yet 30 - 20 = 10 is owed: the
             // update leaves the recorded payment standing. The item's price stays 25.5, so the
             // balance follows the order's amount.
             second.amount = 30;
             return runTask(orders.update(second, op()));
         },
         10, 2},
        {"a delete", [&] { runTask(orders.remove(first, op())); return runTask(orders.get(second.id)); }, 10, 1},
        {"the last delete", [&] { runTask(orders.remove(second, op())); return Order(); }, 0, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const Customer kept = asKept(ama, step.owed, step.count);
        const Order answer = step.act();
        // After the last delete no order is left to carry Ama, so that step returns an empty Order
        // and only the customer reads below are checked.
        if (!answer.id.isEmpty()) EXPECT_EQ(answer.customer, kept);
        EXPECT_EQ(runTask(customers.get(ama.id)), kept);
        const QList<Customer> listed = runTask(customers.search(QString()));
        // Ama was created before Kofi, and the positions checked below rest on that order. Kofi's
        // 6 and 1 must hold through all of Ama's steps.
        ASSERT_EQ(listed.size(), 2);
        EXPECT_EQ(listed[0], kept);
        EXPECT_EQ(listed[1], asKept(kofis.customer, 6, 1));
        for (const Order &o : runTask(orders.list()))
            if (o.customer->id == ama.id) EXPECT_EQ(o.customer, kept) << o.id.toStdString();
    }
}

TEST_F(RemoteCustomersTest, UpdateReplacesTheRecordUnderItsIdentifier) {
    RemoteCustomersService service(client());
    runTask(service.create(customer(QStringLiteral("CUS-1A2B3C4D")), QStringLiteral("OP-1")));
    Customer changed = customer(QStringLiteral("CUS-1A2B3C4D"), QStringLiteral("Ama Owusu"));
    changed.outstandingBalance = 12.5;
    // The balance is the server's to count: without orders nothing is owed.
    EXPECT_EQ(runTask(service.update(changed, QStringLiteral("OP-2"))), asKept(changed, 0, 0));
    EXPECT_EQ(server.requests().last().path, kCustomers + QStringLiteral("/CUS-1A2B3C4D"));
    // Finding the record by its new surname shows that the stored name was replaced, and the
    // one-element list shows that no second record was made.
    EXPECT_EQ(runTask(service.search(QStringLiteral("Owusu"))), QList<Customer>{asKept(changed, 0, 0)});
}

} // namespace
