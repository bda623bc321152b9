#pragma once

#include "desktop/controls/pill.h"
#include "features/orders/models/order_status.h"

namespace corvela::desk {

// A Pill with the order status's name in its fixed status colours.
class StatusBadge : public Pill {
    Q_OBJECT
public:
    explicit StatusBadge(OrderStatus status, QWidget *parent = nullptr);
    OrderStatus status() const { return status_; }

private:
    OrderStatus status_;
};

} // namespace corvela::desk
