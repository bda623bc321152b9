/*
 * Looks up the name and colours once at construction, so a badge keeps showing the status it was
 * built with.
 */
#include "desktop/controls/status_badge.h"

#include "features/orders/models/status_pill_colors.h"

namespace corvela::desk {

StatusBadge::StatusBadge(OrderStatus status, QWidget *parent)
    : Pill(orderStatusName(status), statusPillColors(status).foreground, statusPillColors(status).background, parent),
      status_(status) {}

} // namespace corvela::desk
