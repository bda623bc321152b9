#pragma once

#include "core/json/json_fwd.h"
#include "features/orders/models/order_item_icon.h"
#include "features/orders/models/service_type.h"

#include <QList>
#include <QString>

namespace corvela {

// One order line. `price` is for the whole line; the quantity is only a label.
struct OrderItem {
    QString name;
    ServiceType service = ServiceType::washAndFold;
    QList<ServiceType> extraServices;
    double price = 0;
    QString quantityLabel;
    OrderItemIcon icon = OrderItemIcon::checkroom;

    // The main service, then the extras.
    QList<ServiceType> services() const;
    QString serviceCode() const;   // "dryClean,ironing"
    QString servicesLabel() const; // "Dry Clean + Ironing"

    Json toJson() const;
    static OrderItem fromJson(const Json &map);

    bool operator==(const OrderItem &) const = default;
};

} // namespace corvela
