#pragma once

// The named queries, run on the worker with the connection they are given, so that a
// query inside a queued write takes part in its transaction.

#include "core/db/db_connection.h"
#include "core/db/item_rows_by_order.h"
#include "core/db/records.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corvela::queries {

void setStateValue(DbConnection &db, const QString &key, const QString &value);
std::optional<QString> stateValue(DbConnection &db, const QString &key);
void deleteStateValue(DbConnection &db, const QString &key);

// The identifier the customer once known as `id` goes by now (itself when the server never
// re-keyed it); empty stays empty.
QString currentCustomerId(DbConnection &db, const QString &id);
// Keeps, lastingly, that the customer `from` is now `to`.
void recordCustomerRekeyed(DbConnection &db, const QString &from, const QString &to);
// Every former identifier kept, each with the identifier it leads to now.
QHash<QString, QString> customerRekeyings(DbConnection &db);
// Once in each run of the program (`run` tells them apart): drops every former identifier
// that nothing stored or queued names any more, and lets each one kept lead straight to
// the end of its chain.
void pruneCustomerRekeyings(DbConnection &db, const QString &run);

// Whether the device knows the customer identifier: a customers row, a queued operation
// or order naming it, or a former identifier kept.
bool customerIdKnown(DbConnection &db, const QString &id);

std::vector<OpLogEntry> pendingOps(DbConnection &db);
int deleteOp(DbConnection &db, const QString &opId);
// The row leaves with what was noted for it (a profile update's server profile).
void deleteOpAndNote(DbConnection &db, const QString &opId);
// The queued operations that re-keying a customer touches, in sequence order: the
// customer's own under either identifier, the orders whose "customer" object names
// either one, and any whose payload is not a JSON object (re-keying refuses those).
std::vector<OpLogEntry> opsNamingCustomer(DbConnection &db, const QString &localId, const QString &serverId);
// Whether that re-keying may rewrite or drop this queued operation: the customer's own
// under either identifier, or an order that names either one (an unreadable order is
// passed over by the re-keying).
bool opNamesCustomer(const OpLogEntry &op, const QString &localId, const QString &serverId);
// The customer's own operations, without the orders that name it: what an adoption
// that renames nothing needs, as it rewrites no payload.
std::vector<OpLogEntry> customerOps(DbConnection &db, const QString &customerId);
// Whether a write of the customer's details (not a delete) is queued.
bool customerWriteQueued(DbConnection &db, const QString &customerId);
// Notes a logged write of the customer at that sequence of the log.
void noteCustomerWritten(DbConnection &db, const QString &id, qint64 sequence);
// The sequence of the customer's last logged write noted, 0 when none is.
qint64 customerWrittenAt(DbConnection &db, const QString &id);
// The note of `from` goes to `to`, the later of the two kept; a re-keyed customer's.
void moveCustomerWritten(DbConnection &db, const QString &from, const QString &to);
// Drops every note: with no order or customer queued, no answer can be older than a row.
void forgetCustomerWrites(DbConnection &db);
// A customer this staff session made, which the server has not met yet (state_keys).
void noteCustomerUnsent(DbConnection &db, const QString &id);
bool customerUnsent(DbConnection &db, const QString &id);
// Whether a row of the customer queued before that sequence is still in the log.
bool customerRowQueuedBefore(DbConnection &db, const QString &id, qint64 sequence);
void forgetCustomerUnsent(DbConnection &db, const QString &id);
// A queued order other than `exceptOpId` names this customer.
bool orderOpNamesCustomer(DbConnection &db, const QString &customerId, const QString &exceptOpId);
// Whether a queued order naming the customer has gone out at least once.
bool sentOrderOpNamesCustomer(DbConnection &db, const QString &customerId);
// Whether an order stored here names the customer.
bool customerHasOrders(DbConnection &db, const QString &customerId);
// Whether a row of the customer or an order naming them is queued, `exceptOpId`'s row
// aside: an answer that may name them anew is still to come.
bool customerHasQueuedWork(DbConnection &db, const QString &customerId, const QString &exceptOpId = {});
// The queued rows that move customers' figures, in log order.
std::vector<OpLogEntry> rowsWithMoves(DbConnection &db);
// The moves queued for the customer `from` go to `to`: a re-keyed customer's.
void moveQueuedMoves(DbConnection &db, const QString &from, const QString &to);
// Whether an operation of the domain is queued (pending or failed), for that public
// identifier when one is given.
bool hasQueuedOp(DbConnection &db, const QString &domain, const std::optional<QString> &publicId);
// The sum of the "amount" of the queued payments of an order, leaving out `except`.
double queuedPaymentTotal(DbConnection &db, const QString &orderId, const std::optional<QString> &except);
// The operations of one domain, in sequence order.
std::vector<OpLogEntry> opsOfDomain(DbConnection &db, const QString &domain);
std::optional<OpLogEntry> opById(DbConnection &db, const QString &opId);
// The failed operations, in sequence order.
std::vector<OpLogEntry> failedOps(DbConnection &db);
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
ItemRowsByOrder liveItemsByOrder(DbConnection &db);
std::vector<OrderItemRow> itemsForOrder(DbConnection &db, const QString &orderUuid);
// Deleted ones too, in the order they were written.
std::vector<OrderItemRow> everyItemOfOrder(DbConnection &db, const QString &orderUuid);
QHash<QString, CustomerRow> customersByUuid(DbConnection &db);
std::vector<CustomerRow> allCustomers(DbConnection &db);
std::optional<CustomerRow> customerByPublicId(DbConnection &db, const QString &publicId);
std::vector<BranchRow> allBranches(DbConnection &db);
std::vector<StaffMemberRow> allStaff(DbConnection &db);
std::vector<AttendanceLogRow> logsForStaff(DbConnection &db, const QString &staffUuid);
std::vector<AttendanceLogRow> allAttendance(DbConnection &db);
std::optional<AttendanceLogRow> attendanceByUuid(DbConnection &db, const QString &uuid);
// The row key of the live member with this identifier.
std::optional<QString> liveStaffUuid(DbConnection &db, const QString &publicId);
// Gives the shifts without a member that match the day and check-in to that member.
void giveUnassignedShift(DbConnection &db, const QString &staffUuid, const QString &dateLabel, const QString &checkIn);
// Empties every table of the shop's data, the two settings kept in the state table and
// the customers' former identifiers, and marks the preference import done; the rest of the state table stays.
void wipeShopData(DbConnection &db);

} // namespace corvela::queries
