#pragma once

#include "features/orders/models/order_status.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace corvela::desk {

// The order actions of the Orders page, shared by its commands, keys, context menu and
// detail pane. Each reads the order afresh from the repository, checks the user's
// rights itself and reports with a toast over `page`; after every wait it goes on only
// while the page is still shown.
class OrderActions {
public:
    static void setStatus(QWidget *page, const QString &orderId, OrderStatus status);
    static QCoro::Task<void> recordPayment(QPointer<QWidget> page, QString orderId);
    static QCoro::Task<void> receipt(QPointer<QWidget> page, QString orderId, bool print);
    // True when the order is gone afterwards (the page then clears its selection).
    static QCoro::Task<bool> deleteOrder(QPointer<QWidget> page, QString orderId);
};

} // namespace corvela::desk
