#pragma once

// The drain's answer to the order `orderId`, made here with a customer of its own (listed
// as `localId`): the server gives that customer the identifier `serverId`, and the name
// `serverName` when one is given; the rest stays as listed. No queued customer operation
// is left, nor the note of one made after the order, so the server's copy is taken as it is.

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "core/db/db_queries.h"
#include "features/orders/data/drift_customers_repository.h"

#include "run_task.h"

#include <gtest/gtest.h>

namespace corvela::test {

inline void reKeyCustomer(const QString &orderId, const QString &localId, const QString &serverId,
                          const QString &serverName = {}) {
    const std::optional<Customer> listed = AppData::customers().byId(localId);
    ASSERT_TRUE(listed) << "no customer listed as " << localId.toStdString();
    Customer server = *listed;
    server.id = serverId;
    // The server's copy counts what it heard, not this device's queued moves.
    if (const auto heard = AppData::customers().heardFigures(localId)) heard->first.putInto(server);
    if (!serverName.isEmpty()) server.name = serverName;
    QString opId;
    for (const OpLogEntry &op : runTask(AppData::db().pendingOps()))
        if (op.domain == QLatin1String("orders") && op.publicId == orderId) opId = op.opId;
    ASSERT_FALSE(opId.isEmpty()) << "no queued operation of " << orderId.toStdString();
    runTask(AppData::db().read([](DbConnection &c) {
        c.execChanges(QStringLiteral("DELETE FROM op_log WHERE domain = 'customers'"), {});
        queries::forgetCustomerWrites(c);
    }));
    runTask(AppData::adoptOrderCustomer(localId, server, opId, HeardAt::now()));
}

} // namespace corvela::test
