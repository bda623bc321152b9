/*
 * Runs order requests against the shop's server and turns its answers into Order values. Creating
 * and updating share sendOrder and go to paths under "/mobile", while reads, payments and
 * deletions use the plain orders path. Answers that carry orders pass through orderFromBackend,
 * which rewrites the customer part before Order::fromJson reads it. mergeEcho and roundedAmount
 * send nothing and keep no state.
 */
#include "features/orders/data/remote_orders_service.h"

#include "core/formatters/formatters.h"
#include "core/network/api_path.h"
#include "core/network/api_payload.h"

namespace corvela {

namespace {

const QString kOrders = QStringLiteral("/api/v1/shop/orders");

// Rebuilds the customer under the keys the order reader expects. For example, a source with only
// "clientId" c1 and "phoneNumber" 555 gives id c1, phone 555, name "Guest" and null for the five
// keys of the loop.
Json customerFromBackend(const Json &source) {
    Json customer = Json::object();
    customer["id"] = json::str(json::anyToText(json::firstOf(source, {"id", "clientId"})));
    const Json *name = json::find(source, "name");
    // Only a name that is not found becomes "Guest", the same text Customer::isGuest compares
    // with; an empty name that did arrive stays empty.
    customer["name"] = name ? json::str(json::anyToText(*name)) : Json("Guest");
    customer["phone"] = json::str(json::anyToText(json::firstOf(source, {"phone", "phoneNumber"})));
    for (const char *key : {"tier", "address", "outstandingBalance", "totalOrders", "lastOrderDate"}) {
        // These values are copied unconverted, so a wrong type is left for the order reader to
        // refuse.
        auto it = source.find(key);
        customer[key] = it == source.end() ? Json(nullptr) : *it;
    }
    return customer;
}

// Entries that are not objects are dropped, so the result can be shorter than the page the server
// sent: 20 entries with one null among them give 19 orders.
QCoro::Task<QList<Order>> listOrders(ApiClient api, RemoteOrdersService::ListOptions list) {
    Json query = Json::object();
    query["page"] = list.page;
    query["size"] = RemoteOrdersService::kPageSize;
    if (list.status) query["status"] = json::str(orderStatusName(*list.status));
    if (list.search && !list.search->isEmpty()) query["search"] = json::str(*list.search);
    RequestOptions options = api::queryOptions(std::move(query));
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), kOrders, std::move(options));
    QList<Order> orders;
    for (const Json &entry : api::pageContent(api::dataObject(answer)))
        if (entry.is_object()) orders << RemoteOrdersService::orderFromBackend(entry);
    co_return orders;
}

QCoro::Task<Order> getOrder(ApiClient api, QString id) {
    const QString path = kOrders + QLatin1Char('/') + pathId(id);
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), path);
    co_return RemoteOrdersService::orderFromBackend(api::dataObject(answer));
}

// The body is the order's own toJson form, with no translation as on the way back; the caller
// picks method and path, which is all that separates a creation from an update.
QCoro::Task<Order> sendOrder(ApiClient api, QString method, QString path, Order order,
                             std::optional<QString> idempotencyKey) {
    RequestOptions options = api::writeOptions(order.toJson(), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(std::move(method), std::move(path), std::move(options));
    co_return RemoteOrdersService::orderFromBackend(api::dataObject(answer));
}

QCoro::Task<Order> updateOrder(ApiClient api, Order order, std::optional<QString> idempotencyKey) {
    // Built before the call below, because that call moves `order` away and the order in which
    // arguments are evaluated is not fixed.
    QString path = kOrders + QStringLiteral("/mobile/") + pathId(order.id);
    co_return co_await sendOrder(std::move(api), QStringLiteral("PUT"), std::move(path), std::move(order),
                                 std::move(idempotencyKey));
}

QCoro::Task<Order> payOrder(ApiClient api, QString orderId, std::optional<QString> idempotencyKey, double amount) {
    const QString path = kOrders + QLatin1Char('/') + pathId(orderId) + QStringLiteral("/payments");
    Json body = Json::object();
    body["amount"] = RemoteOrdersService::roundedAmount(amount);
    RequestOptions options = api::writeOptions(std::move(body), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(QStringLiteral("POST"), path, std::move(options));
    co_return RemoteOrdersService::orderFromBackend(api::dataObject(answer));
}

} // namespace

QCoro::Task<QList<Order>> RemoteOrdersService::list(ListOptions options) {
    return listOrders(client_, std::move(options));
}

QCoro::Task<Order> RemoteOrdersService::get(QString id) { return getOrder(client_, std::move(id)); }

QCoro::Task<Order> RemoteOrdersService::create(Order order, std::optional<QString> idempotencyKey) {
    return sendOrder(client_, QStringLiteral("POST"), kOrders + QStringLiteral("/mobile"), std::move(order),
                     std::move(idempotencyKey));
}

QCoro::Task<Order> RemoteOrdersService::update(Order order, std::optional<QString> idempotencyKey) {
    return updateOrder(client_, std::move(order), std::move(idempotencyKey));
}

QCoro::Task<Order> RemoteOrdersService::recordPayment(QString orderId, std::optional<QString> idempotencyKey,
                                                      double amount) {
    return payOrder(client_, std::move(orderId), std::move(idempotencyKey), amount);
}

// Only the identifier of the order is used.
QCoro::Task<void> RemoteOrdersService::remove(Order order, std::optional<QString> idempotencyKey) {
    return api::deleteById(client_, kOrders, std::move(order.id), std::move(idempotencyKey));
}

// An object under "customer" wins; "client" is tried when that key is missing or holds something
// else, such as null. With neither, the order goes to the reader as it came.
Order RemoteOrdersService::orderFromBackend(const Json &order) {
    json::requireObject(order, "order");
    Json copy = order;
    // Points into `order`, not `copy`, so writing copy["customer"] below cannot disturb what is
    // being read.
    const Json *source = nullptr;
    if (auto it = order.find("customer"); it != order.end() && it->is_object())
        source = &*it;
    else if (auto client = order.find("client"); client != order.end() && client->is_object())
        source = &*client;
    // Written under "customer" whichever key it came from: the order reader knows no other.
    if (source) copy["customer"] = customerFromBackend(*source);
    return Order::fromJson(copy);
}

Order RemoteOrdersService::mergeEcho(const Order &local, const Order &echo, double pendingPaid) {
    Order merged = local;
    if (!echo.id.isEmpty()) merged.id = echo.id;
    merged.status = echo.status;
    merged.amount = echo.amount;
    // The echo does not count payments still queued here, so they are added on top. With 50 paid
    // locally, 20 of it queued, the echo says 30 and the sum is 50 again; without the addition the
    // paid amount would drop until the queue is sent. A payment the echo already includes must not
    // be in `pendingPaid`, or it counts twice.
    merged.amountPaid = echo.amountPaid + pendingPaid;
    if (echo.progress) merged.progress = echo.progress;
    // Taken even when the echo has no branch, unlike identifier, progress and date, which keep the
    // local value when the echo lacks them.
    merged.branchId = echo.branchId;
    if (!echo.date.isEmpty()) merged.date = echo.date;
    return merged;
}

// Goes through decimal text and back: 0.125 becomes "0.13" and then the double nearest to 0.13.
double RemoteOrdersService::roundedAmount(double amount) { return toFixedHalfAway(amount, 2).toDouble(); }

} // namespace corvela
