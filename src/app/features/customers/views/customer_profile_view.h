#pragma once

#include "features/orders/models/customer.h"
#include "features/orders/models/order.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace corvela {

struct DataChange;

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
    // The cards made so far: those in view and above; more come as the list scrolls.
    QList<QWidget *> historyCards() const { return historyCards_; }
    static constexpr int kCardBatch = 30;
    QString emptyHistoryText() const;

private:
    void redraw();
    void changed(const DataChange &change);
    // The history again from the list (`rescan`) or as it was, with cards made for its
    // first `wanted_` orders; a card whose order is unchanged stays.
    void updateHistory(bool rescan);
    QWidget *historyCard(const Order &order);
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
    QVBoxLayout *historyBox_;
    QScrollArea *scroll_;
    QList<Order> history_;
    QSet<QString> historyIds_;
    QList<QWidget *> historyCards_; // for history_'s first orders
    QList<Order> cardOrders_;       // what each card shows
    int wanted_ = kCardBatch;
    bool growPending_ = false;
    QLabel *noHistory_;
};

} // namespace corvela
