#include "core/db/order_row_mappers.h"

#include "core/db/db_repository.h"

#include "features/orders/models/order_item_icon.h"
#include "features/orders/models/order_status.h"
#include "features/orders/models/service_type.h"

namespace corvela {

Order OrderRowMapper::toModel(const OrderRow &row, SharedCustomer customer, QList<OrderItem> items) {
    Order order;
    order.id = row.publicId.value_or(QString());
    order.customer = std::move(customer);
    order.date = row.dateStr.value_or(QString());
    order.status = orderStatusFromName(row.status);
    order.amount = row.amount;
    order.amountPaid = row.amountPaid;
    order.progress = row.progress;
    order.items = std::move(items);
    order.pickupDate = row.pickupDate;
    order.pickupTimeSlot = row.pickupTimeSlot;
    order.notes = row.notes;
    order.branchId = row.branchId;
    order.createdBy = row.createdBy;
    return order;
}

OrderItem OrderItemRowMapper::toModel(const OrderItemRow &row) {
    OrderItem item;
    item.name = row.name.value_or(QString());
    // The column holds every service of the line ("dryClean,ironing") or, in rows
    // imported from the old preference data, the main service alone.
    // Loading reads the same few codes hundreds of thousands of times: parse each run
    // of one code once and share its list of extras.
    thread_local std::optional<QString> lastCode;
    thread_local ServiceType lastService = ServiceType::washAndFold;
    thread_local QList<ServiceType> lastExtras;
    thread_local bool parsed = false;
    if (!parsed || row.service != lastCode) {
        lastService = serviceFromName(row.service);
        lastExtras = extraServicesFromCode(row.service);
        lastCode = row.service;
        parsed = true;
    }
    item.service = lastService;
    item.extraServices = lastExtras;
    item.price = row.price;
    item.quantityLabel = row.quantityLabel.value_or(QString());
    item.icon = orderItemIcon(row.iconCodePoint);
    return item;
}

OrdersCompanion OrderRowMapper::dataColumns(const Order &order, const std::optional<QString> &customerUuid, const QDateTime &now) {
    OrdersCompanion row;
    row.customerUuid = customerUuid;
    row.dateStr = order.date;
    row.status = orderStatusName(order.status);
    row.amount = order.amount;
    row.amountPaid = order.amountPaid;
    row.progress = order.progress;
    row.pickupDate = order.pickupDate;
    row.pickupTimeSlot = order.pickupTimeSlot;
    row.notes = order.notes;
    row.branchId = order.branchId;
    row.updatedAt = now;
    return row;
}


} // namespace corvela
