#include "core/db/customer_row_mappers.h"

namespace corvela {

Customer CustomerRowMapper::toModel(const CustomerRow &row) {
    Customer customer;
    customer.id = row.publicId.value_or(QString());
    customer.name = row.name;
    customer.phone = row.phone;
    customer.tier = row.tier;
    customer.address = row.address;
    customer.outstandingBalance = row.outstandingBalance;
    customer.totalOrders = row.totalOrders;
    customer.lastOrderDate = row.lastOrderDate;
    return customer;
}

} // namespace corvela
