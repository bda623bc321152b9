// A manager renames a customer and then takes another order for them while the sync
// engine drains: the new name stays in the list and the database after every step, and
// reaches the server under the identifier the server gave the customer. Each seed delays
// the database worker, the server's answers and the user's steps by its own amounts.

#include "sync_fixture.h"

#include "core/db/customer_row_mappers.h"

#include <functional>

using namespace corvela;
using namespace corvela::test;
using namespace std::chrono_literals;

namespace {

class ManagerEditTest : public SyncTest {
protected:
    // Where the customer came from before the manager renames them.
    enum class Origin {
        server,  // the shop's customer, stored here from the server
        order,   // first met inside this manager's order, still on its way
        madeHere // added on this device: the server learns of them inside their next order
    };
    struct Case {
        const char *name;
        Origin origin;
    };

    void signInManager() {
        const FakeUser manager =
            server.addStaffUser(tenant, QStringLiteral("0245550001"), QStringLiteral("4321"), QStringLiteral("manager"));
        runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, manager)));
        AppData::setStaffSessionFacts(QString::fromStdString(manager.id.get<std::string>()), QStringLiteral("manager"));
    }

    // The server answers every request after a seeded delay.
    void delayServer(unsigned seed, int mostMs) {
        auto draws = std::make_shared<std::mt19937>(seed);
        server.setSchedule([draws, mostMs](const RecordedRequest &) {
            FakeShopServer::Fate fate;
            fate.delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, mostMs)(*draws));
            return fate;
        });
    }

    // The one customer with that phone, listed and stored, bears the name.
    static void expectSaved(const QString &phone, const QString &name, const char *step) {
        SCOPED_TRACE(step);
        flush();
        int listed = 0;
        for (const Customer &c : AppData::customers().customers()) {
            if (c.phone != phone) continue;
            ++listed;
            EXPECT_EQ(c.name.toStdString(), name.toStdString()) << "the list lost what the manager saved";
        }
        EXPECT_EQ(listed, 1) << "customers listed with the phone";
        const std::vector<CustomerRow> stored = runTask(AppData::db().read([phone](DbConnection &c) {
            return c.selectRows<CustomerRow>(
                QStringLiteral("SELECT * FROM \"customers\" WHERE \"phone\" = ? AND \"deleted\" = 0"), {phone});
        }));
        ASSERT_EQ(stored.size(), 1u) << "customers stored with the phone";
        EXPECT_EQ(stored[0].name.toStdString(), name.toStdString()) << "the database lost what the manager saved";
    }

    // What they owe and their count, listed and stored, are the server's sums of its
    // orders, not those of a queued edit's copy of the customer.
    void expectServersFigures(const QString &phone, const char *step) {
        SCOPED_TRACE(step);
        const Customer listed = *AppData::customers().byPhone(phone);
        const Customer stored = CustomerRowMapper::toModel(*runTask(AppData::db().customerByPublicId(listed.id)));
        const qsizetype count = shop().orders.ledger().ordersOf(listed.id);
        const double owed = shop().orders.ledger().owedBy(listed.id);
        for (const Customer &here : {listed, stored}) {
            EXPECT_EQ(here.totalOrders.value_or(-1), count) << "the order count";
            EXPECT_DOUBLE_EQ(here.outstandingBalance.value_or(-1), owed) << "what they owe";
        }
    }

    void runCase(const Case &c, unsigned seed) {
        std::mt19937 rng(seed * 31 + unsigned(c.origin));
        const auto step = [&rng] { return std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(rng)); };
        const QString phone = QStringLiteral("02441%1").arg(seed, 5, 10, QLatin1Char('0'));
        Customer yaw = customer(QStringLiteral("CUS-M%1").arg(seed, 7, 10, QLatin1Char('0')), QStringLiteral("Yaw Boadu"));
        yaw.phone = phone;
        const QString first = QStringLiteral("TR-M%1A").arg(seed, 6, 10, QLatin1Char('0'));
        const QString second = QStringLiteral("TR-M%1B").arg(seed, 6, 10, QLatin1Char('0'));
        QStringList orders;
        if (c.origin == Origin::server) {
            shop().customers.push_back(yaw.toJson());
            AppData::customers().add(yaw, false);
        } else if (c.origin == Origin::madeHere) {
            AppData::customers().add(yaw);
        } else {
            Order o = order(first);
            o.customer = yaw;
            AppData::recordNewOrder(o);
            orders << first;
        }
        expectSaved(phone, yaw.name, "before the edit");

        delayWorker(rng(), 40ms);
        delayServer(rng(), 60);
        // A new-order form opened before the edit still holds the old name.
        const Customer inForm = *AppData::customers().byPhone(phone);
        auto running = OpLogSync::drainAll();
        pause(step());

        Customer edited = *AppData::customers().byPhone(phone);
        edited.name = QStringLiteral("Yaw Boadu Jnr");
        ASSERT_TRUE(AppData::customers().update(edited));
        expectSaved(phone, edited.name, "renamed");
        pause(step());
        expectSaved(phone, edited.name, "while the drain goes on");

        Order next = order(second, 25);
        next.customer = seed % 2 ? inForm : *AppData::customers().byPhone(phone);
        AppData::recordNewOrder(next);
        orders << second;
        expectSaved(phone, edited.name, "a second order");
        // Renamed again before the order goes: the later name must not go first.
        edited = *AppData::customers().byPhone(phone);
        edited.name = QStringLiteral("Yaw K. Boadu Jnr");
        ASSERT_TRUE(AppData::customers().update(edited));
        auto again = OpLogSync::drainAll();
        pause(step());
        expectSaved(phone, edited.name, "the second order on its way");
        runTask(std::move(running));
        runTask(std::move(again));
        expectSaved(phone, edited.name, "the drains ended");

        setWorkerJobDelayForTesting({});
        server.setSchedule(nullptr);
        drain();
        expectSaved(phone, edited.name, "sent");
        EXPECT_TRUE(ops().empty()) << ops().size() << " operations left";

        // The server holds the new name under the identifier this device lists now, and
        // every order names that customer.
        const QString id = AppData::customers().byPhone(phone)->id;
        int onServer = 0;
        for (const Json &record : shop().customers) {
            if (record.value("phone", std::string()) != phone.toStdString()) continue;
            ++onServer;
            EXPECT_EQ(record.value("id", std::string()), id.toStdString());
            EXPECT_EQ(record.value("name", std::string()), "Yaw K. Boadu Jnr") << "the server lost the edit";
        }
        EXPECT_EQ(onServer, 1) << "customers with the phone on the server";
        for (const QString &orderId : orders)
            EXPECT_EQ(serverRecord(shop().orders, orderId)["customer"]["id"], id.toStdString()) << orderId.toStdString();
        expectServersFigures(phone, "sent");
    }
};

