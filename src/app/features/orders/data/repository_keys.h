#pragma once

#include <QString>

namespace corvela::repository_keys {

// The operation domains of the two order-side repositories, and their row-key condition.
inline const QString kOrders = QStringLiteral("orders");
inline const QString kCustomers = QStringLiteral("customers");
inline const QString kByUuid = QStringLiteral("\"uuid\" = ?");

} // namespace corvela::repository_keys
