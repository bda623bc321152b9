#pragma once

#include "features/orders/models/customer.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace corvela::desk {

// The add/edit dialog for a customer (none: a new one). Yields the customer to save,
// or nothing when the user cancels.
QCoro::Task<std::optional<Customer>> showCustomerDialog(QWidget *context, std::optional<Customer> customer);

} // namespace corvela::desk
