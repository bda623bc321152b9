/*
 * Forwards both pending PIN operations to the token store and returns its tasks directly, moving
 * the strings along.
 */
#include "features/staff/data/pending_pin_store.h"

namespace corvela {

QCoro::Task<void> TokenStorePendingPins::writePendingPin(QString operationId, QString pin) {
    return tokens_.writePendingPin(std::move(operationId), std::move(pin));
}

QCoro::Task<void> TokenStorePendingPins::deletePendingPin(QString operationId) {
    return tokens_.deletePendingPin(std::move(operationId));
}

} // namespace corvela
