#pragma once

#include "features/orders/models/order_status.h"

#include <QColor>

namespace corvela {

// Fixed status colours: they do not follow the shop's palette.
struct StatusPillColors {
    QColor background;
    QColor foreground; // also the status colour wherever one colour stands for it

    bool operator==(const StatusPillColors &) const = default;
};

StatusPillColors statusPillColors(OrderStatus status);
QColor orderStatusColor(OrderStatus status);

} // namespace corvela
