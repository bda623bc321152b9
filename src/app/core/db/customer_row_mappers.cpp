/*
 * Converts customers between stored row and model, with the write side filling data columns only,
 * so that the caller decides on the keys.
 */
#include "core/db/customer_row_mappers.h"

#include "core/db/db_repository.h"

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

CustomersCompanion CustomerRowMapper::dataColumns(const Customer &customer) {
    CustomersCompanion row;
    row.name = customer.name;
    row.phone = customer.phone;
    row.tier = customer.tier;
    row.address = customer.address;
    row.outstandingBalance = customer.outstandingBalance;
    // An empty optional is still a present value for a ColumnValue, so a customer without a known
    // order count overwrites the stored count with NULL.
    row.totalOrders = customer.totalOrders ? std::optional<qint64>(*customer.totalOrders) : std::nullopt;
    row.lastOrderDate = customer.lastOrderDate;
    return row;
}


} // namespace corvela
