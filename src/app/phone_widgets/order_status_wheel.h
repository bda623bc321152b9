#pragma once

#include "features/orders/models/order_status.h"

#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

namespace corvela {

class WheelPill;

// The row of status pills that filters an order list: "All" and the five statuses.
// A tap selects its pill and reports it, even when it was already selected. The wheel
// keeps the user's choice when its parent passes the same selection again and adopts
// a different one.
class OrderStatusWheel : public QScrollArea {
    Q_OBJECT
public:
    using Changed = std::function<void(std::optional<OrderStatus>)>;
    OrderStatusWheel(std::optional<OrderStatus> selected, Changed onChanged, QWidget *parent = nullptr);

    // The parent's rebuild with its current selection.
    void setSelected(std::optional<OrderStatus> selected);
    std::optional<OrderStatus> shown() const { return shown_; }
    // The pills, "All" first.
    QList<QWidget *> pills() const;

private:
    void tapped(std::optional<OrderStatus> status);

    Changed onChanged_;
    std::optional<OrderStatus> input_;
    std::optional<OrderStatus> shown_;
    std::vector<WheelPill *> pills_;
};

} // namespace corvela
