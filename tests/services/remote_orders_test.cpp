/*
 * Runs the orders service against the fake server: the life of one order, list filters, payments,
 * customer keys and malformed answers. The tests look at both ends, the order the service returns
 * and the request or stored order on the server. Payments get the closest look, because a lost
 * answer leads to a second sending and only the operation key keeps the amount from being added
 * twice.
 */
#include "api_paths.h"
#include "remote_fixture.h"

#include "features/orders/data/remote_orders_service.h"

using namespace corvela;
using namespace corvela::test;

namespace {


using RemoteOrdersTest = RemoteTest;

TEST_F(RemoteOrdersTest, CreatesReadsUpdatesAndDeletesUnderTheClientsIdentifier) {
    // The echo is compared whole: the order's customer keeps the identifier it was sent with.
    server.setKeepOrderCustomerIds(true);
    RemoteOrdersService service(client());
    const Order local = order(QStringLiteral("TR-1A2B3C4D"));

    const Order echo = runTask(service.create(local, QStringLiteral("OP-1")));
    // Creating and updating go through the /mobile paths, while reads and payments use the plain
    // order path.
    const RecordedRequest created = server.requestsTo(QStringLiteral("POST"), kOrders + QStringLiteral("/mobile")).last();
    EXPECT_EQ(created.json(), local.toJson());
    EXPECT_EQ(echo.id, local.id);
    EXPECT_EQ(echo.customer, local.customer);
    EXPECT_EQ(echo.items, local.items);

    EXPECT_EQ(runTask(service.get(local.id)).notes, local.notes);

    // The change is made on a copy, so local keeps the identifier and values of the first sending.
    Order changed = local;
    setOrderStatus(changed, OrderStatus::Ready);
    const Order updated = runTask(service.update(changed, QStringLiteral("OP-2")));
    EXPECT_EQ(updated.status, OrderStatus::Ready);
    EXPECT_EQ(server.requestsTo(QStringLiteral("PUT"), kOrders + QStringLiteral("/mobile/TR-1A2B3C4D")).size(), 1);

    runTask(service.remove(changed, QStringLiteral("OP-3")));
    EXPECT_TRUE(shop().orders.empty());
    EXPECT_EQ(apiErrorOf(service.get(local.id)).code(), 404);
}

TEST_F(RemoteOrdersTest, ListSendsOnePageWithItsFilters) {
    // Numbers 0 to 24 give 25 orders, and every fifth, from 0 to 20, is Ready, which makes five.
    seed(shop().orders, 25, [](int i) {
        Order o = order(QStringLiteral("TR-%1").arg(i, 8, 10, QLatin1Char('0')));
        if (i % 5 == 0) setOrderStatus(o, OrderStatus::Ready);
        return o.toJson();
    });
    RemoteOrdersService service(client());
    struct Case {
        OrderListOptions options;
        QList<QPair<QString, QString>> query;
        int count;
    };
    // Page 1 holds the 5 orders left after the first 20. The text TR-0000001 matches TR-00000010
    // to TR-00000019, ten in all, but not TR-00000001, which has one more zero before its 1. An
    // empty search is left out of the query, unlike in the customer search.
    const Case cases[] = {
        {{}, {{"page", "0"}, {"size", "20"}}, 20},
        {{1, std::nullopt, std::nullopt}, {{"page", "1"}, {"size", "20"}}, 5},
        {{0, QString(), OrderStatus::Ready}, {{"page", "0"}, {"size", "20"}, {"status", "Ready"}}, 5},
        {{0, QStringLiteral("TR-0000001"), std::nullopt},
         {{"page", "0"}, {"size", "20"}, {"search", "TR-0000001"}}, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.last().first.toStdString());
        EXPECT_EQ(runTask(service.list(c.options)).size(), c.count);
        EXPECT_EQ(server.requests().last().query, c.query);
    }
}

TEST_F(RemoteOrdersTest, PaymentGoesRoundedAndARepeatedKeyAppliesItOnce) {
    shop().orders.push_back(order(QStringLiteral("TR-1A2B3C4D"), 100).toJson());
    RemoteOrdersService service(client());
    const QString path = kOrders + QStringLiteral("/TR-1A2B3C4D/payments");

    // The answer is lost after the server applied the payment (also for the network layer's
    // own resend); the replay sends the same key.
    server.dropAnswerNext(QStringLiteral("POST"), path, FakeShopServer::kAlways);
    EXPECT_EQ(apiErrorOf(service.recordPayment(QStringLiteral("TR-1A2B3C4D"), QStringLiteral("OP-PAY"), 12.346))
                  .code(),
              ApiError::kOffline);
    // The fault lasts until it is cleared, so without this the replay would lose its answer as
    // well.
    server.clearFaults();
    const Order paid = runTask(service.recordPayment(QStringLiteral("TR-1A2B3C4D"), QStringLiteral("OP-PAY"), 12.346));
    // 12.346 goes out as 12.35. Had the repeats been added up, the order would show at least 24.70
    // paid.
    EXPECT_DOUBLE_EQ(paid.amountPaid, 12.35);
    EXPECT_DOUBLE_EQ(shop().orders[0]["amountPaid"].get<double>(), 12.35);

    const QList<RecordedRequest> sent = server.requestsTo(QStringLiteral("POST"), path);
    // At least one request from each of the two calls; resends by the network layer may add more,
    // so the exact number is left open.
    ASSERT_GE(sent.size(), 2);
    for (const RecordedRequest &r : sent) {
        // Compared as bytes, so the rounding must be done before the body is written and every
        // sending must carry the same text.
        EXPECT_EQ(r.body, QByteArray(R"({"amount":12.35})"));
        EXPECT_EQ(r.idempotencyKey, QStringLiteral("OP-PAY"));
    }

    // Another operation is another payment.
    runTask(service.recordPayment(QStringLiteral("TR-1A2B3C4D"), QStringLiteral("OP-PAY-2"), 0.005));
    // 0.005 rounds up to 0.01, and under its new key it is added: 12.35 + 0.01 = 12.36.
    EXPECT_DOUBLE_EQ(shop().orders[0]["amountPaid"].get<double>(), 12.36);
}

TEST(RemoteOrdersService, AmountsAreRoundedHalfAwayFromZero) {
    // 1.005 and 2.675 are stored just below the tie.
    const std::pair<double, double> cases[] = {{12.346, 12.35}, {12.344, 12.34}, {0.125, 0.13}, {-0.125, -0.13},
                                               {1.005, 1.0},    {2.675, 2.67},   {10, 10}};
    // 0.125 and -0.125 are exact in binary, so they are real ties and move away from zero, to 0.13
    // and -0.13.
    for (const auto &[amount, sent] : cases) EXPECT_DOUBLE_EQ(RemoteOrdersService::roundedAmount(amount), sent) << amount;
}

TEST_F(RemoteOrdersTest, ReadsTheServersOtherCustomerKeys) {
    // Makes the fake name the order's customer by its other key. The single read and the list must
    // both still find the customer.
    shop().shapes.clientKey = true;
    shop().orders.push_back(order(QStringLiteral("TR-1A2B3C4D")).toJson());
    RemoteOrdersService service(client());
    const Order read = runTask(service.get(QStringLiteral("TR-1A2B3C4D")));
    EXPECT_TRUE(server.requests().last().body.isEmpty());
    // The builder gives every order the same customer whatever its identifier, so an order with an
    // empty one serves as the expected value.
    EXPECT_EQ(read.customer, order(QString()).customer);
    EXPECT_EQ(runTask(service.list()).first().customer, order(QString()).customer);
}

TEST_F(RemoteOrdersTest, PayloadsOfTheWrongShapeAreFormatErrors) {
    RemoteOrdersService service(client());
    const QString one = kOrders + QStringLiteral("/TR-1");
    struct Case {
        const char *what;
        QString path;
        QByteArray body;
    };
    const Case cases[] = {
        {"data that is a list", one, R"({"data": [1]})"},
        {"no data", one, R"({"message": "ok"})"},
        {"content that is not a list", kOrders, R"({"data": {"content": {}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.respondNext(QStringLiteral("GET"), c.path, 200, c.body);
        // The path tells which call to make: the list for kOrders, a single read for the others.
        // Each call uses up the answer queued just above.
        if (c.path == kOrders)
            EXPECT_TRUE(errorOf<FormatError>(service.list()));
        else
            EXPECT_TRUE(errorOf<FormatError>(service.get(QStringLiteral("TR-1"))));
    }
    // A list answer without content is an empty page.
    server.respondNext(QStringLiteral("GET"), kOrders, 200, R"({"data": {"last": true}})");
    EXPECT_TRUE(runTask(service.list()).isEmpty());
}

} // namespace
