/*
 * Compares payments as whole cents, taken from the rounded two-decimal text.
 */
#include "core/formatters/payment_amount.h"

#include "core/formatters/formatters.h"

namespace corvela {

qint64 toCents(double amount) {
    // 1.5 becomes "1.50", then 150; NaN or infinity does not parse and gives 0, which checkPayment
    // refuses as an amount.
    QString text = toFixedHalfAway(amount, 2);
    text.remove(QLatin1Char('.'));
    return text.toLongLong();
}

double roundedBalance(double balance) { return toFixedHalfAway(balance, 2).toDouble(); }

PaymentProblem checkPayment(std::optional<double> amount, double balanceDue) {
    if (!amount || toCents(*amount) <= 0) return PaymentProblem::notAboveZero;
    if (toCents(*amount) > toCents(balanceDue)) return PaymentProblem::overBalance;
    return PaymentProblem::none;
}

} // namespace corvela
