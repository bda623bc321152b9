#pragma once

// What a customer owes and how many orders they have, as this device lists it, as its
// database stores it and as the server answers: the three must agree where nothing of
// the customer's is queued.

#include "core/data/app_data.h"
#include "core/network/api_client.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/remote_customers_service.h"
#include "run_task.h"

#include <ostream>

namespace corvela::test {

struct CustomerFigures {
    double owed = -1;
    qint64 orders = -1;
    bool operator==(const CustomerFigures &) const = default;

    friend std::ostream &operator<<(std::ostream &os, const CustomerFigures &f) {
        return os << "owed " << f.owed << ", " << f.orders << " orders";
    }
};

inline CustomerFigures listedFigures(const QString &id) {
    const std::optional<Customer> c = AppData::customers().byId(id);
    if (!c) return {};
    return {c->outstandingBalance.value_or(0), c->totalOrders.value_or(0)};
}

inline CustomerFigures storedFigures(const QString &id) {
    const std::optional<CustomerRow> row = runTask(AppData::db().customerByPublicId(id));
    if (!row) return {};
    return {row->outstandingBalance.value_or(0), row->totalOrders.value_or(0)};
}

inline CustomerFigures serverFigures(ApiClient client, const QString &id) {
    const Customer c = runTask(RemoteCustomersService(std::move(client)).get(id));
    return {c.outstandingBalance.value_or(0), c.totalOrders.value_or(0)};
}

} // namespace corvela::test
