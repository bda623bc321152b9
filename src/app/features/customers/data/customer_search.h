#pragma once

#include "features/customers/data/customer_rows.h"
#include "features/orders/models/customer.h"

#include <QList>
#include <QString>

namespace corvela {

// Whether the name or else the phone holds `query` (already trimmed and lower-cased),
// ignoring letter case; no other normalisation.
bool customerMatches(const Customer &customer, const QString &query);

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
