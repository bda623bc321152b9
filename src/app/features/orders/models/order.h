#pragma once

#include "core/json/json_fwd.h"
#include "features/branch/models/main_branch.h"
#include "features/orders/models/customer.h"
#include "features/orders/models/shared_customer.h"
#include "features/orders/models/order_item.h"
#include "features/orders/models/order_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// One job taken at the counter. `amount` is the charge including tax; 0 means
// none was set and the item subtotal stands in for it.
struct Order {
    QString id;
    SharedCustomer customer;
    QString date; // "Mar 2025, 14:05pm"; the part before the comma is the month token
    OrderStatus status = OrderStatus::Pending;
    double amount = 0;
    double amountPaid = 0;
    std::optional<double> progress;
    QList<OrderItem> items;
    std::optional<QString> pickupDate;
    std::optional<QString> pickupTimeSlot;
    std::optional<QString> notes;
    QString branchId = kMainBranchId;
    std::optional<QString> createdBy;

    // Derived on every call and never rounded.
    double subtotal() const;
    double total() const;
    double tax() const;
    double taxRate() const; // a fraction: 0.15 is 15 %
    double balanceDue() const;
    bool isFullyPaid() const;

    // amountPaid and createdBy stay local: payments travel as operations of their own.
    Json toJson() const;
    static Order fromJson(const Json &map);

    bool operator==(const Order &) const = default;
};

// "TR-" and 8 characters.
QString generateOrderId();

// Sets the status and its progress; any status may follow any other.
void setOrderStatus(Order &order, OrderStatus status);
// One step forward; a Delivered order is left exactly as it is.
void advanceOrderStatus(Order &order);

} // namespace corvela
