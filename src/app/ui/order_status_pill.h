#pragma once

#include "features/orders/models/order_status.h"

#include <QWidget>

namespace corvela {

// The status name (12, weight 600) in the status colour on its rounded fill (radius 8,
// 12 by 6 inside). Fixed colours, no interaction.
class OrderStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit OrderStatusPill(OrderStatus status, QWidget *parent = nullptr);
    OrderStatus status() const { return status_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrderStatus status_;
};

} // namespace corvela
