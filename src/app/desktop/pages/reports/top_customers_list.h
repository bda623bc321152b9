#pragma once

#include "features/analytics/models/analytics_figures.h"

#include <QList>
#include <QStackedWidget>

class QTreeWidget;

namespace corvela::desk {

// The best customers: name, order count and amount spent, sortable by each column,
// highest spend first to begin with. Rows cannot be selected or opened.
class TopCustomersList : public QStackedWidget {
    Q_OBJECT
public:
    explicit TopCustomersList(QWidget *parent = nullptr);
    void setCustomers(const QList<CustomerSpend> &customers);
    QTreeWidget *view() const { return view_; }
    bool isEmptyShown() const;
    // The names in the order shown.
    QStringList names() const;

private:
    QList<CustomerSpend> customers_;
    bool filled_ = false;
    QTreeWidget *view_;
    QWidget *empty_;
};

} // namespace corvela::desk
