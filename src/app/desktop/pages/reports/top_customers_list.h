#pragma once

#include "desktop/controls/desktop_table.h"
#include "features/analytics/models/analytics_figures.h"

#include <QList>

namespace corvela::desk {

// The best customers: name, order count and amount spent, sortable by each column,
// highest spend first to begin with. Rows cannot be selected or opened.
class TopCustomersList : public DesktopTable<CustomerSpend> {
    Q_OBJECT
public:
    explicit TopCustomersList(QWidget *parent = nullptr);
    void setCustomers(const QList<CustomerSpend> &customers);
    bool isEmptyShown() const;
    // The names in the order shown.
    QStringList names() const;
};

} // namespace corvela::desk
