#pragma once

#include "features/orders/models/customer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// The customer store as screens, services and tests use it. Changes apply to the live
// list at once and are stored in the background.
class CustomersRepository {
public:
    virtual ~CustomersRepository() = default;

    // The live customers, changed in place and never replaced.
    virtual const QList<Customer> &customers() const = 0;
    virtual QCoro::Task<void> reload() = 0;
    virtual void add(Customer customer, bool enqueueSync = true) = 0;
    // A customer without an identifier is the walk-in with that row key, or the first
    // listed walk-in when no key is given. True when a listed customer took the change.
    virtual bool update(Customer customer, bool enqueueSync = true, const QString &rowKey = {}) = 0;
    // Soft delete. An empty identifier deletes one walk-in, chosen as update does.
    virtual void deleteCustomer(const QString &id, const QString &rowKey = {}) = 0;
    virtual std::optional<Customer> byId(const QString &id) const = 0;
    // The customer of that number in any of its usual forms (samePhone).
    virtual std::optional<Customer> byPhone(const QString &phone) const = 0;

protected:
    CustomersRepository() = default;
    CustomersRepository(const CustomersRepository &) = default;
    CustomersRepository &operator=(const CustomersRepository &) = default;
};

} // namespace corvela
