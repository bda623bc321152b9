#pragma once

#include "features/orders/models/customer.h"
#include "features/orders/models/order.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace corvela {

class IconButton;
class PhoneButton;

// One customer: details, balance, order count and history from local data, with a new
// order, an edit and a delete for those allowed.
class CustomerProfileView : public QWidget {
    Q_OBJECT
public:
    explicit CustomerProfileView(Customer customer, QWidget *parent = nullptr);

    const Customer &customer() const { return customer_; }
    // The orders of this customer, by identifier or by phone, in reverse list order.
    static QList<Order> orderHistory(const Customer &customer, const QList<Order> &orders);
    // Edit and delete only act on a customer the repository holds by a real identifier:
    // the route's placeholder and walk-ins have none.
    bool editable() const;

    IconButton *deleteButton() const { return delete_; }
    PhoneButton *editButton() const { return edit_; }
    PhoneButton *startOrderButton() const { return start_; }
    QString outstandingText() const;
    QString totalOrdersText() const;
    QString tierBadgeText() const;
    bool pastDueShown() const;
    QString addressText() const;
    QList<QWidget *> historyCards() const { return historyCards_; }
    QString emptyHistoryText() const;

private:
    void redraw();
    static QCoro::Task<void> editProfile(QPointer<CustomerProfileView> self);
    static QCoro::Task<void> confirmDelete(QPointer<CustomerProfileView> self);

    Customer customer_;
    IconButton *delete_;
    PhoneButton *edit_;
    PhoneButton *start_;
    QLabel *initials_;
    QLabel *name_;
    QLabel *phone_;
    QWidget *addressRow_;
    QLabel *address_;
    QLabel *outstanding_;
    QLabel *pastDue_;
    QLabel *totalOrders_;
    QLabel *tier_;
    QVBoxLayout *history_;
    QList<QWidget *> historyCards_;
    QLabel *noHistory_;
};

} // namespace corvela
