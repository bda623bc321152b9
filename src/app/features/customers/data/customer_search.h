#pragma once

#include "core/formatters/phone_number.h"
#include "features/customers/data/customer_rows.h"
#include "features/orders/models/customer.h"

#include <QList>
#include <QString>

namespace corvela {

// A search text as the customer lists take it: trimmed and without letter case, found in
// the name or the phone as written, or as a phone number in another of its forms or a run
// of its digits. Made once per search, not per customer.
class CustomerQuery {
public:
    explicit CustomerQuery(const QString &search);
    bool isEmpty() const { return lowered_.isEmpty(); }
    // Every customer matches an empty query.
    bool matches(const Customer &customer) const;
    // The same of a text shown for the customer, such as a suggestion's label.
    bool matches(QStringView text, const Customer &customer) const;

private:
    QString lowered_;
    PhoneSearch phone_;
};

// The new-order customer step's list: nothing below two characters, else the server's
// matches as given, then the matching local customers, each once.
QList<Customer> customerStepResults(const QList<Customer> &remote, const QList<Customer> &local,
                                    const QString &query);
// The same as positions in `local`, which is shared, not copied.
CustomerRows customerStepRows(const QList<Customer> &remote, const QList<Customer> &local, const QString &query);

// The Customers tab's filter pills, in the order they are shown.
enum class CustomerFilter { all, outstanding, recent, vip };
QString customerFilterLabel(CustomerFilter filter);
bool passesCustomerFilter(const Customer &customer, CustomerFilter filter);
// The customers that pass the filter and the search, in the list's own order.
QList<Customer> filterCustomers(const QList<Customer> &customers, CustomerFilter filter, const QString &search);
// The same as positions in `customers`, which is shared, not copied.
CustomerRows customerRows(const QList<Customer> &customers, CustomerFilter filter, const QString &search);

// How the quick customer sheet splits what was typed before it opened.
struct QuickCustomerStart {
    QString name;
    QString phone;
};
QuickCustomerStart splitQuickCustomerQuery(const QString &query);

} // namespace corvela
