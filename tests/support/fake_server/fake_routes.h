#pragma once

// The fake server's REST routes, one file per resource. Each route function answers the
// requests it knows and returns nothing for the others.

#include "fake_shop_server.h"
#include "features/orders/models/order.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>
#include <vector>

namespace corvela::test::routes {

struct Reply {
    int status = 200;
    Json body;
};

// The request seen by a route: its path under /api/v1/ cut into decoded segments, so an
// identifier sent percent-encoded is one segment.
struct Call {
    const RecordedRequest &request;
    QStringList segments;
    FakeShop &shop;
    const FakeUser &user;

    bool is(const char *method, std::initializer_list<const char *> path) const;
    // The decoded segment at `index`.
    QString at(int index) const { return segments.value(index); }
};

QStringList decodedSegments(const QString &encodedPath);

Json message(const QString &text);
Reply ok(Json data, int status = 200);
Reply error(int status, const QString &text);
Reply notFound();
Reply validation(const char *field, const QString &text);

// A trimmed text value, empty when missing or not text.
QString text(const Json &object, const char *key);
QString idOf(const Json &record);
// The index of the record with that identifier, or -1.
int indexOf(const Json &records, const QString &id);
QString newId(const QString &prefix);
// The query's page and size (size `fallbackSize` when missing or not positive).
int pageOf(const RecordedRequest &request);
int sizeOf(const RecordedRequest &request, int fallbackSize);
// One page of already shaped records, with "last" and "totalPages" unless the shop's
// shapes leave them out.
Json page(const Json &records, const Call &call, int fallbackSize);
// The same page of `total` records, where `shaped(i)` makes record i as answered: only
// the records of the page are made.
Json pageOver(qsizetype total, const Call &call, int fallbackSize, const std::function<Json(qsizetype)> &shaped);
// The record as the server writes it: "publicId" beside "id", the server's number as
// "id" in the numeric-id shape.
Json withServerId(const Json &record, FakeShop &shop);

// An answer that is not JSON (the spreadsheet exports).
struct RawReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType;
};

std::optional<RawReply> exports(const Call &call);
// 403 for a staff token's write of shop-wide records; nothing for every other request.
std::optional<Reply> ownerOnly(const Call &call);
std::optional<Reply> session(const Call &call);
std::optional<Reply> orders(const Call &call);
std::optional<Reply> customers(const Call &call);
std::optional<Reply> staff(const Call &call);
std::optional<Reply> attendance(const Call &call);
std::optional<Reply> branches(const Call &call);
std::optional<Reply> shopProfile(const Call &call);
std::optional<Reply> notifications(const Call &call);
std::optional<Reply> analytics(const Call &call);

// What the server keeps on each customer from the shop's orders, as a real server does:
// how many orders name the customer, what they still owe and the month of their last
// order, kept by the shop's orders as they change so that new orders, payments, edits
// and deletes all show.
class CustomerFigures {
public:
    explicit CustomerFigures(const FakeShop &shop) : ledger_(shop.orders.ledger()) {}

    qsizetype ordersOf(const QString &id) const { return ledger_.ordersOf(id); }
    double owedBy(const QString &id) const { return ledger_.owedBy(id); }
    // The customer record with "outstandingBalance", "totalOrders" and "lastOrderDate" as
    // the server has them; a customer without an identifier is left as it came.
    Json filled(Json customer) const;

private:
    const CustomerLedger &ledger_;
};

// A customer as the server keeps it: without the figures a device sent, which the
// server sums from the orders itself.
Json customerRecord(Json customer);

// The identifier of an order's customer, empty for a walk-in.
QString customerIdOf(const Json &order);

// The server's form of one order, used by the order routes and the analytics: its
// customer as the shop knows them now, with the figures given (or counted for it alone).
Json shapedOrder(const Json &order, const FakeShop &shop, const CustomerFigures &figures);
Json shapedOrder(const Json &order, const FakeShop &shop);
// Orders in that form, the figures of the customers they name counted once for them all.
Json shapedOrders(const std::vector<const Json *> &orders, const FakeShop &shop);
// The shop's orders as the client reads them; records that no longer read are left out
// of the figures rather than failing them.
QList<Order> storedOrders(const FakeShop &shop);

} // namespace corvela::test::routes
