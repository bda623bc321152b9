#pragma once

#include "core/data/app_data.h"
#include "core/network/api_client.h"
#include "features/orders/models/customer_figures.h"
#include "features/orders/models/order.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

namespace corvela {

// What one refresh read of the server's order list, newest first.
struct ServerOrdersRead {
    QList<Order> orders;
    // The server's whole list was read: an order it did not return is not on the server.
    bool complete = false;
    // When its first request went: a copy answered for a request sent later is newer.
    HeardAt sentAt;
};

// Stores a refresh's read here: each order with nothing queued takes the server's copy
// unless a copy sent later was stored, new ones join the list newest first (but for one
// naming a customer made here by an identifier this device has still to learn), and the
// customers they name, and those whose figures are to be read again, hear the server's
// figures. A complete read also lets go of the local orders the server no longer holds
// (each asked for once more with `newClient`, up to kGoneChecks a read), unless something
// of theirs is queued or was changed here since `changesBefore` (the orders repository's
// localWrites() when the read began).
QCoro::Task<void> takeServerOrders(ServerOrdersRead read, AppData::Generation started, quint64 changesBefore,
                                   std::function<ApiClient()> newClient);

inline constexpr int kGoneChecks = 20;

} // namespace corvela
