/*
 * Gives each order status a fixed opaque background and foreground colour, with the Pending pair
 * for a value outside the enumeration; the single status colour is the foreground of the pair, so
 * the two cannot drift apart.
 */
#include "features/orders/models/status_pill_colors.h"

namespace corvela {

StatusPillColors statusPillColors(OrderStatus status) {
    switch (status) {
    case OrderStatus::Pending: return {QColor(0xFFF3E0), QColor(0xB45309)};
    case OrderStatus::Washing: return {QColor(0xF7DDCC), QColor(0x925337)};
    case OrderStatus::Drying: return {QColor(0xE8DDD0), QColor(0x7B644B)};
    case OrderStatus::Ready: return {QColor(0xDCE8D2), QColor(0x365A3A)};
    case OrderStatus::Delivered: return {QColor(0xE6E0D6), QColor(0x716F65)};
    }
    return {QColor(0xFFF3E0), QColor(0xB45309)};
}

QColor orderStatusColor(OrderStatus status) { return statusPillColors(status).foreground; }

} // namespace corvela
