/*
 * Derives an order's money figures from its charge, lines and payments, converts orders to and
 * from JSON, and moves them through their statuses. The figures build on each other: subtotal
 * feeds total, and both feed tax and balance, so a change to total() reaches them all. Status
 * changes go through setOrderStatus to keep the progress in step.
 */
#include "features/orders/models/order.h"

#include "core/formatters/formatters.h"
#include "core/json/json_read.h"

namespace corvela {

double Order::subtotal() const {
    double sum = 0;
    for (const OrderItem &item : items) sum += item.price;
    return sum;
}

double Order::total() const { return amount > 0 ? amount : subtotal(); }

// A charge of 115 over lines worth 100 gives a tax of 15 and a rate of 0.15. Without a charge
// total() equals the subtotal and the tax is 0, as it is for a charge below the subtotal.
double Order::tax() const {
    const double t = total();
    const double s = subtotal();
    return t > s ? t - s : 0;
}

double Order::taxRate() const {
    const double s = subtotal();
    // The test also avoids dividing by zero for an order without priced lines.
    return s > 0 ? tax() / s : 0;
}

double Order::balanceDue() const {
    const double t = total();
    return t > amountPaid ? t - amountPaid : 0;
}

// Less than half a cent counts as paid, since unrounded sums of doubles can leave a tiny rest. An
// order with a total of 0 is fully paid too.
bool Order::isFullyPaid() const { return balanceDue() < 0.005; }

Json Order::toJson() const {
    // The number matches the eleven keys set below; keep them in step.
    Json json = json::objectFor(11);
    json["id"] = json::str(id);
    json["customer"] = customer->toJson();
    json["date"] = json::str(date);
    json["status"] = json::str(orderStatusName(status));
    json["amount"] = amount;
    json["progress"] = progress ? Json(*progress) : Json(nullptr);
    Json lines = Json::array();
    lines.get_ref<Json::array_t &>().reserve(size_t(items.size()));
    for (const OrderItem &item : items) lines.push_back(item.toJson());
    json["items"] = std::move(lines);
    json["pickupDate"] = json::optStr(pickupDate);
    json["pickupTimeSlot"] = json::optStr(pickupTimeSlot);
    json["notes"] = json::optStr(notes);
    json["branchId"] = json::str(branchId);
    return json;
}

Order Order::fromJson(const Json &map) {
    json::requireObject(map, "Order");
    Order order;
    order.id = json::readString(map, "id");
    // Without a customer object the order keeps the default handle, which reads as the shared
    // empty customer.
    if (const Json *customer = json::readObject(map, "customer"))
        order.customer = Customer::fromJson(*customer);
    order.date = json::readString(map, "date");
    order.status = orderStatusFromName(json::readOptString(map, "status"));
    order.amount = json::readDouble(map, "amount");
    // toJson() does not write this, so an order sent through both functions comes back with 0
    // paid.
    order.amountPaid = json::readDouble(map, "amountPaid");
    order.progress = json::readOptDouble(map, "progress");
    for (const Json &element : json::readArray(map, "items"))
        if (element.is_object()) order.items.append(OrderItem::fromJson(element));
    order.pickupDate = json::readOptString(map, "pickupDate");
    order.pickupTimeSlot = json::readOptString(map, "pickupTimeSlot");
    order.notes = json::readOptString(map, "notes");
    order.branchId = json::readString(map, "branchId", kMainBranchId);
    order.createdBy = json::readOptString(map, "createdBy");
    return order;
}

QString generateOrderId() { return newEntityId(QStringLiteral("TR")); }

void setOrderStatus(Order &order, OrderStatus status) {
    order.status = status;
    order.progress = orderStatusProgress(status);
}

void advanceOrderStatus(Order &order) {
    // After Delivered there is no next status, so even a progress that differs from 100 stays
    // untouched.
    if (auto next = nextOrderStatus(order.status)) setOrderStatus(order, *next);
}

} // namespace corvela
