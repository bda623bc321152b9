#pragma once

#include <QString>

#include <optional>

namespace corvela {

// Money compared in whole cents, halves away from zero.
qint64 toCents(double amount);
// A balance as payment screens show and check it: rounded to two decimals.
double roundedBalance(double balance);

enum class PaymentProblem { none, notAboveZero, overBalance };
// Why an amount cannot be recorded against a balance: no cents, or more than the balance.
PaymentProblem checkPayment(std::optional<double> amount, double balanceDue);

} // namespace corvela
