#pragma once

#include "features/orders/models/order.h"

#include <QCoro/QCoroTask>

namespace corvela {

// Stores a new order with its customer, then the amount paid now (0: none), and asks
// the sync engine for a drain; returns the order as the repository now holds it.
//
// When the flush fails, the order may still have been stored (another queued write
// can be the one that failed): it is looked up in the database, and a stored order goes
// on as saved. Otherwise the failure is rethrown, and the caller must retry with the same
// order identifier, so that an order whose commit could not be confirmed is never
// stored twice.
QCoro::Task<Order> saveNewOrder(Order order, double paidNow);

// The store step alone, with the same rule after a failed flush; leaves the upload to
// the sync engine's watched operation count.
QCoro::Task<Order> storeNewOrder(Order order);

} // namespace corvela
