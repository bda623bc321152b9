#pragma once

#include "desktop/controls/detail_pane.h"
#include "features/orders/models/order.h"

#include <functional>

namespace corvela::desk {

// What the detail pane asks of its page; without onDelete there is no delete button.
struct OrderPaneCallbacks {
    std::function<void()> onClose;
    std::function<void(OrderStatus)> onStatus;
    std::function<void()> onPayment;
    std::function<void()> onPrint;
    std::function<void()> onDelete;
};

// What the order's customer owes in all, as their record has it now.
double customerOwesNow(const Order &order);

// One order at the right of the Orders page: status box, payment, print and delete,
// then customer, order, items and money. It holds no state: the page builds a new
// one whenever the order shown changes.
class OrderDetailPane : public DetailPane {
    Q_OBJECT
public:
    OrderDetailPane(const Order &order, const OrderPaneCallbacks &callbacks, QWidget *parent = nullptr);
    const Order &order() const { return order_; }
    // The customer's balance as shown: the page builds a new pane when it moves.
    double customerOwes() const { return customerOwes_; }

private:
    Order order_;
    double customerOwes_ = 0;
};

} // namespace corvela::desk
