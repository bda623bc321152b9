#pragma once

// The drain's answer to an order made here with a customer of its own: the server gives
// that customer its identifier and its data. No customer operation is left, nor the note
// of one made after the order, so the server's copy is taken as it is.

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "core/db/db_queries.h"

#include "run_task.h"

#include <gtest/gtest.h>

namespace corvela::test {

inline void adoptServersCustomer(const QString &orderId, const QString &localId, const Customer &server) {
    QString opId;
    for (const OpLogEntry &op : runTask(AppData::db().pendingOps()))
        if (op.domain == QLatin1String("orders") && op.publicId == orderId) opId = op.opId;
    ASSERT_FALSE(opId.isEmpty()) << "no queued operation of " << orderId.toStdString();
    runTask(AppData::db().read([](DbConnection &c) {
        c.execChanges(QStringLiteral("DELETE FROM op_log WHERE domain = 'customers'"), {});
        queries::forgetCustomerWrites(c);
    }));
    runTask(AppData::adoptOrderCustomer(localId, server, opId));
}

} // namespace corvela::test
