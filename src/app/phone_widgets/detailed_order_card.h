#pragma once

#include "features/orders/models/order.h"

#include <QWidget>

namespace corvela {

class ElidedLabel;

// One order in a list: id and status, customer and amount, a dashed rule and the
// "<n> lines · <service>" summary. A tap opens the order's details.
class DetailedOrderCard : public QWidget {
    Q_OBJECT
public:
    explicit DetailedOrderCard(Order order, QWidget *parent = nullptr);

    const Order &order() const { return order_; }
    // The label of the items' one primary service, or "Mixed services".
    static QString serviceSummary(const Order &order);
    // "<n> lines · <service>"
    static QString summaryLine(const Order &order);
    ElidedLabel *customerLabel() const { return customer_; }
    QString amountText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open();

    Order order_;
    ElidedLabel *customer_;
    QWidget *amount_;
    QWidget *rule_;
    QWidget *arrow_;
};

} // namespace corvela
