#pragma once

#include "features/orders/models/order.h"

#include <functional>

class QWidget;

namespace corvela::desk {

// What the Orders page gives the new-order form: onCancel when the user gives up
// (Cancel, Esc), onSaved once with the stored order. The page closes the form on
// either, and on a focus-order request.
struct NewOrderFormHandlers {
    std::function<void()> onCancel;
    std::function<void(const Order &)> onSaved;
};

using NewOrderFormFactory = std::function<QWidget *(QWidget *parent, NewOrderFormHandlers handlers)>;

// The form the Orders page shows in place of its list while an order is taken.
QWidget *createNewOrderForm(QWidget *parent, NewOrderFormHandlers handlers);
// Tests put their own form in; an empty factory restores the real one.
void setNewOrderFormFactoryForTesting(NewOrderFormFactory factory);

} // namespace corvela::desk
