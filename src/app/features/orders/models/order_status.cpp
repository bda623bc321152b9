/*
 * Gives each order status its name, its progress and its successor, and reads a status back from
 * its name. The lookup compares against orderStatusName, so renaming a status there also changes
 * which stored texts are recognised.
 */
#include "features/orders/models/order_status.h"

#include <QDebug>

namespace corvela {

QString orderStatusName(OrderStatus status) {
    switch (status) {
    case OrderStatus::Pending: return QStringLiteral("Pending");
    case OrderStatus::Washing: return QStringLiteral("Washing");
    case OrderStatus::Drying: return QStringLiteral("Drying");
    case OrderStatus::Ready: return QStringLiteral("Ready");
    case OrderStatus::Delivered: return QStringLiteral("Delivered");
    }
    return QStringLiteral("Pending");
}

OrderStatus orderStatusFromName(const std::optional<QString> &name) {
    // An absent name, an unknown one or one in another case, such as "ready", ends as Pending
    // without any sign of the mismatch.
    if (name)
        for (OrderStatus status : kOrderStatuses)
            if (*name == orderStatusName(status)) return status;
    return OrderStatus::Pending;
}

double orderStatusProgress(OrderStatus status) {
    switch (status) {
    case OrderStatus::Pending: return 5;
    case OrderStatus::Washing: return 45;
    case OrderStatus::Drying: return 70;
    case OrderStatus::Ready: return 90;
    case OrderStatus::Delivered: return 100;
    }
    return 5;
}

// The chain is Pending, Washing, Drying, Ready, Delivered, with no step skipped, so four steps
// take a new order to its end.
std::optional<OrderStatus> nextOrderStatus(OrderStatus status) {
    switch (status) {
    case OrderStatus::Pending: return OrderStatus::Washing;
    case OrderStatus::Washing: return OrderStatus::Drying;
    case OrderStatus::Drying: return OrderStatus::Ready;
    case OrderStatus::Ready: return OrderStatus::Delivered;
    case OrderStatus::Delivered: return std::nullopt;
    }
    return std::nullopt;
}

QDebug operator<<(QDebug debug, OrderStatus status) {
    // Puts back the caller's spacing and quoting settings when the function returns.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "OrderStatus." << orderStatusName(status);
    return debug;
}

} // namespace corvela
