/*
 * Serves the customer calls of the fake shop: list, read, create, replace and delete, with
 * `nullopt` for a call that is none of these. A body passes through `storedCustomer` into
 * `shop.customers`. An answer is built from the stored record by `shapedCustomer`, which adds the
 * figures from a `CustomerFigures` made for that request, so a change to the orders shows in the
 * next answer without a customer being rewritten.
 */
#include "fake_routes.h"

#include "core/formatters/phone_number.h"

namespace corvela::test::routes {

namespace {

// Takes ready-made figures so that a list request builds them once for all its rows. With
// `shapes.phoneNumber` set, "phone" is renamed, and a customer without one answers null rather
// than leaving the key out.
Json shapedCustomer(const Json &customer, FakeShop &shop, const CustomerFigures &figures) {
    Json shaped = withServerId(figures.filled(customer), shop);
    if (shop.shapes.phoneNumber) {
        shaped["phoneNumber"] = customer.contains("phone") ? customer["phone"] : Json(nullptr);
        shaped.erase("phone");
    }
    return shaped;
}

Json shapedCustomer(const Json &customer, FakeShop &shop) {
    return shapedCustomer(customer, shop, CustomerFigures(shop));
}

// The body in our own form: "publicId" becomes the identifier. What the customer owes,
// their order count and last order are the server's own sums of the orders, never what a
// device sent.
Json storedCustomer(const Json &body, const QString &id) {
    Json customer = Json::object();
    customer["id"] = id.toStdString();
    // Both keys are skipped because "id" is already set: a body naming CUS-2 in a call for CUS-1
    // is still stored as CUS-1.
    for (const auto &[key, value] : body.items())
        if (key != "publicId" && key != "id") customer[key] = value;
    return customerRecord(std::move(customer));
}

// Orders without a customer object are passed over; without that check `idOf` would be asked about
// something that isn't a record.
bool hasOrders(const FakeShop &shop, const QString &id) {
    for (const Json &order : shop.orders)
        if (order.contains("customer") && order["customer"].is_object() && idOf(order["customer"]) == id) return true;
    return false;
}

} // namespace

std::optional<Reply> customers(const Call &call) {
    FakeShop &shop = call.shop;
    const RecordedRequest &request = call.request;

    if (call.is("GET", {"shop", "customers"})) {
        const QString search = request.queryValue(QStringLiteral("search")).value_or(QString()).trimmed();
        const int size = sizeOf(request, 20);
        // A number in another of its forms, or a run of its digits, as the shop's lists do.
        const PhoneSearch number(search);
        // Pointers into `shop.customers`, so nothing may add or remove customers before they are
        // shaped below.
        std::vector<const Json *> matched;
        for (const Json &customer : shop.customers) {
            // Tested before the next customer is looked at, so the scan ends once `size` have
            // matched, and they are the first in stored order.
            if (int(matched.size()) >= size) break;
            const QString phone = text(customer, "phone");
            if (search.isEmpty() || idOf(customer).contains(search, Qt::CaseInsensitive) ||
                text(customer, "name").contains(search, Qt::CaseInsensitive) ||
                phone.contains(search, Qt::CaseInsensitive) || number.matches(phone)) {
                matched.push_back(&customer);
            }
        }
        const CustomerFigures figures(shop);
        Json found = Json::array();
        for (const Json *customer : matched) found.push_back(shapedCustomer(*customer, shop, figures));
        if (shop.shapes.bareLists) return ok(std::move(found));
        Json data = Json::object();
        data["content"] = std::move(found);
        return ok(std::move(data));
    }
    if (call.is("GET", {"shop", "customers", "*"})) {
        const int i = indexOf(shop.customers, call.at(2));
        return i < 0 ? notFound() : ok(shapedCustomer(shop.customers[size_t(i)], shop));
    }
    if (call.is("POST", {"shop", "customers"})) {
        const Json body = request.json();
        if (text(body, "name").isEmpty()) return validation("name", QStringLiteral("This field is required"));
        QString id = text(body, "publicId");
        // A "publicId" from the device is kept; a plain "id" in the body is not looked at.
        if (id.isEmpty()) id = newId(QStringLiteral("CUS"));
        if (indexOf(shop.customers, id) >= 0)
            return error(409, QStringLiteral("A customer with this id already exists."));
        shop.customers.push_back(storedCustomer(body, id));
        return ok(shapedCustomer(shop.customers.back(), shop), 201);
    }
    if (call.is("PUT", {"shop", "customers", "*"})) {
        const int i = indexOf(shop.customers, call.at(2));
        if (i < 0) return notFound();
        const Json body = request.json();
        if (text(body, "name").isEmpty()) return validation("name", QStringLiteral("This field is required"));
        // The whole record is replaced, not merged: a field missing from the body is gone
        // afterwards.
        shop.customers[size_t(i)] = storedCustomer(body, call.at(2));
        return ok(shapedCustomer(shop.customers[size_t(i)], shop));
    }
    if (call.is("DELETE", {"shop", "customers", "*"})) {
        const int i = indexOf(shop.customers, call.at(2));
        if (i < 0) return notFound();
        // Deleting would leave orders naming an identifier the shop no longer lists.
        if (hasOrders(shop, call.at(2)))
            return error(409, QStringLiteral("This customer has orders and cannot be deleted."));
        shop.customers.erase(size_t(i));
        return Reply{200, message(QStringLiteral("Customer deleted."))};
    }
    return std::nullopt;
}

} // namespace corvela::test::routes
