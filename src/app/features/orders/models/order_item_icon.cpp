/*
 * Maps order line icons to their stored code points and glyph names, finds the icon for a stored
 * number, and picks one for a service. The reverse lookup goes through orderItemIconCodePoint, so
 * both directions use the same numbers.
 */
#include "features/orders/models/order_item_icon.h"

namespace corvela {

int orderItemIconCodePoint(OrderItemIcon icon) {
    switch (icon) {
    case OrderItemIcon::checkroom: return material_icons::checkroom;
    case OrderItemIcon::localLaundryService: return material_icons::local_laundry_service;
    case OrderItemIcon::dryCleaning: return material_icons::dry_cleaning;
    case OrderItemIcon::iron: return material_icons::iron;
    case OrderItemIcon::autoAwesome: return material_icons::auto_awesome;
    case OrderItemIcon::bed: return material_icons::bed;
    case OrderItemIcon::spa: return material_icons::spa;
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets
    // compilers warn when a new icon lacks its case.
    return material_icons::checkroom;
}

QString orderItemIconGlyphName(OrderItemIcon icon) {
    switch (icon) {
    case OrderItemIcon::checkroom: return QStringLiteral("checkroom");
    case OrderItemIcon::localLaundryService: return QStringLiteral("local_laundry_service");
    case OrderItemIcon::dryCleaning: return QStringLiteral("dry_cleaning");
    case OrderItemIcon::iron: return QStringLiteral("iron");
    case OrderItemIcon::autoAwesome: return QStringLiteral("auto_awesome");
    case OrderItemIcon::bed: return QStringLiteral("bed");
    case OrderItemIcon::spa: return QStringLiteral("spa");
    }
    return QStringLiteral("checkroom");
}

OrderItemIcon orderItemIcon(std::optional<std::int64_t> codePoint) {
    // An icon has to be listed in kOrderItemIcons to be found: 0xe583 matches iron, while one left
    // out of the array would come back as checkroom.
    if (codePoint)
        for (OrderItemIcon icon : kOrderItemIcons)
            if (*codePoint == orderItemIconCodePoint(icon)) return icon;
    return OrderItemIcon::checkroom;
}

// The four services never yield bed or spa; checkroom is left for a value outside the enumeration.
OrderItemIcon orderItemIconFor(ServiceType service) {
    switch (service) {
    case ServiceType::washAndFold: return OrderItemIcon::localLaundryService;
    case ServiceType::dryClean: return OrderItemIcon::dryCleaning;
    case ServiceType::ironing: return OrderItemIcon::iron;
    case ServiceType::specialCare: return OrderItemIcon::autoAwesome;
    }
    return OrderItemIcon::checkroom;
}

} // namespace corvela
