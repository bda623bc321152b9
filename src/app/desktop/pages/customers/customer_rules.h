#pragma once

#include "features/orders/models/customer.h"
#include "features/orders/models/order.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace corvela::desk {

// What the customers page derives from the lists on every build.

// An absent balance counts as nothing owed.
double balanceOf(const Customer &customer);
bool owesMoney(const Customer &customer);

// The customers that can be told apart, in the repository's order.
QList<Customer> knownCustomers(const QList<Customer> &all);

// Owes-only and search filters; the search goes as in every customer list (CustomerQuery).
QList<Customer> visibleCustomers(const QList<Customer> &known, bool owesOnly, const QString &search);

// The orders of this computer for the customer; none without an identifier.
QList<Order> ordersOf(const Customer &customer, const QList<Order> &orders);

// "<n> customers · <owed> owed"
QString customersSubtitle(const QList<Customer> &known);
QString customersSubtitle(qsizetype known, double owed);

// The table's row key: the identifier, or the phone of a walk-in.
QString customerRowKey(const Customer &customer);

// The customer a row key stands for among the known customers.
std::optional<Customer> customerByRowKey(const QList<Customer> &known, const QString &key);

// The Orders column: the stored count, else the local orders.
qint64 shownOrderCount(const Customer &customer, const QList<Order> &orders);

// "Pending · GH₵ 40.00 · owes GH₵ 10.00"
QString orderLine(const Order &order);

struct CustomerInput {
    QString name;
    QString phone;
    QString address;
};

// The dialog's checks in their order; the error text, or the customer to save.
// `edited` is the customer being edited, none for a new one.
std::variant<QString, Customer> checkCustomerInput(const CustomerInput &input, const std::optional<Customer> &edited,
                                                   const std::function<std::optional<Customer>(const QString &)> &byPhone);

} // namespace corvela::desk
