#pragma once

// What a customer owes and how many orders they have, as this device lists it, as its
// database stores it and as the server answers: the three must agree where nothing of
// the customer's is queued.

#include "core/data/app_data.h"
#include "core/formatters/payment_amount.h"
#include "core/network/api_client.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/remote_customers_service.h"
#include "run_task.h"

#include <ostream>

namespace corvela::test {

struct OwedFigures {
    double owed = -1;
    qint64 orders = -1;
    bool operator==(const OwedFigures &) const = default;

    friend std::ostream &operator<<(std::ostream &os, const OwedFigures &f) {
        return os << "owed " << f.owed << ", " << f.orders << " orders";
    }
};

inline OwedFigures listedFigures(const QString &id) {
    const std::optional<Customer> c = AppData::customers().byId(id);
    if (!c) return {};
    return {c->outstandingBalance.value_or(0), c->totalOrders.value_or(0)};
}

// What a reload from the database would list: the server's figures as the row keeps them,
// moved by the moves of the rows still in the log.
inline OwedFigures storedFigures(const QString &id) {
    const std::optional<CustomerRow> row = runTask(AppData::db().customerByPublicId(id));
    if (!row) return {};
    OwedFigures figures{row->outstandingBalance.value_or(0), row->totalOrders.value_or(0)};
    double owed = 0;
    for (const OpLogEntry &op : runTask(AppData::db().pendingOps()))
        for (const FiguresMove &move : movesFromText(op.movesJson))
            if (AppData::customers().currentId(move.customerId) == id) {
                owed += move.owed;
                figures.orders = std::max<qint64>(0, figures.orders + move.orders);
            }
    figures.owed = roundedBalance(figures.owed + owed);
    return figures;
}

inline OwedFigures serverFigures(ApiClient client, const QString &id) {
    const Customer c = runTask(RemoteCustomersService(std::move(client)).get(id));
    return {c.outstandingBalance.value_or(0), c.totalOrders.value_or(0)};
}

} // namespace corvela::test
