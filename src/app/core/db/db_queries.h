#pragma once

// The named queries, run on the worker with the connection they are given, so that a
// query inside a queued write takes part in its transaction.

#include "core/db/db_connection.h"
#include "core/db/records.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corvela::queries {

void setStateValue(DbConnection &db, const QString &key, const QString &value);
std::optional<QString> stateValue(DbConnection &db, const QString &key);

std::vector<OpLogEntry> pendingOps(DbConnection &db);
int deleteOp(DbConnection &db, const QString &opId);
std::optional<OpLogEntry> opById(DbConnection &db, const QString &opId);
// Writes only the columns present in the change; returns the rows changed.
int updateOp(DbConnection &db, const QString &opId, const OpLogCompanion &change);
qint64 opCount(DbConnection &db);

std::vector<OrderRow> allOrders(DbConnection &db);
// The rows of allOrders and liveItemsByOrder, one at a time and without keeping them,
// holding only the columns the order models are built from (and the row keys).
qint64 liveOrderCount(DbConnection &db);
void forEachOrder(DbConnection &db, const std::function<void(OrderRow &&)> &onRow);
void forEachLiveItem(DbConnection &db, const std::function<void(OrderItemRow &&)> &onRow);
std::optional<OrderRow> orderByPublicId(DbConnection &db, const QString &publicId);
QHash<QString, std::vector<OrderItemRow>> liveItemsByOrder(DbConnection &db);
std::vector<OrderItemRow> itemsForOrder(DbConnection &db, const QString &orderUuid);
QHash<QString, CustomerRow> customersByUuid(DbConnection &db);
std::vector<CustomerRow> allCustomers(DbConnection &db);
std::optional<CustomerRow> customerByPublicId(DbConnection &db, const QString &publicId);
std::vector<BranchRow> allBranches(DbConnection &db);
std::vector<StaffMemberRow> allStaff(DbConnection &db);
std::vector<AttendanceLogRow> logsForStaff(DbConnection &db, const QString &staffUuid);
std::vector<AttendanceLogRow> allAttendance(DbConnection &db);

} // namespace corvela::queries
