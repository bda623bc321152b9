// Answers folded back into the local data, and what a fold-back that cannot be taken in,
// or a trip that fails, leaves behind.

#include "sync_fixture.h"

using namespace corvela;
using namespace corvela::test;

namespace {

class FoldBackTest : public SyncTest {
protected:
    static void onWorker(const QString &sql) {
        runTask(AppData::db().read([sql](DbConnection &c) { c.exec(sql); }));
    }
    static std::optional<CustomerRow> storedCustomer(const QString &id) {
        return runTask(AppData::db().customerByPublicId(id));
    }
};

// An unreadable row of another record can name no customer: the server's new identifier
// is still taken in, and the later orders of that customer go out under it.
TEST_F(FoldBackTest, AReKeyingAnswerIsTakenInWhileAnotherRecordsRowIsUnreadable) {
    AppData::customers().add(customer(QStringLiteral("CUS-L1")), false);
    AppData::orders().addFirst(order(QStringLiteral("RK-1"), 40, QStringLiteral("CUS-L1")), false);
    flush();
    queueRawText(QStringLiteral("OP-BAD"), QStringLiteral("branches"), QStringLiteral("BR-9"), QStringLiteral("update"),
                 QStringLiteral("{not json"));
    queueRaw(QStringLiteral("OP-RK1"), QStringLiteral("orders"), QStringLiteral("RK-1"), QStringLiteral("create"),
             order(QStringLiteral("RK-1"), 40, QStringLiteral("CUS-L1")).toJson());
    queueRaw(QStringLiteral("OP-RK2"), QStringLiteral("orders"), QStringLiteral("RK-2"), QStringLiteral("create"),
             order(QStringLiteral("RK-2"), 25, QStringLiteral("CUS-L1")).toJson());
    // The scripted answer applies nothing: the server holds the customer it names.
    shop().customers.push_back(customer(QStringLiteral("CUS-S1")).toJson());
    Json answer = Json::object();
    answer["data"] = order(QStringLiteral("RK-1"), 40, QStringLiteral("CUS-S1")).toJson();
    server.respondNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"), 201,
                       QByteArray::fromStdString(answer.dump()));
    drain();

    EXPECT_FALSE(op(QStringLiteral("OP-RK1"))) << "the answer was refused";
    EXPECT_EQ(op(QStringLiteral("OP-BAD"))->state, QStringLiteral("failed"));
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("RK-1"))->customer->id, QStringLiteral("CUS-S1"));
    EXPECT_TRUE(storedCustomer(QStringLiteral("CUS-S1")));
    const Json second = serverRecord(shop().orders, QStringLiteral("RK-2"));
    ASSERT_TRUE(second.is_object());
    EXPECT_EQ(second["customer"]["id"], "CUS-S1");
}

// A re-keying undone by the fold-back's savepoint leaves the worker's key of the customer
// as the rows have it: a later write by the server's identifier touches no other row.
TEST_F(FoldBackTest, AnUndoneReKeyingLeavesNoKeyToTheOldRow) {
    AppData::customers().add(customer(QStringLiteral("CUS-L6"), QStringLiteral("Kept Name")), false);
    flush();
    auto adoption = std::make_shared<DriftCustomersRepository::Adoption>(AppData::customers().orderCustomerAdoption(
        QStringLiteral("CUS-L6"), customer(QStringLiteral("CUS-S6")), QStringLiteral("OP-R6"), false, true, HeardAt::now()));
    ASSERT_TRUE(adoption->work);
    auto undone = [adoption](DbConnection &c) {
        c.exec(QStringLiteral("SAVEPOINT fold_back"));
        adoption->work(c);
        c.exec(QStringLiteral("ROLLBACK TO fold_back"));
        c.exec(QStringLiteral("RELEASE fold_back"));
    };
    runTask(AppData::db().transaction(std::move(undone)));
    ASSERT_TRUE(storedCustomer(QStringLiteral("CUS-L6")));
    EXPECT_FALSE(storedCustomer(QStringLiteral("CUS-S6")));

    AppData::customers().deleteCustomer(QStringLiteral("CUS-S6"));
    flush();
    const std::optional<CustomerRow> kept = storedCustomer(QStringLiteral("CUS-L6"));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->deleted) << "the write meant for the server's identifier reached the old row";
}

