/*
 * Checks the figures kept for each customer: number of orders, balance owed and month of the last
 * order. The first test follows one customer through a few chosen writes. The second makes a long
 * seeded run of writes and, after every step, compares the customers as answered with a count made
 * here from the stored orders. That count shares the order parsing and month reading with the
 * program but not the server's running tallies, so an error in keeping those shows up.
 */
#include "remote_fixture.h"

#include "features/analytics/models/order_months.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"

#include <QDate>

#include <cmath>
#include <random>

using namespace corvela;
using namespace corvela::test;

namespace {

using CustomerFiguresTest = RemoteTest;

// Takes a copy, so the order passed in keeps its own date and can be used again.
Order dated(Order o, const QString &date) {
    o.date = date;
    return o;
}

// The last order's month is the latest month of the customer's orders, whoever took them
// and in whatever sequence they came.
TEST_F(CustomerFiguresTest, TheLastOrderMonthFollowsTheCustomersOrders) {
    RemoteCustomersService customers(client());
    const Customer ama = runTask(customers.create(customer(QStringLiteral("CUS-00000001")), QStringLiteral("OP-C")));
    EXPECT_EQ(ama.lastOrderDate, std::nullopt);

    // Two orders taken by a manager, then read by the owner.
    const FakeUser manager = server.addStaffUser(tenant, QStringLiteral("0209000111"), QStringLiteral("4321"));
    // From here the requests go out under the manager's token, until the owner signs in again
    // below.
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, manager)));
    RemoteOrdersService orders(client());
    const Order march = dated(order(QStringLiteral("TR-00000001")), QStringLiteral("Mar 2025, 14:05pm"));
    const Order january = dated(order(QStringLiteral("TR-00000002")), QStringLiteral("Jan 2025, 09:00am"));
    runTask(orders.create(march, QStringLiteral("OP-1")));
    // January is entered after March, so a figure that simply took the newest entry would say
    // January here.
    const Order answer = runTask(orders.create(january, QStringLiteral("OP-2")));
    EXPECT_EQ(answer.customer->lastOrderDate, QStringLiteral("Mar 2025")) << "the latest, not the newest taken";
    signInOwner();
    EXPECT_EQ(runTask(customers.get(ama.id)), asKept(ama, 80, 2, QStringLiteral("Mar 2025")));

    // The month is written in lower case on purpose: it must still be read, and comes back as "Dec
    // 2025".
    const Order december = dated(order(QStringLiteral("TR-00000003")), QStringLiteral("dec 2025, 10:00am"));
    runTask(orders.create(december, QStringLiteral("OP-3")));
    EXPECT_EQ(runTask(customers.search(QString())).first().lastOrderDate, QStringLiteral("Dec 2025"));
    // December loses its readable date, so the month falls back to March while the order itself
    // still counts as the third.
    runTask(orders.update(dated(december, QStringLiteral("sometime")), QStringLiteral("OP-4")));
    EXPECT_EQ(runTask(customers.get(ama.id)).lastOrderDate, QStringLiteral("Mar 2025"))
        << "a date that does not read counts the order, not its month";
    EXPECT_EQ(runTask(customers.get(ama.id)).totalOrders, 3);
    // Removing the order that held the latest month makes the next one count: January, as the
    // December order no longer has a month.
    runTask(orders.remove(march, QStringLiteral("OP-5")));
    EXPECT_EQ(runTask(customers.get(ama.id)).lastOrderDate, QStringLiteral("Jan 2025"));
    runTask(orders.remove(january, QStringLiteral("OP-6")));
    runTask(orders.remove(december, QStringLiteral("OP-7")));
    EXPECT_EQ(runTask(customers.get(ama.id)), asKept(ama, 0, 0));
}

// The figures as counted afresh from the stored orders, independently of the server's.
struct Expected {
    // Money is added up in whole cents, so a long sum gathers no rounding error. The month is a
    // running number, year times 12 plus the month from 0, and stays empty when no date could be
    // read.
    int orders = 0;
    std::int64_t owedCents = 0;
    std::optional<std::int64_t> month;
};

// Customers without a countable order get no entry; the caller's lookup then yields zeros and no
// month.
QHash<QString, Expected> countedFrom(const Json &records) {
    QHash<QString, Expected> out;
    for (const Json &record : records) {
        try {
            const Order o = Order::fromJson(record);
            // An order without a customer id is a walk-in and belongs to nobody's figures.
            if (o.customer->id.isEmpty()) continue;
            Expected &e = out[o.customer->id];
            ++e.orders;
            // Each balance is rounded to cents before it is added, because 0.29 * 100 gives
            // 28.999999999999996 in floating point and a plain cast would make it 28.
            e.owedCents += std::llround(o.balanceDue() * 100);
            const std::optional<std::int64_t> month = analytics::orderMonthIndex(o.date);
            // The first readable month stands in for the missing maximum. An unreadable date
            // leaves the month as it was, though the order has been counted above.
            if (month) e.month = std::max(e.month.value_or(*month), *month);
        } catch (const std::exception &) {
        }
    }
    return out;
}

