#pragma once

#include "features/orders/models/order.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace corvela {

// The records of one repository that changed, by identifier; `all` when the whole list
// was replaced (a reload) or the change names no record.
struct KeyedChange {
    bool all = false;
    QList<QString> keys; // in the order they first changed, each once

    bool any() const { return all || !keys.isEmpty(); }
    void add(const QString &key);
};

// One order as it stands after the changes of a burst; no order: it is gone.
struct OrderChange {
    QString id;
    std::optional<Order> order;
};

// What a burst of writes changed, delivered once per event-loop turn.
struct DataChange {
    bool ordersReloaded = false;
    QList<OrderChange> orders; // empty when ordersReloaded
    KeyedChange customers;
    // A customer without an identifier (a walk-in) came, changed, went or was given one:
    // lists that show walk-ins look at their rows without one.
    bool walkIns = false;
    // Customers the server gave a new identifier: the old one to the new.
    QHash<QString, QString> customersRenamed;
    KeyedChange branches;
    KeyedChange staff;
    // Anything else that raised the revision (the shop profile, settings, the session).
    bool other = false;
    int revision = 0;

    // A screen holding a customer's identifier follows it to the one the server gave it.
    void followRenamedCustomer(QString &id) const {
        if (const auto to = customersRenamed.constFind(id); to != customersRenamed.cend()) id = *to;
    }

    bool anyOrders() const { return ordersReloaded || !orders.isEmpty(); }
    bool anyCustomers() const { return customers.any() || walkIns; }
    // The identifiers of the customers named, and "" (the walk-ins' identifier) when a
    // walk-in changed.
    QList<QString> namedCustomers() const {
        QList<QString> named = customers.keys;
        if (walkIns) named.append(QString());
        return named;
    }
    bool empty() const { return !anyOrders() && !customers.any() && !walkIns && !branches.any() && !staff.any() && !other; }
};

} // namespace corvela

Q_DECLARE_METATYPE(corvela::DataChange)
