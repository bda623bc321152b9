/*
 * Runs customer requests against the shop's server and translates between Customer and the
 * server's JSON. The public request methods are not coroutines themselves: they hand a copy of the
 * client and their arguments to free functions, so a suspended request holds nothing that belongs
 * to the service object. Bodies are built by toBackend, and customers in answers are read by
 * fromBackend.
 */
#include "features/orders/data/remote_customers_service.h"

#include "core/network/api_path.h"
#include "core/network/api_payload.h"

namespace corvela {

namespace {

const QString kCustomers = QStringLiteral("/api/v1/shop/customers");

// Without a "data" entry the result is an empty list, while data of another kind, such as a
// string, throws FormatError. Entries that are not objects are skipped, so one bad entry does not
// fail the search.
QCoro::Task<QList<Customer>> searchCustomers(ApiClient api, QString text) {
    Json query = Json::object();
    query["search"] = json::str(text);
    query["size"] = RemoteCustomersService::kSearchSize;
    RequestOptions options = api::queryOptions(std::move(query));
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), kCustomers, std::move(options));
    // The list comes bare or inside a page object.
    const Json *data = json::find(answer, "data");
    // This and `data` point into `answer`, which must therefore stay alive and unchanged until the
    // loop below is done.
    const Json *entries = nullptr;
    if (data && data->is_array())
        entries = data;
    else if (data && data->is_object())
        entries = &api::pageContent(*data);
    else if (data)
        throw FormatError(QStringLiteral("The server's customer list is neither a list nor a page."));
    QList<Customer> customers;
    if (entries)
        for (const Json &entry : *entries)
            if (entry.is_object()) customers << RemoteCustomersService::fromBackend(entry);
    co_return customers;
}

QCoro::Task<Customer> getCustomer(ApiClient api, QString id) {
    const QString path = kCustomers + QLatin1Char('/') + pathId(id);
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), path);
    co_return RemoteCustomersService::fromBackend(api::dataObject(answer));
}

// The key goes with the request so that a repeat of the same creation can be recognised; without
// one the empty optional is passed on as it is.
QCoro::Task<Customer> createCustomer(ApiClient api, Customer customer, std::optional<QString> idempotencyKey) {
    RequestOptions options = api::writeOptions(RemoteCustomersService::toBackend(customer), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(QStringLiteral("POST"), kCustomers, std::move(options));
    co_return RemoteCustomersService::fromBackend(api::dataObject(answer));
}

// The identifier goes out twice: through pathId into the path, and as "publicId" in the body.
QCoro::Task<Customer> updateCustomer(ApiClient api, Customer customer, std::optional<QString> idempotencyKey) {
    const QString path = kCustomers + QLatin1Char('/') + pathId(customer.id);
    RequestOptions options = api::writeOptions(RemoteCustomersService::toBackend(customer), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(QStringLiteral("PUT"), path, std::move(options));
    co_return RemoteCustomersService::fromBackend(api::dataObject(answer));
}

} // namespace

QCoro::Task<QList<Customer>> RemoteCustomersService::search(QString text) {
    return searchCustomers(client_, std::move(text));
}

QCoro::Task<Customer> RemoteCustomersService::get(QString id) { return getCustomer(client_, std::move(id)); }

QCoro::Task<Customer> RemoteCustomersService::create(Customer customer, std::optional<QString> idempotencyKey) {
    return createCustomer(client_, std::move(customer), std::move(idempotencyKey));
}

QCoro::Task<Customer> RemoteCustomersService::update(Customer customer, std::optional<QString> idempotencyKey) {
    return updateCustomer(client_, std::move(customer), std::move(idempotencyKey));
}

// Nothing is read back as a customer, unlike in the other writes; the task only tells whether the
// deletion went through.
QCoro::Task<void> RemoteCustomersService::remove(QString id, std::optional<QString> idempotencyKey) {
    return api::deleteById(client_, kCustomers, std::move(id), std::move(idempotencyKey));
}

// Writes the same eight keys for each customer: optional values that are absent go as null instead
// of being left out. Name and phone are sent as text even when empty.
Json RemoteCustomersService::toBackend(const Customer &customer) {
    Json json = Json::object();
    // A customer without an identifier sends null here, not an empty string that would look like a
    // value.
    json["publicId"] = customer.id.isEmpty() ? Json(nullptr) : json::str(customer.id);
    json["name"] = json::str(customer.name);
    json["phone"] = json::str(customer.phone);
    json["tier"] = json::optStr(customer.tier);
    json["address"] = json::optStr(customer.address);
    json["outstandingBalance"] = customer.outstandingBalance ? Json(*customer.outstandingBalance) : Json(nullptr);
    json["totalOrders"] = customer.totalOrders ? Json(*customer.totalOrders) : Json(nullptr);
    json["lastOrderDate"] = json::optStr(customer.lastOrderDate);
    return json;
}

Customer RemoteCustomersService::fromBackend(const Json &json) {
    json::requireObject(json, "customer");
    Customer customer;
    // "publicId" is listed ahead of "id" because it is the one toBackend writes; an answer holding
    // both must give back the identifier this side sent.
    customer.id = json::anyToText(json::firstOf(json, {"publicId", "id"}));
    customer.name = json::anyToText(json::firstOf(json, {"name"}));
    customer.phone = json::anyToText(json::firstOf(json, {"phone", "phoneNumber"}));
    customer.tier = json::readOptString(json, "tier");
    customer.address = json::readOptString(json, "address");
    customer.lastOrderDate = json::readOptString(json, "lastOrderDate");
    customer.outstandingBalance = json::readOptDouble(json, "outstandingBalance");
    customer.totalOrders = json::readOptInt(json, "totalOrders");
    return customer;
}

} // namespace corvela
