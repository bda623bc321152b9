#pragma once

#include "features/orders/models/order.h"

#include <QList>
#include <QStackedWidget>

#include <functional>

class QTreeWidget;

namespace corvela::desk {

// A compact list of orders (number, customer, items, status, total) in the given order.
// A click, an arrow key, a right click, a double click and Enter all open the order;
// no row stays marked.
class RecentOrdersTable : public QStackedWidget {
    Q_OBJECT
public:
    using OpenOrder = std::function<void(const QString &orderId)>;

    explicit RecentOrdersTable(OpenOrder open, QWidget *parent = nullptr);

    void setOrders(const QList<Order> &orders);
    void setLoading(bool loading);
    bool isLoading() const;
    bool isEmptyShown() const;
    QTreeWidget *view() const { return view_; }
    QStringList orderIds() const;

private:
    void showState();
    OpenOrder open_;
    QList<Order> orders_;
    bool loading_ = false;
    QTreeWidget *view_;
    QWidget *skeleton_;
    QWidget *empty_;
};

} // namespace corvela::desk