// A shop-profile request carries no key: once answered, the row is not sent again after its
// removal failed, so a change made elsewhere in between stays. Signed out, the next drain
// still takes the row out, before a quit would forget that it was answered.
TEST_F(FoldBackTest, AnAnsweredShopProfileRowIsNotSentAgainAfterAFailedTrip) {
    for (const bool signedOut : {false, true}) {
        SCOPED_TRACE(signedOut ? "signed out, then a new start" : "signed in");
        const int putsBefore = shopPuts();
        ShopProfile profile;
        profile.shopName = signedOut ? QStringLiteral("Quiet Laundry") : QStringLiteral("Bright Laundry");
        profile.phone = QStringLiteral("0240000001");
        AppData::shop().save(profile);
        flush();
        const QString row = lastOp().opId;
        onWorker(QStringLiteral("CREATE TEMP TRIGGER failing BEFORE DELETE ON op_log WHEN old.op_id = '%1'"
                                " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                     .arg(row));
        drain();
        ASSERT_TRUE(op(row));
        EXPECT_TRUE(OpLogSync::lastError().value_or(QString()).startsWith(QStringLiteral("Sync paused: ")));

        shop().profile["location"] = "Osu"; // another device, between the two drains
        onWorker(QStringLiteral("DROP TRIGGER failing"));
        const int before = OpLogSync::completedRevision();
        if (signedOut) {
            runTask(AuthTokenStore().clear());
            drain();
            EXPECT_FALSE(op(row)) << "the answered row waits for a sign-in";
            // A new process, signed in again.
            OpLogSync::resetForTesting();
            OpLogSync::setClientFactory([this] { return client(); });
            runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner)));
            drain();
        } else {
            drain();
            EXPECT_GT(OpLogSync::completedRevision(), before);
        }
        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(shopPuts(), putsBefore + 1);
        EXPECT_EQ(shop().profile["location"], "Osu");
        EXPECT_EQ(shop().profile["shopName"], profile.shopName.toStdString());
    }
}

// An answer stored in a trip that then rolls back leaves no row keys behind: the next order
// of a customer the trip had added must get a customers row of its own, not the key of
// the row that was undone.
TEST_F(FoldBackTest, AnOrderAfterARolledBackEchoFindsItsCustomerStored) {
    AppData::orders().addFirst(order(QStringLiteral("EK-1")), false);
    flush();
    Customer walkedIn;
    walkedIn.name = QStringLiteral("Kofi Boateng");
    walkedIn.phone = QStringLiteral("0277000991");
    Order answered = *AppData::orders().byId(QStringLiteral("EK-1"));
    answered.customer = walkedIn;
    DriftOrdersRepository::Echo echo = AppData::orders().newEcho();
    auto undone = [echo, answered](DbConnection &db) mutable {
        echo.store(db, answered);
        throw std::runtime_error("disk I/O error");
    };
    EXPECT_ANY_THROW(runTask(AppData::db().transaction(std::move(undone))));

    Order later = order(QStringLiteral("EK-2"));
    later.customer = walkedIn;
    AppData::orders().addFirst(later, false);
    flush();
    const std::optional<OrderRow> row = runTask(AppData::db().orderByPublicId(QStringLiteral("EK-2")));
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->customerUuid);
    const QHash<QString, CustomerRow> customers = runTask(AppData::db().customersByUuid());
    ASSERT_TRUE(customers.contains(*row->customerUuid)) << "the order names a customers row that was undone";
    EXPECT_EQ(customers[*row->customerUuid].name, walkedIn.name);
}

} // namespace
