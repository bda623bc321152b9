#pragma once

#include "features/orders/models/order.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// The order store as screens, services and tests use it. Every change applies to the
// live list at once; flush() waits until the changes are stored.
class OrdersRepository {
public:
    virtual ~OrdersRepository() = default;

    // The live orders, changed in place and never replaced.
    virtual QList<Order> &orders() = 0;
    virtual const QList<Order> &orders() const = 0;
    virtual QCoro::Task<void> reload() = 0;
    virtual QCoro::Task<void> flush() = 0;
    virtual std::optional<Order> byId(const QString &id) const = 0;
    virtual void addFirst(Order order, bool enqueueSync = true) = 0;
    virtual void update(Order order, bool enqueueSync = true) = 0;
    virtual void recordPayment(const QString &orderId, double amount) = 0;
    virtual void deleteOrder(const QString &orderId) = 0;

protected:
    OrdersRepository() = default;
    OrdersRepository(const OrdersRepository &) = default;
    OrdersRepository &operator=(const OrdersRepository &) = default;
};

} // namespace corvela
