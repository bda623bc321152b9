#pragma once

#include "desktop/controls/desktop_table.h"
#include "features/orders/models/order.h"

#include <QList>

#include <functional>

namespace corvela::desk {

// A compact table of orders (number, customer, items, status, total) in the given order.
// A click, an arrow key, a right click, a double click and Enter all open the order;
// no row stays marked and no menu opens. Rows already held show even while the table is loading.
class RecentOrdersTable : public DesktopTable<Order> {
    Q_OBJECT
public:
    using OpenOrder = std::function<void(const QString &orderId)>;

    explicit RecentOrdersTable(OpenOrder open, QWidget *parent = nullptr);

    void setOrders(const QList<Order> &orders);
    // The loading skeleton is what the table shows.
    bool isSkeletonShown() const;
    bool isEmptyShown() const;
    // The identifiers in the order shown.
    QStringList orderIds() const;
};

} // namespace corvela::desk
