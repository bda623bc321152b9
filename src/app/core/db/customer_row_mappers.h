#pragma once

#include "core/db/records.h"
#include "features/orders/models/customer.h"

namespace corvela {

// A stored customers row to its model: pure, cannot fail. The row key and the
// bookkeeping columns stay behind; a NULL public_id gives the empty identifier.
struct CustomerRowMapper {
    static Customer toModel(const CustomerRow &row);
    // The customer's data columns for a write; the row key, public_id and the
    // bookkeeping columns are the caller's.
    static CustomersCompanion dataColumns(const Customer &customer);
};

} // namespace corvela
