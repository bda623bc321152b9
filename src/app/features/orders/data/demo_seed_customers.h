#pragma once

#include "features/orders/models/customer.h"

#include <QList>
#include <QString>

namespace corvela {

// The sample customers that older versions placed on a device, as the reference that
// the clean-up of unchanged demo data compares stored customers with. Month tokens
// are taken from the moment of the call.
QList<Customer> demoSeedCustomers();

// "Mar 2025" for the current local month less `monthsBack` (0, 1 or 2).
QString seedCustomerMonthToken(int monthsBack);

} // namespace corvela
