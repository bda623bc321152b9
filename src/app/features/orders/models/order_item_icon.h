#pragma once

#include "features/orders/models/service_type.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace corvela {

// Code points of the Material Icons glyphs, as the icon font package lists them.
// Stored rows and sent orders carry these numbers: never change them.
namespace material_icons {
inline constexpr int checkroom = 0xf19e;
inline constexpr int local_laundry_service = 0xe54a;
inline constexpr int dry_cleaning = 0xea58;
inline constexpr int iron = 0xe583;
inline constexpr int auto_awesome = 0xe65f;
inline constexpr int bed = 0xefdf;
inline constexpr int spa = 0xeb4c;
} // namespace material_icons

// The pictures an order line may carry, in vocabulary order.
enum class OrderItemIcon { checkroom, localLaundryService, dryCleaning, iron, autoAwesome, bed, spa };

inline constexpr std::array<OrderItemIcon, 7> kOrderItemIcons{
    OrderItemIcon::checkroom,   OrderItemIcon::localLaundryService, OrderItemIcon::dryCleaning,
    OrderItemIcon::iron,        OrderItemIcon::autoAwesome,         OrderItemIcon::bed,
    OrderItemIcon::spa};

int orderItemIconCodePoint(OrderItemIcon icon);
QString orderItemIconGlyphName(OrderItemIcon icon); // "local_laundry_service"
// The icon with this code point; checkroom for any other number or none.
OrderItemIcon orderItemIcon(std::optional<std::int64_t> codePoint);
// The icon a new line gets for its main service.
OrderItemIcon orderItemIconFor(ServiceType service);

} // namespace corvela
