#pragma once

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "features/orders/models/order.h"
#include "features/orders/models/order_status.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// Which page of the server's orders to read, and how to filter it.
struct OrderListOptions {
    int page = 0;
    std::optional<QString> search; // sent only when not empty
    std::optional<OrderStatus> status;
};

// The orders service of the shop's server. Stateless: each call runs on a copy of the
// client, so the service may go away while a call is in flight.
class RemoteOrdersService {
public:
    static constexpr int kPageSize = 20;

    using ListOptions = OrderListOptions;

    explicit RemoteOrdersService(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    // One page of the server's orders; callers loop over pages.
    QCoro::Task<QList<Order>> list(ListOptions options = {});
    QCoro::Task<Order> get(QString id);
    // The writes answer with the server's copy of the order (its echo).
    QCoro::Task<Order> create(Order order, std::optional<QString> idempotencyKey = {});
    QCoro::Task<Order> update(Order order, std::optional<QString> idempotencyKey = {});
    // The amount goes rounded to two decimals; answers with the order after the payment.
    QCoro::Task<Order> recordPayment(QString orderId, std::optional<QString> idempotencyKey, double amount);
    // The answer is ignored.
    QCoro::Task<void> remove(Order order, std::optional<QString> idempotencyKey = {});

    // One order in the server's form. The server names the customer "client" at times and
    // uses its own customer keys; they are mapped before the order is read. Raises
    // TypeError as Order::fromJson does.
    static Order orderFromBackend(const Json &order);

    // The local order as it stands once the server echoed it: state, money and branch
    // from the echo, what the user typed from the local copy. `pendingPaid` is what is
    // still queued locally in payments for this order.
    static Order mergeEcho(const Order &local, const Order &echo, double pendingPaid);

    // The amount as sent: formatted with two decimals, halves away from zero.
    static double roundedAmount(double amount);

private:
    ApiClient client_;
};

} // namespace corvela