TEST_F(ManagerEditTest, ARenameOutlivesTheNextOrdersAnswerHereAndOnTheServer) {
    constexpr Case kCases[] = {{"a customer of the server", Origin::server},
                               {"a customer met in an order on its way", Origin::order},
                               {"a customer added on this device", Origin::madeHere}};
    for (const Case &c : kCases) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            closeClient();
            openClient();
            signInManager();
            runCase(c, seed);
        }
    }
}

// A server that refuses the manager's edit leaves it for review, and the device keeps
// the edit through the next order's answer.
TEST_F(ManagerEditTest, ARefusedEditWaitsForReviewAndStaysHere) {
    signInManager();
    Customer yaw = customer(QStringLiteral("CUS-REFUSED1"), QStringLiteral("Yaw Boadu"));
    shop().customers.push_back(yaw.toJson());
    AppData::customers().add(yaw, false);
    Customer edited = yaw;
    edited.name = QStringLiteral("Yaw Boadu Jnr");
    ASSERT_TRUE(AppData::customers().update(edited));
    Order next = order(QStringLiteral("TR-REFUSED"));
    next.customer = edited;
    AppData::recordNewOrder(next);
    Json refusal = Json::object();
    refusal["message"] = "Access denied";
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/customers/CUS-REFUSED1"), 403, refusal);
    drain();

    const std::vector<OpLogEntry> left = ops();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].domain, QStringLiteral("customers"));
    EXPECT_EQ(left[0].state, QStringLiteral("failed"));
    EXPECT_TRUE(serverRecord(shop().orders, QStringLiteral("TR-REFUSED")).is_object());
    expectSaved(yaw.phone, edited.name, "refused, the order answered");
    expectServersFigures(yaw.phone, "refused, the order answered");
    EXPECT_EQ(serverRecord(shop().customers, yaw.id)["name"], "Yaw Boadu");

    runTask(OpLogSync::retryFailed(left[0].opId));
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(serverRecord(shop().customers, yaw.id)["name"], "Yaw Boadu Jnr");
    expectSaved(yaw.phone, edited.name, "sent on review");
}

} // namespace
