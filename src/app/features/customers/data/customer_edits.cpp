/*
 * Lays the form's fields over the customer as the repository holds it now, so that a save does not
 * put back old values of fields the form never showed.
 */
#include "features/customers/data/customer_edits.h"

#include "core/data/app_data.h"
#include "features/orders/data/drift_customers_repository.h"

namespace corvela {

Customer onCustomerAsListedNow(const Customer &edited, EditedFields fields) {
    if (edited.id.isEmpty()) return edited;
    DriftCustomersRepository &customers = AppData::customers();
    Customer saved = customers.byId(customers.currentId(edited.id)).value_or(edited);
    saved.name = edited.name;
    saved.phone = edited.phone;
    saved.address = edited.address;
    // A form without a tier field leaves the stored tier alone, whatever tier `edited` carries.
    if (fields == EditedFields::contactAndTier) saved.tier = edited.tier;
    return saved;
}

} // namespace corvela
