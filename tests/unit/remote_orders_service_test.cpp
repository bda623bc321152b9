/*
 * Checks how an order in the server's JSON becomes an Order, and how the server's answer to a sent
 * order is merged into the local one. The tests build their orders from JSON text through one
 * helper, so the merge test relies on the reading that the earlier tests check. Customer data may
 * come under two object names with differing keys, and a table sets out which source wins. The
 * remaining tests cover the other fields, the input that must be refused, and which side each
 * merged field comes from.
 */
#include "features/orders/data/remote_orders_service.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

// Json::parse runs first, so the literals have to be valid JSON even where the reader is expected
// to refuse them.
Order fromBackend(const char *text) { return RemoteOrdersService::orderFromBackend(Json::parse(text)); }

TEST(RemoteOrdersService, CustomerAndClientMapping) {
    struct Case {
        const char *what;
        const char *json;
        Customer expected;
    };
    // Sets three fields and leaves the others at their defaults, so a row built with it also
    // expects the reader to leave tier, address, balance and the rest alone.
    const auto customer = [](const char *id, const char *name, const char *phone) {
        Customer c;
        c.id = QString::fromUtf8(id);
        c.name = QString::fromUtf8(name);
        c.phone = QString::fromUtf8(phone);
        return c;
    };
    Customer full = customer("CUS-1", "Ama", "024");
    full.tier = QStringLiteral("Gold");
    full.address = QStringLiteral("Osu");
    full.outstandingBalance = 12.5;
    full.totalOrders = 3;
    full.lastOrderDate = QStringLiteral("Mar 2025");

    // Precedence has two levels: first the object, where "customer" wins unless it is null or not
    // an object, then the key within it, where a null "id" gives way to "clientId". A missing or
    // null name becomes "Guest", but an empty one is kept. With neither object present the result
    // is a plain Customer{}, without the guest name. The "email" in the first row has no
    // counterpart and must not disturb the comparison.
    const Case cases[] = {
        {"customer keys as they are",
         R"({"customer": {"id": "CUS-1", "name": "Ama", "phone": "024", "tier": "Gold", "address": "Osu",
                          "outstandingBalance": 12.5, "totalOrders": 3, "lastOrderDate": "Mar 2025",
                          "email": "a@b.c"}})",
         full},
        {"server names: clientId and phoneNumber",
         R"({"client": {"clientId": 42, "name": "Kofi", "phoneNumber": "020"}})",
         customer("42", "Kofi", "020")},
        {"id wins over clientId, phone over phoneNumber",
         R"({"customer": {"id": "A", "clientId": "B", "phone": "1", "phoneNumber": "2", "name": "N"}})",
         customer("A", "N", "1")},
        {"null id falls through to clientId",
         R"({"customer": {"id": null, "clientId": "B", "name": "N"}})", customer("B", "N", "")},
        {"customer object wins over client object",
         R"({"customer": {"id": "C1", "name": "From customer"}, "client": {"id": "K1", "name": "From client"}})",
         customer("C1", "From customer", "")},
        {"null customer: the client is used",
         R"({"customer": null, "client": {"id": "K1", "name": "Kwame"}})", customer("K1", "Kwame", "")},
        {"customer that is not an object: the client is used",
         R"({"customer": "Kwame", "client": {"id": "K1", "name": "Kwame"}})", customer("K1", "Kwame", "")},
        {"no name is a guest", R"({"client": {"id": "K1"}})", customer("K1", "Guest", "")},
        {"null name is a guest", R"({"client": {"name": null}})", customer("", "Guest", "")},
        {"an empty name stays empty", R"({"client": {"name": ""}})", customer("", "", "")},
        {"names and phones turned into text",
         R"({"client": {"name": 7, "phoneNumber": 233244000111}})", customer("", "7", "233244000111")},
        {"no customer at all", R"({"id": "TR-1"})", Customer{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fromBackend(c.json).customer, c.expected);
    }
}

TEST(RemoteOrdersService, ReadsTheRestAsAnOrder) {
    const Order order = fromBackend(
        R"({"id": "TR-9", "status": "Ready", "amount": 20, "items": [{"name": "Shirt", "price": 20}],
            "client": {"id": "K1", "name": "Kwame"}})");
    EXPECT_EQ(order.id, QStringLiteral("TR-9"));
    EXPECT_EQ(order.status, OrderStatus::Ready);
    EXPECT_EQ(order.amount, 20.0);
    ASSERT_EQ(order.items.size(), 1);
    // The JSON above names no branch, so this is the value filled in for a missing one.
    EXPECT_EQ(order.branchId, QStringLiteral("BR-MAIN"));
}

TEST(RemoteOrdersService, FailsOnlyAsTheOrderReaderFails) {
    // The leniency towards customer ids, names and phones does not extend further: a numeric order
    // id, a numeric tier and a totalOrders of 2.0, whole but written as a fraction, are all
    // refused. A "customer" that is text fails here because there is no client object to fall back
    // on.
    for (const char *bad : {R"({"id": 5})", R"({"customer": "Ama"})",
                            R"({"client": {"totalOrders": 2.0}})", R"({"customer": {"tier": 1}})",
                            R"([])"}) {
        EXPECT_THROW(fromBackend(bad), TypeError) << bad;
    }
}

} // namespace

namespace {

TEST(RemoteOrdersService, MergeEchoTakesStateFromTheServerAndInputFromTheLocalOrder) {
    Order local = fromBackend(
        R"({"id": "TR-LOCAL01", "date": "Mar 2025, 9:00am", "status": "Pending", "amount": 50, "amountPaid": 5,
            "progress": 5, "items": [{"name": "Shirt", "price": 50}], "pickupDate": "Fri", "pickupTimeSlot": "AM",
            "notes": "local", "branchId": "BR-A", "createdBy": "0240", "customer": {"id": "CUS-1", "name": "Ama"}})");
    // Differs from the local order in each field it gives, so the origin of a merged value can be
    // told. The empty items and null pickupDate would wipe local input if they were copied.
    const Order echo = fromBackend(
        R"({"id": "TR-SERVER1", "date": "Apr 2025, 1:00pm", "status": "Ready", "amount": 57.5, "amountPaid": 20,
            "progress": 90, "items": [], "pickupDate": null, "notes": "server", "branchId": "BR-B",
            "createdBy": "server", "client": {"id": "K9", "name": "Someone else"}})");

    // Starting from the local order means that whatever is not overwritten below must survive the
    // merge: items, pickup date and slot, notes, creator and customer.
    Order expected = local;
    expected.id = QStringLiteral("TR-SERVER1");
    expected.date = QStringLiteral("Apr 2025, 1:00pm");
    expected.status = OrderStatus::Ready;
    expected.amount = 57.5;
    // The echo's 20 plus the 10 passed as the third argument; the local order's own 5 plays no
    // part.
    expected.amountPaid = 30;
    expected.progress = 90;
    expected.branchId = QStringLiteral("BR-B");
    EXPECT_EQ(RemoteOrdersService::mergeEcho(local, echo, 10), expected);

    // An echo without identifier, date or progress keeps the local ones.
    Order bare = echo;
    bare.id.clear();
    bare.date.clear();
    bare.progress.reset();
    const Order merged = RemoteOrdersService::mergeEcho(local, bare, 0);
    EXPECT_EQ(merged.id, local.id);
    EXPECT_EQ(merged.date, local.date);
    EXPECT_EQ(merged.progress, local.progress);
    // With 0 as the third argument the echo's 20 comes through unchanged.
    EXPECT_EQ(merged.amountPaid, 20);
}

} // namespace
