#pragma once

// What a customer owes and how many orders they have, as this device lists it, as its
// database stores it and as the server answers: the three must agree where nothing of
// the customer's is queued.

#include "core/data/app_data.h"
#include "core/db/customer_row_mappers.h"
#include "core/db/db_queries.h"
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

// The stored customers as a reload from the database would list them: the server's
// figures as each row keeps them, moved by the rows still in the log.
// What the rows move, by customer as the list names them now.
inline QHash<QString, OwedFigures> movesOf(const std::vector<OpLogEntry> &ops) {
    QHash<QString, OwedFigures> moves;
    for (const OpLogEntry &op : ops)
        for (const FiguresMove &move : movesFromText(op.movesJson)) {
            const QString id = AppData::customers().currentId(move.customerId);
            if (!moves.contains(id)) moves.insert(id, OwedFigures{0, 0});
            moves[id].owed += move.owed;
            moves[id].orders += move.orders;
        }
    return moves;
}

inline QHash<QString, OwedFigures> queuedMoves() { return movesOf(runTask(AppData::db().pendingOps())); }

struct StoredShop {
    std::vector<CustomerRow> rows;
    std::vector<OpLogEntry> ops;
    // Both in one trip: a row leaving between two reads would count twice or not at all.
    static std::function<StoredShop(DbConnection &)> read() {
        return [](DbConnection &c) { return StoredShop{queries::allCustomers(c), queries::pendingOps(c)}; };
    }
    QHash<QString, Customer> customers() const {
        const QHash<QString, OwedFigures> moves = movesOf(ops);
        QHash<QString, Customer> stored;
        for (const CustomerRow &row : rows) {
            Customer c = CustomerRowMapper::toModel(row);
            if (const auto move = moves.constFind(c.id); move != moves.cend()) {
                c.outstandingBalance = roundedBalance(c.outstandingBalance.value_or(0) + move->owed);
                c.totalOrders = std::max<qint64>(0, c.totalOrders.value_or(0) + move->orders);
            }
            stored.insert(c.id, c);
        }
        return stored;
    }
};

inline QHash<QString, Customer> reloadedCustomers() {
    return runTask(AppData::db().read(StoredShop::read()), std::chrono::seconds(60)).customers();
}

inline OwedFigures storedFigures(const QString &id) {
    const QHash<QString, Customer> stored = reloadedCustomers();
    const auto c = stored.constFind(id);
    if (c == stored.cend()) return {};
    return {c->outstandingBalance.value_or(0), c->totalOrders.value_or(0)};
}

inline OwedFigures serverFigures(ApiClient client, const QString &id) {
    const Customer c = runTask(RemoteCustomersService(std::move(client)).get(id));
    return {c.outstandingBalance.value_or(0), c.totalOrders.value_or(0)};
}

} // namespace corvela::test
