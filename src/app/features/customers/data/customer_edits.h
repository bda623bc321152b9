#pragma once

#include "features/orders/models/customer.h"

namespace corvela {

// What a customer form edits; the rest of the customer is never the form's to set.
enum class EditedFields { contact, contactAndTier };

// The fields a form edited put onto the customer as it is listed now, under the
// identifier it has now: the server may have re-keyed it, or a sale changed the rest,
// while the form was open. `edited` itself when it has no identifier or is gone.
Customer onCustomerAsListedNow(const Customer &edited, EditedFields fields);

} // namespace corvela