// A seeded sequence of order writes (new orders, some naming customers the server does not
// hold yet; edits of amount, date and customer; payments; deletes; now and then a test's
// own edit of the stored orders): after each, every customer's figures, as answered, are
// those counted afresh from the stored orders, and so is what the server keeps.
TEST_F(CustomerFiguresTest, KeptFiguresEqualAFreshCountAfterAnySequenceOfWrites) {
    const QStringList dates{QStringLiteral("Jan 2025, 09:00am"), QStringLiteral("Mar 2024, 10:00am"),
                            QStringLiteral("Dec 2025, 08:00pm"), QString(), QStringLiteral("someday")};
    // Fixed seeds let a failing run be repeated with the same standard library.
    for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        // Both lists are emptied for each seed, so the figures start from nothing.
        shop().orders = Json::array();
        shop().customers = Json::array();
        RemoteCustomersService customers(client());
        RemoteOrdersService orders(client());
        QList<Customer> known;
        for (int i = 1; i <= 4; ++i)
            known << runTask(customers.create(customer(QStringLiteral("CUS-K%1-%2").arg(seed).arg(i)),
                                              QStringLiteral("OP-%1-C%2").arg(seed).arg(i)));
        std::mt19937 random(seed);
        // Gives 0 to n - 1. The range is invalid for n = 0, so callers need a list with something
        // in it.
        const auto pick = [&random](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(random)); };
        QList<Order> placed;
        int serial = 0;
        for (int step = 0; step < 40; ++step) {
            const QString key = QStringLiteral("OP-%1-%2").arg(seed).arg(step);
            // Out of ten: 0 to 3 creates, 4 and 5 edit, 6 and 7 pay, 8 deletes and 9 changes the
            // store directly. With nothing placed yet every draw creates, which also keeps the
            // later picks from an empty list.
            const int what = int(pick(10));
            if (what < 4 || placed.isEmpty()) {
                // New amounts run from 1.00 to 90.99. One order in eight is a walk-in; of the
                // others a quarter name a customer the server has not seen, while it holds fewer
                // than 15.
                Order o = order(QStringLiteral("TR-%1-%2").arg(seed).arg(++serial), double(pick(9000)) / 100 + 1);
                o.date = dates[pick(dates.size())];
                if (pick(8) == 0) o.customer = Customer(); // a walk-in
                else if (pick(4) == 0 && shop().customers.size() < 15)
                    o.customer = customer(QStringLiteral("CUS-NEW-%1").arg(serial), QStringLiteral("New %1").arg(serial));
                else o.customer = known[pick(known.size())];
                // Keeps the server's answer and not the order sent, so later edits start from what
                // was stored.
                placed << runTask(orders.create(o, key));
            } else if (what < 6) {
                Order &o = placed[pick(placed.size())];
                // Unlike a new order, an edited one can come down to 0.
                if (pick(2) == 0) o.amount = double(pick(9000)) / 100;
                else o.date = dates[pick(dates.size())];
                if (pick(3) == 0) o.customer = known[pick(known.size())];
                o = runTask(orders.update(o, key));
            } else if (what < 8) {
                const Order &o = placed[pick(placed.size())];
                // From 0.01 to 50.00: the added cent keeps a payment from being zero.
                runTask(orders.recordPayment(o.id, key, double(pick(5000)) / 100 + 0.01));
            } else if (what < 9) {
                const qsizetype at = pick(placed.size());
                runTask(orders.remove(placed[at], key));
                // Dropped here as well, or a later step would edit or pay an order that no longer
                // exists.
                placed.removeAt(at);
            } else {
                // Written straight into the store, as a test seeds it.
                shop().orders[size_t(pick(qsizetype(shop().orders.size())))]["amountPaid"] = double(pick(3000)) / 100;
            }

            const QHash<QString, Expected> expected = countedFrom(shop().orders.list());
            // Compares the tallies kept from write to write with a full recount by the same
            // ledger. It stops at the first difference, since the steps after it would only repeat
            // the error.
            ASSERT_EQ(shop().orders.ledger().tallies(), CustomerLedger::counted(shop().orders.list()).tallies())
                << "step " << step;
            for (const Customer &c : runTask(customers.search(QString()))) {
                const Expected e = expected.value(c.id);
                SCOPED_TRACE(c.id.toStdString() + " at step " + std::to_string(step));
                EXPECT_EQ(c.totalOrders, e.orders);
                EXPECT_EQ(c.outstandingBalance, double(e.owedCents) / 100);
                // Turns the running number back into a date: 24302 / 12 is 2025 and the remainder
                // 2 plus 1 is 3, so March 2025.
                EXPECT_EQ(c.lastOrderDate, e.month ? std::optional(analytics::monthTokenOf(
                                                         QDate(int(*e.month / 12), int(*e.month % 12) + 1, 1)))
                                                   : std::nullopt);
            }
        }
    }
}

} // namespace
