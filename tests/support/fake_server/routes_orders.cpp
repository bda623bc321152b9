/*
 * Serves the order calls: list, read, create, replace, pay and delete. A created or replaced order
 * goes through `storedOrder`, which restores the server's own fields, then `adoptCustomer`, which
 * settles its customer's identifier, and then into `shop.orders`. Answers are shaped from a copy,
 * so the current customer record, the figures and the renamed keys don't reach the stored order.
 */
#include "fake_routes.h"

#include "core/formatters/phone_number.h"

namespace corvela::test::routes {

namespace {

bool matches(const Json &order, const QString &search) {
    if (search.isEmpty()) return true;
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // function. An order without a customer can still match by its own identifier.
    const Json &customer = order.contains("customer") ? order["customer"] : Json::object();
    for (const QString &field : {idOf(order), text(customer, "name"), text(customer, "phone")})
        if (field.contains(search, Qt::CaseInsensitive)) return true;
    return false;
}

// Keeps what the server owns (payments, creator) and takes the rest from the body.
Json storedOrder(const Json &body, const QString &id, const Json &previous, const FakeUser &user) {
    Json order = body;
    order["id"] = id.toStdString();
    // An "amountPaid" in the body is overwritten: with the earlier amount on a replace, with 0 on
    // a new order, where `previous` is null. Payments are added by the payments call below.
    order["amountPaid"] = previous.is_object() && previous.contains("amountPaid") ? previous["amountPaid"] : Json(0);
    order["createdBy"] = previous.is_object() && previous.contains("createdBy") ? previous["createdBy"]
                                                                                : Json(user.phone.toStdString());
    // Also applies on a replace: the branch is taken from the body or falls to this default,
    // without a look at the previous order.
    if (!order.contains("branchId") || !order["branchId"].is_string()) order["branchId"] = "BR-MAIN";
    return order;
}

// A customer that first shows up inside an order joins the shop's customers under the
// server's own identifier, as a shop's server gives it: the customer of that number, in
// any of its usual forms, when the shop has one, else a new one. The order then names
// the customer by it. Walk-ins (no identifier) stay as they were sent.
void adoptCustomer(FakeShop &shop, Json &order) {
    // The iterator points into the caller's order, so an identifier set through it changes that
    // order. This must run before the order is stored.
    const auto it = order.find("customer");
    if (it == order.end() || !it->is_object()) return;
    const QString id = idOf(*it);
    if (id.isEmpty() || indexOf(shop.customers, id) >= 0) return;
    // With this switch the device's identifier stands and no number is compared, so two customers
    // may share a phone.
    if (shop.keepOrderCustomerIds) {
        shop.customers.push_back(customerRecord(*it));
        return;
    }
    const Json *named = json::find(*it, "phone");
    if (named && named->is_string()) {
        // Compared as stored, without a text made for each of the shop's customers.
        const QUtf8StringView phone(named->get_ref<const std::string &>());
        // The first customer in the list with the number wins. An order naming CUS-9 with
        // 0244000111 is rewritten to CUS-HIST0001 when that customer holds the number, and no
        // customer is added.
        for (const Json &known : shop.customers) {
            const Json *knownPhone = known.is_object() ? json::find(known, "phone") : nullptr;
            if (!knownPhone || !knownPhone->is_string()) continue;
            if (!samePhone(QUtf8StringView(knownPhone->get_ref<const std::string &>()), phone)) continue;
            const QString knownId = idOf(known);
            // A record without an identifier gives the order nothing to name, so the search goes
            // on.
            if (knownId.isEmpty()) continue;
            (*it)["id"] = knownId.toStdString();
            return;
        }
    }
    (*it)["id"] = newId(QStringLiteral("CUS")).toStdString();
    // Copied after the new identifier is set, so the order and the new customer carry the same
    // one.
    shop.customers.push_back(customerRecord(*it));
}

Reply orderReply(const Json &order, const FakeShop &shop, int status = 200) {
    return ok(shapedOrder(order, shop), status);
}

} // namespace

Json shapedOrder(const Json &stored, const FakeShop &shop, const CustomerFigures &figures) {
    // Like the shop's server, an order names its customer as the shop knows them now,
    // not as the order's body described them when it came.
    Json order = stored;
    if (order.contains("customer") && order["customer"].is_object()) {
        const QString id = idOf(order["customer"]);
        // A walk-in has no identifier to look up and keeps the details sent with the order.
        const int i = id.isEmpty() ? -1 : indexOf(shop.customers, id);
        if (i >= 0) order["customer"] = shop.customers[size_t(i)];
        order["customer"] = figures.filled(std::move(order["customer"]));
    }
    if (!shop.shapes.clientKey || !order.contains("customer") || !order["customer"].is_object()) return order;
    Json shaped = order;
    // The other form of the answer: "customer" becomes "client", its "id" becomes "clientId" and
    // its "phone" becomes "phoneNumber", while the remaining fields go along unchanged. Without a
    // phone the new key is null, since `[]` on a changeable object creates the missing entry.
    Json client = order["customer"];
    client["clientId"] = client["id"];
    client.erase("id");
    client["phoneNumber"] = client["phone"];
    client.erase("phone");
    shaped.erase("customer");
    shaped["client"] = std::move(client);
    return shaped;
}

Json shapedOrder(const Json &stored, const FakeShop &shop) {
    return shapedOrder(stored, shop, CustomerFigures(shop));
}

// Keeps the order of the pointers given, which must be non-null and stay valid for the call. The
// figures are built once for them all.
Json shapedOrders(const std::vector<const Json *> &orders, const FakeShop &shop) {
    const CustomerFigures figures(shop);
    Json shaped = Json::array();
    for (const Json *order : orders) shaped.push_back(shapedOrder(*order, shop, figures));
    return shaped;
}

std::optional<Reply> orders(const Call &call) {
    FakeShop &shop = call.shop;
    const RecordedRequest &request = call.request;

    if (call.is("GET", {"shop", "orders"})) {
        const QString search = request.queryValue(QStringLiteral("search")).value_or(QString());
        // Compared exactly, upper and lower case included, unlike the search; an empty status lets
        // every order through.
        const QString status = request.queryValue(QStringLiteral("status")).value_or(QString());
        std::vector<const Json *> matched;
        for (const Json &order : shop.orders.list())
            if (matches(order, search) && (status.isEmpty() || text(order, "status") == status))
                matched.push_back(&order);
        // Built from the whole shop, not from the matches, so a filter doesn't change what a
        // customer is shown to owe.
        const CustomerFigures figures(shop);
        return ok(pageOver(qsizetype(matched.size()), call, 20,
                           [&](qsizetype i) { return shapedOrder(*matched[size_t(i)], shop, figures); }));
    }
    if (call.is("GET", {"shop", "orders", "*"})) {
        const int i = indexOf(shop.orders.list(), call.at(2));
        return i < 0 ? notFound() : orderReply(shop.orders.list()[size_t(i)], shop);
    }
    if (call.is("POST", {"shop", "orders", "mobile"})) {
        const Json body = request.json();
        if (!body.is_object()) return validation("order", QStringLiteral("An order is required"));
        QString id = text(body, "id");
        if (id.isEmpty()) id = newId(QStringLiteral("TR"));
        if (indexOf(shop.orders.list(), id) >= 0)
            return error(409, QStringLiteral("An order with this id already exists."));
        Json order = storedOrder(body, id, nullptr, call.user);
        adoptCustomer(shop, order);
        // Copied in rather than moved, because the reply is still shaped from `order`.
        shop.orders.insertFirst(order);
        return orderReply(order, shop, 201);
    }
    if (call.is("PUT", {"shop", "orders", "mobile", "*"})) {
        const int i = indexOf(shop.orders.list(), call.at(3));
        const Json body = request.json();
        if (i < 0) return notFound();
        if (!body.is_object()) return validation("order", QStringLiteral("An order is required"));
        Json order = storedOrder(body, call.at(3), shop.orders.list()[size_t(i)], call.user);
        adoptCustomer(shop, order);
        shop.orders.replace(size_t(i), std::move(order));
        // Read back from the list, as `order` was moved away on the line before.
        return orderReply(shop.orders.list()[size_t(i)], shop);
    }
    if (call.is("POST", {"shop", "orders", "*", "payments"})) {
        const int i = indexOf(shop.orders.list(), call.at(2));
        if (i < 0) return notFound();
        const Json body = request.json();
        const auto amount = body.is_object() ? body.find("amount") : body.end();
        // The order of the tests matters: the value is looked at after it is known to exist, and
        // compared after it is known to be a number. Zero and negative amounts are refused.
        if (!body.is_object() || amount == body.end() || !amount->is_number() || amount->get<double>() <= 0)
            return validation("amount", QStringLiteral("Amount must be greater than zero"));
        Json order = shop.orders.list()[size_t(i)];
        // Adds to what was paid before: 20 and then 15 make 35. An order without the field starts
        // from 0.
        order["amountPaid"] = order.value("amountPaid", 0.0) + amount->get<double>();
        shop.orders.replace(size_t(i), std::move(order));
        return orderReply(shop.orders.list()[size_t(i)], shop);
    }
    if (call.is("DELETE", {"shop", "orders", "*"})) {
        const int i = indexOf(shop.orders.list(), call.at(2));
        if (i < 0) return notFound();
        // Customers are left alone, including one that joined the shop through this order.
        shop.orders.removeAt(size_t(i));
        return Reply{200, message(QStringLiteral("Order deleted."))};
    }
    return std::nullopt;
}

} // namespace corvela::test::routes
