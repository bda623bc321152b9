#pragma once

#include "core/formatters/payment_amount.h"
#include "features/orders/models/order.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace corvela::desk {

// The balance due as the dialog shows and checks it: rounded to two decimals.
double roundedBalanceDue(const Order &order);
// Why an amount cannot be recorded against a balance, or nothing when it can: empty or
// no cents, or more than the balance due.
std::optional<QString> paymentError(std::optional<double> amount, double balanceDue);

// "Record payment for <order>": yields the amount to record (whole cents, above zero,
// at most the balance due) or nothing when the user cancels.
QCoro::Task<std::optional<double>> showPaymentDialog(QWidget *context, Order order);

} // namespace corvela::desk
