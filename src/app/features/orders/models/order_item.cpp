/*
 * Converts an order line to and from JSON and joins its services into one text, either names for
 * storage or labels for display. Both texts follow the order of services(), and fromJson relies on
 * the main service coming first in the code.
 */
#include "core/json/json_read.h"
#include "features/orders/models/order_item.h"

#include <QStringList>

namespace corvela {

QList<ServiceType> OrderItem::services() const {
    QList<ServiceType> all{service};
    all.append(extraServices);
    return all;
}

QString OrderItem::serviceCode() const {
    QStringList names;
    for (ServiceType type : services()) names.append(serviceTypeName(type));
    return names.join(QLatin1Char(','));
}

QString OrderItem::servicesLabel() const {
    QStringList labels;
    for (ServiceType type : services()) labels.append(serviceTypeLabel(type));
    return labels.join(QStringLiteral(" + "));
}

Json OrderItem::toJson() const {
    Json json = json::objectFor(5);
    json["name"] = json::str(name);
    json["service"] = json::str(serviceCode());
    json["price"] = price;
    json["quantityLabel"] = json::str(quantityLabel);
    json["iconCodePoint"] = orderItemIconCodePoint(icon);
    return json;
}

OrderItem OrderItem::fromJson(const Json &map) {
    json::requireObject(map, "OrderItem");
    const std::optional<QString> code = json::readOptString(map, "service");
    OrderItem item;
    item.name = json::readString(map, "name");
    // The same code is read twice: "dryClean,ironing" gives dryClean here and a list holding
    // ironing below. An unknown first part becomes washAndFold and does not affect the extras.
    item.service = serviceFromName(code);
    item.extraServices = extraServicesFromCode(code);
    item.price = json::readDouble(map, "price");
    item.quantityLabel = json::readString(map, "quantityLabel");
    // A missing or unknown number becomes checkroom, so writing the line again stores the
    // checkroom number.
    item.icon = orderItemIcon(json::readOptInt(map, "iconCodePoint"));
    return item;
}

} // namespace corvela
