#pragma once

#include "core/data/data_change.h"
#include "features/customers/data/customer_rows.h"
#include "features/customers/data/customer_search.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QList>
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace corvela {

class CustomerCardList;
class DashboardAppBar;
class EmptyStatePlaceholder;
class PhoneButton;
class PhoneChip;

// The Customers tab of the phone's home shell: search, four filters, the list, and the
// quick sheet for those who may take orders.
class CustomersView : public QWidget {
    Q_OBJECT
public:
    explicit CustomersView(QWidget *parent = nullptr);

    QLineEdit *searchField() const { return search_; }
    PhoneChip *filterPill(CustomerFilter filter) const { return pills_.value(int(filter)); }
    CustomerFilter filter() const { return filter_; }
    CustomerCardList *list() const { return list_; }
    EmptyStatePlaceholder *emptyState() const { return empty_; }
    PhoneButton *addButton() const { return add_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void dataChanged(const DataChange &change);
    // The rows as the search and filter pick them now.
    CustomerRows shownRows() const;
    void setFilter(CustomerFilter filter);
    static QCoro::Task<void> openQuickCreate(QPointer<CustomersView> self);

    DashboardAppBar *bar_;
    QLineEdit *search_;
    QList<PhoneChip *> pills_;
    CustomerFilter filter_ = CustomerFilter::all;
    CustomerCardList *list_;
    EmptyStatePlaceholder *empty_;
    PhoneButton *add_;
};

} // namespace corvela
