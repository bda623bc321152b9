#include "features/orders/data/remote_orders_service.h"

namespace corvela {

namespace {

Json customerFromBackend(const Json &source) {
    Json customer = Json::object();
    customer["id"] = json::str(json::anyToText(json::firstOf(source, {"id", "clientId"})));
    const Json *name = json::find(source, "name");
    customer["name"] = name ? json::str(json::anyToText(*name)) : Json("Guest");
    customer["phone"] = json::str(json::anyToText(json::firstOf(source, {"phone", "phoneNumber"})));
    for (const char *key : {"tier", "address", "outstandingBalance", "totalOrders", "lastOrderDate"}) {
        auto it = source.find(key);
        customer[key] = it == source.end() ? Json(nullptr) : *it;
    }
    return customer;
}

} // namespace

Order RemoteOrdersService::orderFromBackend(const Json &order) {
    json::requireObject(order, "order");
    Json copy = order;
    const Json *source = nullptr;
    if (auto it = order.find("customer"); it != order.end() && it->is_object())
        source = &*it;
    else if (auto client = order.find("client"); client != order.end() && client->is_object())
        source = &*client;
    // Written under "customer" whichever key it came from: the order reader knows no other.
    if (source) copy["customer"] = customerFromBackend(*source);
    return Order::fromJson(copy);
}

} // namespace corvela
