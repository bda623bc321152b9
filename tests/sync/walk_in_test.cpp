/*
 * Sends walk-in orders from the local data layer to the test server and checks that both sides end
 * up with one and the same Guest customer. Orders go in through AppData, then flush() and drain()
 * run in that order, and ops() must be empty before the final comparisons. Reloading the caches
 * afterwards checks that the agreement holds for reloaded data too.
 */
#include "sync_fixture.h"

#include "features/orders/data/remote_orders_service.h"

using namespace corvela;
using namespace corvela::test;

namespace {

class WalkInTest : public SyncTest {
protected:
    static Order walkIn(const QString &id) {
        Order o = order(id);
        o.customer = Customer::guest();
        return o;
    }
    // Reads the stored order back through RemoteOrdersService, so the id has the form the app
    // itself would see. A missing record gives a readable text in place of an id, so the
    // comparison fails with a clear message. The stored order must have a customer, because it is
    // dereferenced here.
    QString serverCustomerOf(const QString &orderId) {
        const Json stored = serverRecord(shop().orders, orderId);
        if (!stored.is_object()) return QStringLiteral("(not on the server)");
        return RemoteOrdersService::orderFromBackend(stored).customer->id;
    }
    static QStringList localGuests() {
        QStringList ids;
        for (const Customer &c : AppData::customers().customers())
            if (c.isGuest()) ids << c.id;
        return ids;
    }
    QStringList serverGuests() {
        QStringList ids;
        // Guests are found by name, because the id is what the tests want to learn. A record
        // without an id adds an empty string, so it still counts towards the size.
        for (const Json &c : shop().customers)
            if (c.value("name", std::string()) == "Guest") ids << QString::fromStdString(c.value("id", std::string()));
        return ids;
    }
};

// Walk-in orders queued before the server named their Guest, and one after: the server
// keeps each as it was sent, and so does this computer, also after a reload.
TEST_F(WalkInTest, WalkInOrdersShowTheCustomerTheServerHolds) {
    const QStringList before{QStringLiteral("TR-W1"), QStringLiteral("TR-W2"), QStringLiteral("TR-W3")};
    for (const QString &id : before) AppData::recordNewOrder(walkIn(id));
    // Kept in a variable because the update after the first sync starts from this object, which
    // was built before the server named the Guest.
    Order moved = walkIn(QStringLiteral("TR-W4"));
    AppData::recordNewOrder(moved);
    flush();
    drain();
    ASSERT_TRUE(ops().empty());
    // Must stop the test on failure, since the next check reads element 0.
    ASSERT_EQ(serverGuests().size(), 1);
    EXPECT_FALSE(serverGuests()[0].isEmpty()) << "the server named the Guest";
    AppData::recordNewOrder(walkIn(QStringLiteral("TR-W5")));
    setOrderStatus(moved, OrderStatus::Washing);
    AppData::orders().update(moved);
    flush();
    drain();
    ASSERT_TRUE(ops().empty());

    const QStringList all{QStringLiteral("TR-W1"), QStringLiteral("TR-W2"), QStringLiteral("TR-W3"),
                          QStringLiteral("TR-W4"), QStringLiteral("TR-W5")};
    for (const QString &id : all)
        EXPECT_EQ(AppData::orders().byId(id)->customer->id, serverCustomerOf(id)) << id.toStdString() << " as listed";
    EXPECT_EQ(localGuests(), serverGuests());

    runTask(AppData::reloadCaches(false));
    for (const QString &id : all) {
        EXPECT_EQ(AppData::orders().byId(id)->customer->id, serverCustomerOf(id)) << id.toStdString() << " after a reload";
        EXPECT_TRUE(AppData::orders().byId(id)->customer->isGuest());
    }
    EXPECT_EQ(localGuests(), serverGuests()) << "one Guest, under the server's identifier";
    EXPECT_EQ(serverGuests().size(), 1);
}

// The Guest the server named stays the one Guest after a restart, also when no walk-in
// order is left to point to it: the next walk-in joins it instead of queueing a new one.
TEST_F(WalkInTest, AWalkInAfterARestartWithNoWalkInOrderLeftJoinsTheNamedGuest) {
    AppData::recordNewOrder(walkIn(QStringLiteral("TR-G1")));
    flush();
    drain();
    ASSERT_EQ(serverGuests().size(), 1);
    const QStringList named = serverGuests();
    AppData::orders().deleteOrder(QStringLiteral("TR-G1"));
    flush();
    drain();
    ASSERT_TRUE(ops().empty());

    runTask(AppData::reloadCaches(false));
    AppData::recordNewOrder(walkIn(QStringLiteral("TR-G2")));
    flush();
    // The queue is inspected between flush() and drain(): after drain() it is expected to be
    // empty, and a second Guest could no longer be seen in it.
    for (const OpLogEntry &row : ops()) EXPECT_NE(row.domain, QStringLiteral("customers")) << "a second Guest queued";
    drain();
    ASSERT_TRUE(ops().empty());
    EXPECT_EQ(serverGuests(), named);
    EXPECT_EQ(serverCustomerOf(QStringLiteral("TR-G2")), AppData::orders().byId(QStringLiteral("TR-G2"))->customer->id);

    runTask(AppData::reloadCaches(false));
    EXPECT_EQ(localGuests(), named) << "one Guest, under the server's identifier";
    EXPECT_TRUE(AppData::orders().byId(QStringLiteral("TR-G2"))->customer->isGuest());
}

} // namespace
