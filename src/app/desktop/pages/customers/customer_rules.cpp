/*
 * Filters, sums, words and checks customers from the lists passed in, without touching widgets or
 * storage; even the phone lookup comes from the caller. The list functions build on each other:
 * knownCustomers drops entries without an identity, and visibleCustomers then narrows that list.
 * Row keys must be made and resolved by the same rule, so customerRowKey and customerByRowKey have
 * to change together.
 */
#include "desktop/pages/customers/customer_rules.h"

#include "core/formatters/formatters.h"
#include "core/formatters/typed_input.h"
#include "features/analytics/models/local_analytics.h"
#include "features/customers/data/customer_search.h"
#include "features/orders/models/order_status.h"

#include <QRegularExpression>

namespace corvela::desk {

// A missing balance counts as 0, so it neither marks a debt nor changes the total.
double balanceOf(const Customer &customer) { return customer.outstandingBalance.value_or(0); }

bool owesMoney(const Customer &customer) { return balanceOf(customer) > 0; }

QList<Customer> knownCustomers(const QList<Customer> &all) {
    // Room first: a customer is copied field by field each time a list grows.
    QList<Customer> out;
    out.reserve(all.size());
    for (const Customer &c : all)
        if (c.hasIdentity()) out << c;
    return out;
}

// Both conditions must hold, and the order of the given list is kept.
QList<Customer> visibleCustomers(const QList<Customer> &known, bool owesOnly, const QString &search) {
    const CustomerQuery query(search);
    QList<Customer> out;
    out.reserve(known.size());
    for (const Customer &c : known) {
        if (owesOnly && !owesMoney(c)) continue;
        if (!query.matches(c)) continue;
        out << c;
    }
    return out;
}

QList<Order> ordersOf(const Customer &customer, const QList<Order> &orders) {
    QList<Order> out;
    // Without this exit, a customer with no identifier would match every order whose customer has
    // none either.
    if (customer.id.isEmpty()) return out;
    for (const Order &o : orders)
        if (o.customer->id == customer.id) out << o;
    return out;
}

QString customersSubtitle(const QList<Customer> &known) {
    ExactSum owed;
    for (const Customer &c : known) owed.add(balanceOf(c));
    return customersSubtitle(known.size(), owed.value());
}

QString customersSubtitle(qsizetype known, double owed) {
    return QStringLiteral("%1 customers \u00b7 %2 owed").arg(known).arg(formatAmount(owed));
}

QString customerRowKey(const Customer &customer) { return customer.id.isEmpty() ? customer.phone : customer.id; }

// Identifiers are tried on the whole list before phones. If one customer has the identifier "55"
// and another without one has the phone "55", the first is found wherever it stands. A phone
// matches only where no identifier exists, as in customerRowKey.
std::optional<Customer> customerByRowKey(const QList<Customer> &known, const QString &key) {
    for (const Customer &c : known)
        if (!c.id.isEmpty() && c.id == key) return c;
    for (const Customer &c : known)
        if (c.id.isEmpty() && c.phone == key) return c;
    return std::nullopt;
}

qint64 shownOrderCount(const Customer &customer, const QList<Order> &orders) {
    // Tests for presence, not value: a stored total of 0 is returned as it is, and only a missing
    // one leads to counting the given orders.
    if (customer.totalOrders) return *customer.totalOrders;
    return ordersOf(customer, orders).size();
}

QString orderLine(const Order &order) {
    QString line = orderStatusName(order.status) + QStringLiteral(" \u00b7 ") + formatAmount(order.total());
    // The threshold hides remainders too small to show: 0.004 adds nothing, while 0.01 does.
    if (order.balanceDue() >= 0.005) line += QStringLiteral(" \u00b7 owes ") + formatAmount(order.balanceDue());
    return line;
}

// Checks run in a fixed order and the first failure is returned, so an empty name is reported
// before a bad phone.
std::variant<QString, Customer> checkCustomerInput(const CustomerInput &input, const std::optional<Customer> &edited,
                                                   const std::function<std::optional<Customer>(const QString &)> &byPhone) {
    const QString name = input.name.trimmed();
    const QString phone = input.phone.trimmed();
    if (name.isEmpty()) return QStringLiteral("Enter a name.");
    if (nameTooLong(name)) return nameTooLongSentence();
    if (!phone.isEmpty() && !isPhoneNumber(phone)) return QStringLiteral("Enter a valid phone number or leave it empty.");
    if (!phone.isEmpty()) {
        const std::optional<Customer> holder = byPhone(phone);
        // An edited customer who keeps their phone is found as its holder, and the equal
        // identifiers let it pass. For a new customer, any holder is a conflict.
        if (holder && (!edited || holder->id != edited->id)) return holder->name + QStringLiteral(" already uses this phone number.");
    }
    // A new customer has no identifier yet: the page gives it the one it drew.
    Customer out = edited.value_or(Customer());
    out.name = name;
    out.phone = phone;
    // An emptied field removes the stored address.
    const QString address = input.address.trimmed();
    out.address = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
    return out;
}

} // namespace corvela::desk
