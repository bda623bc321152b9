/*
 * Reads and writes the app's tables through the DbConnection each caller passes in; what one call
 * leaves for the next lives in the database. The customer helpers build on the keyed texts of
 * sync_state: links from a former identifier to its successor, the sequence of a noted write and
 * unsent marks, each kind under a key prefix so that it can be handled as a key range. The op_log
 * queries find a customer's own operations by public_id, and the orders that name the customer by
 * looking inside the payload. Functions that run several statements open no transaction here, so
 * they are all-or-nothing only inside one the caller began.
 */
#include "core/db/db_queries.h"

#include "core/db/schema_migrator.h"
#include "core/db/state_keys.h"
#include "core/json/json_read.h"


#include <algorithm>
#include <iterator>

namespace corvela::queries {

namespace {
// Takes the list by value so that the row can be moved out instead of copied. Rows after the first
// are dropped without notice.
template <typename Row> std::optional<Row> first(std::vector<Row> rows) {
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}
} // namespace

// Goes through the checked upsert, so an existing key gets the new value, and a record that fails
// its integrity check throws InvalidDataError.
void setStateValue(DbConnection &db, const QString &key, const QString &value) {
    SyncStateCompanion record;
    record.key = key;
    record.value = value;
    static const SyncStateTable table;
    db.upsert(table, record);
}

// An absent key gives nothing, while a stored empty text gives an empty string: callers that test
// has_value() rely on the difference.
std::optional<QString> stateValue(DbConnection &db, const QString &key) {
    auto rows = db.selectRows<SyncStateEntry>(QStringLiteral("SELECT * FROM \"sync_state\" WHERE \"key\" = ?"), {key});
    if (rows.empty()) return std::nullopt;
    return rows.front().value;
}

// Deleting an absent key changes no row and is no error.
void deleteStateValue(DbConnection &db, const QString &key) {
    db.execChanges(QStringLiteral("DELETE FROM \"sync_state\" WHERE \"key\" = ?"), {key});
}

namespace {

// Every key that starts with `prefix`, and only those: from the prefix to the same text
// with its last character stepped up.
SqlParams keyRange(const QString &prefix) {
    // The prefix must not be empty, as back() needs a character to step up. For "ab" the bounds
    // are "ab" and "ac": "ab" and "abz" fall inside, "ac" does not.
    QString past = prefix;
    past.back() = QChar(past.back().unicode() + 1);
    return {prefix, past};
}

// An empty identifier yields the bare prefix. This, like cutting the prefix off in chainEnds,
// needs customerRekeyed to put the identifier last in the key.
SqlParams rekeyedKeyRange() { return keyRange(state_keys::customerRekeyed(QString())); }

// `range` is the pair from keyRange, in that order: the lower bound is included, the upper one is
// not.
void deleteKeys(DbConnection &db, const SqlParams &range) {
    db.execChanges(QStringLiteral("DELETE FROM \"sync_state\" WHERE \"key\" >= ? AND \"key\" < ?"), range);
}

// Where a former identifier leads, following a customer re-keyed again; a few steps is
// all a real shop makes. `next` gives one step, nothing at the end of the chain.
QString followRekeyings(const QString &id, const std::function<std::optional<QString>(const QString &)> &next) {
    // With A to B and B to C stored, A gives C. The step limit also ends a loop: A to B to A takes
    // eight steps and lands on A again. An identifier without a link comes back unchanged.
    QString current = id;
    for (int step = 0; step < 8 && !current.isEmpty(); ++step) {
        const std::optional<QString> to = next(current);
        // A missing link, an empty target and a link to itself all end the chain at the identifier
        // reached so far.
        if (!to || to->isEmpty() || *to == current) break;
        current = *to;
    }
    return current;
}

} // namespace

// Costs one sync_state read per step, plus the one that finds no further link. To resolve many
// identifiers, customerRekeyings reads the links once.
QString currentCustomerId(DbConnection &db, const QString &id) {
    return followRekeyings(id, [&db](const QString &from) { return stateValue(db, state_keys::customerRekeyed(from)); });
}

void recordCustomerRekeyed(DbConnection &db, const QString &from, const QString &to) {
    // An empty side names no customer, and a link to itself would lead nowhere.
    if (from.isEmpty() || to.isEmpty() || from == to) return;
    // A later re-keying of the same identifier replaces its link. If A to B is stored and B now
    // becomes A, this stores B to A and the delete below drops A to B, leaving A as the end.
    setStateValue(db, state_keys::customerRekeyed(from), to);
    // The new identifier is the customer's own again: no chain may lead away from it.
    deleteStateValue(db, state_keys::customerRekeyed(to));
}

namespace {

// The rows come in no fixed order; chainEnds puts them in a hash, so none is needed.
std::vector<SyncStateEntry> rekeyedRows(DbConnection &db) {
    static const QString inRange = QStringLiteral("SELECT * FROM \"sync_state\" WHERE \"key\" >= ? AND \"key\" < ?");
    return db.selectRows<SyncStateEntry>(inRange, rekeyedKeyRange());
}

// Counted in QString characters, the unit that mid() cuts by.
qsizetype rekeyedPrefixSize() { return state_keys::customerRekeyed(QString()).size(); }

// Each former identifier of the rows with the identifier its chain ends at.
QHash<QString, QString> chainEnds(const std::vector<SyncStateEntry> &rows) {
    // The links are first gathered into a one-step map, so that following the chains needs no
    // further query. Rows A to B and B to C give A to C and B to C.
    const qsizetype prefix = rekeyedPrefixSize();
    QHash<QString, QString> next;
    for (const SyncStateEntry &row : rows)
        if (!row.value.isEmpty()) next.insert(row.key.mid(prefix), row.value);
    QHash<QString, QString> now;
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        const QString current = followRekeyings(it.key(), [&next](const QString &from) -> std::optional<QString> {
            const auto to = next.constFind(from);
            if (to == next.cend()) return std::nullopt;
            return *to;
        });
        // An identifier whose chain comes back to it is left out: A to B with B to A yields no
        // entry for either. pruneCustomerRekeyings deletes the rows of whatever is missing here.
        if (current != it.key()) now.insert(it.key(), current);
    }
    return now;
}

// Whether anything stored or queued names the customer identifier: a customers row
// (soft-deleted too), a customer's queued operation, or a queued order's customer.
bool customerIdNamed(DbConnection &db, const QString &id) {
    // The schema's expression for a queued order's customer is put into the text, since SQLite can
    // bind only values; the identifier itself stays bound.
    static const QString ofOrders = QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = 'orders' AND %1 = ? LIMIT 1")
                                        .arg(QLatin1String(schema::kQueuedOrderCustomer));
    // Each scalar() result is tested for the presence of a row, not for its value, and the first
    // hit spares the remaining queries.
    return db.scalar(QStringLiteral("SELECT 1 FROM \"customers\" WHERE \"public_id\" = ? LIMIT 1"), {id}) ||
           hasQueuedOp(db, QStringLiteral("customers"), id) || db.scalar(ofOrders, {id});
}

} // namespace

// A snapshot from former to final identifier with the chains already followed, so one lookup is
// enough.
QHash<QString, QString> customerRekeyings(DbConnection &db) { return chainEnds(rekeyedRows(db)); }

// Does its work on the first call with a given `run` and returns at once on later calls with the
// same one. With no run stored yet the comparison is false, so the pruning goes ahead.
void pruneCustomerRekeyings(DbConnection &db, const QString &run) {
    // Within a run, a form or a sheet opened before a restart of the data may still name
    // a former identifier; at the start of a run nothing but the table can.
    if (stateValue(db, state_keys::kCustomerRekeyedRun) == run) return;
    setStateValue(db, state_keys::kCustomerRekeyedRun, run);
    // Both the rows and the chain ends are taken before the first change, so the loops below can
    // rewrite and delete links without altering what they walk over.
    const std::vector<SyncStateEntry> rows = rekeyedRows(db);
    const QHash<QString, QString> former = chainEnds(rows);
    // Dropping a link would cut the chain of an identifier before it: those kept lead
    // straight to the end.
    for (auto it = former.cbegin(); it != former.cend(); ++it) {
        // With A to B and B to C stored and only A still named, A's link becomes A to C and B's is
        // deleted. Had A kept its link to B, it would now end at B.
        if (customerIdNamed(db, it.key())) setStateValue(db, state_keys::customerRekeyed(it.key()), *it);
        else deleteStateValue(db, state_keys::customerRekeyed(it.key()));
    }
    // Links that lead back to themselves, or nowhere, lead nowhere now.
    const qsizetype prefix = rekeyedPrefixSize();
    // What chainEnds left out is removed by its full key: rows with an empty target, links to
    // themselves and pairs such as A to B with B to A.
    for (const SyncStateEntry &row : rows)
        if (!former.contains(row.key.mid(prefix))) deleteStateValue(db, row.key);
}

// A former identifier counts as known as long as its link is stored, even when nothing else names
// it.
bool customerIdKnown(DbConnection &db, const QString &id) {
    return customerIdNamed(db, id) || stateValue(db, state_keys::customerRekeyed(id)).has_value();
}

// The state is not looked at, so failed operations are in the list too.
std::vector<OpLogEntry> pendingOps(DbConnection &db) {
    return db.selectRows<OpLogEntry>(QStringLiteral("SELECT * FROM \"op_log\" ORDER BY \"sequence\" ASC"));
}

std::vector<OpLogEntry> opsNamingCustomer(DbConnection &db, const QString &localId, const QString &serverId) {
    // One select per index, merged here: a UNION builds a temporary table at each call,
    // whose page cache SQLite takes from the heap and gives back to the system each time.
    // Unreadable rows come along so that the caller sees them.
    static const QString ofCustomer =
        QStringLiteral("SELECT * FROM \"op_log\" WHERE \"domain\" = 'customers' AND \"public_id\" IN (?, ?)");
    static const QString ofOrders =
        QStringLiteral("SELECT * FROM \"op_log\" WHERE \"domain\" = 'orders' AND %1 IN (?, ?)")
            .arg(QLatin1String(schema::kQueuedOrderCustomer));
    // This select takes no identifier: it returns each row the schema's condition marks as
    // unreadable, whichever customer it concerns.
    static const QString unreadable =
        QStringLiteral("SELECT * FROM \"op_log\" WHERE %1").arg(QLatin1String(schema::kUnreadablePayload));
    const SqlParams ids{localId, serverId};
    std::vector<OpLogEntry> rows = db.selectRows<OpLogEntry>(ofCustomer, ids);
    // Takes its list by value and moves the rows over, so their texts are not copied.
    auto add = [&](std::vector<OpLogEntry> more) { std::move(more.begin(), more.end(), std::back_inserter(rows)); };
    add(db.selectRows<OpLogEntry>(ofOrders, ids));
    add(db.selectRows<OpLogEntry>(unreadable));
    auto bySequence = [](const OpLogEntry &a, const OpLogEntry &b) { return a.sequence < b.sequence; };
    // A row can match two selects, such as a customer's operation whose payload is unreadable.
    // Sorting restores queue order and puts such copies side by side, which std::unique needs: 3,
    // 7, then 5, then 7 become 3, 5, 7, 7 and finally 3, 5, 7.
    std::sort(rows.begin(), rows.end(), bySequence);
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const OpLogEntry &a, const OpLogEntry &b) { return a.sequence == b.sequence; }),
               rows.end());
    return rows;
}

// Makes the test on an operation already in memory: customers by the public_id column, orders by
// the payload's customer.id. Other domains never match.
bool opNamesCustomer(const OpLogEntry &op, const QString &localId, const QString &serverId) {
    auto names = [&](const QString &id) { return id == localId || id == serverId; };
    if (op.domain == QLatin1String("customers")) return op.publicId && names(*op.publicId);
    if (op.domain != QLatin1String("orders")) return false;
    // With exceptions switched off, malformed text gives a discarded value, which is not an
    // object, so an unreadable payload answers false here instead of throwing.
    const Json payload = Json::parse(op.payloadJson.toStdString(), nullptr, false);
    if (!payload.is_object()) return false;
    const auto customer = payload.find("customer");
    if (customer == payload.end() || !customer->is_object()) return false;
    const auto id = customer->find("id");
    // The order of the tests matters: get<std::string>() throws on anything but a string, so a
    // numeric id must be turned away before it.
    return id != customer->end() && id->is_string() && names(QString::fromStdString(id->get<std::string>()));
}

// Only the customer's own operations; orders that name the customer are found by
// opsNamingCustomer.
std::vector<OpLogEntry> customerOps(DbConnection &db, const QString &customerId) {
    return db.selectRows<OpLogEntry>(
        QStringLiteral("SELECT * FROM \"op_log\" WHERE \"domain\" = 'customers' AND \"public_id\" = ?"
                       " ORDER BY \"sequence\" ASC"),
        {customerId});
}

// Overwrites the earlier mark without comparing, so a lower sequence would replace a higher one;
// moveCustomerWritten takes the larger before it calls this.
void noteCustomerWritten(DbConnection &db, const QString &id, qint64 sequence) {
    setStateValue(db, state_keys::customerWritten(id), QString::number(sequence));
}

// 0 means that no write is noted: a missing mark becomes an empty text, and toLongLong() gives 0
// for text that is no number.
qint64 customerWrittenAt(DbConnection &db, const QString &id) {
    return stateValue(db, state_keys::customerWritten(id)).value_or(QString()).toLongLong();
}

// Keeps the later of the two marks: with 12 on `from` and 9 on `to`, `to` ends up with 12 and
// `from` with none. With neither marked, nothing is written.
void moveCustomerWritten(DbConnection &db, const QString &from, const QString &to) {
    const qint64 latest = std::max(customerWrittenAt(db, from), customerWrittenAt(db, to));
    if (latest == 0) return;
    // The delete comes before the new mark: if both identifiers were the same, the other order
    // would remove the mark just written.
    deleteStateValue(db, state_keys::customerWritten(from));
    noteCustomerWritten(db, to, latest);
}

void forgetCustomerWrites(DbConnection &db) {
    deleteKeys(db, keyRange(state_keys::customerWritten(QString())));
}

// Only the key's presence is tested, by customerUnsent; the stored text carries no meaning. An
// empty identifier is skipped, as its key would be the bare prefix.
void noteCustomerUnsent(DbConnection &db, const QString &id) {
    if (!id.isEmpty()) setStateValue(db, state_keys::customerUnsent(id), QStringLiteral("1"));
}

bool customerUnsent(DbConnection &db, const QString &id) {
    return !id.isEmpty() && stateValue(db, state_keys::customerUnsent(id)).has_value();
}

// Strictly before: for sequence 10, an operation at 9 counts and the one at 10 does not. Every
// verb counts, deletes included.
bool customerRowQueuedBefore(DbConnection &db, const QString &id, qint64 sequence) {
    return db
        .scalar(QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = 'customers' AND \"public_id\" = ?"
                               " AND \"sequence\" < ? LIMIT 1"),
                {id, sequence})
        .has_value();
}

void forgetCustomerUnsent(DbConnection &db, const QString &id) {
    deleteStateValue(db, state_keys::customerUnsent(id));
}

// A queued delete alone answers false; use hasQueuedOp when any verb should count.
bool customerWriteQueued(DbConnection &db, const QString &customerId) {
    return db
        .scalar(QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = 'customers' AND \"public_id\" = ?"
                               " AND \"verb\" != 'delete' LIMIT 1"),
                {customerId})
        .has_value();
}

// Passing an operation's own op_id as `exceptOpId` lets it ask whether other orders name the
// customer without finding itself.
bool orderOpNamesCustomer(DbConnection &db, const QString &customerId, const QString &exceptOpId) {
    static const QString sql = QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = 'orders' AND %1 = ?"
                                              " AND \"op_id\" != ? LIMIT 1")
                                   .arg(QLatin1String(schema::kQueuedOrderCustomer));
    return db.scalar(sql, {customerId, exceptOpId}).has_value();
}

// Counts only rows still in the queue with attempts above 0; an order whose row was deleted from
// op_log is no longer seen.
bool sentOrderOpNamesCustomer(DbConnection &db, const QString &customerId) {
    static const QString sql = QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = 'orders' AND %1 = ?"
                                              " AND \"attempts\" > 0 LIMIT 1")
                                   .arg(QLatin1String(schema::kQueuedOrderCustomer));
    return db.scalar(sql, {customerId}).has_value();
}

// Orders refer to the customer's uuid, not to the public identifier, hence the join. Neither side
// filters on deleted, so soft-deleted orders count as well.
bool customerHasOrders(DbConnection &db, const QString &customerId) {
    static const QString sql = QStringLiteral(
        "SELECT 1 FROM \"customers\" c JOIN \"orders\" r ON r.\"customer_uuid\" = c.\"uuid\""
        " WHERE c.\"public_id\" = ? LIMIT 1");
    return db.scalar(sql, {customerId}).has_value();
}

bool customerHasQueuedWork(DbConnection &db, const QString &customerId, const QString &exceptOpId) {
    // Without an identifier nothing can be looked up, so the answer is the cautious one: work may
    // be queued.
    if (customerId.isEmpty()) return true;
    if (db.scalar(QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = 'customers' AND \"public_id\" = ?"
                                 " AND \"op_id\" <> ? LIMIT 1"),
                  {customerId, exceptOpId}))
        return true;
    return orderOpNamesCustomer(db, customerId, exceptOpId);
}

std::vector<OpLogEntry> rowsWithMoves(DbConnection &db) {
    return db.selectRows<OpLogEntry>(
        QStringLiteral("SELECT * FROM \"op_log\" WHERE \"moves_json\" IS NOT NULL ORDER BY \"sequence\" ASC"));
}

// Rewrites the identifier inside the stored text, without parsing it. The match runs from the key
// to the closing quote, so "c1" does not also change "c10".
void moveQueuedMoves(DbConnection &db, const QString &from, const QString &to) {
    // The moves are stored as written by movesText: the identifier's JSON form, keyed.
    const auto keyed = [](const QString &id) {
        // dump() adds the quotes and escapes as JSON does. The text must match the stored form
        // exactly; a space after the colon there would make the replacement miss.
        return QStringLiteral("\"customer\":") + QString::fromStdString(Json(id.toStdString()).dump());
    };
    // replace() changes every occurrence in a row. The instr() condition keeps rows without the
    // identifier from being written at all, and rows with NULL moves drop out too.
    db.exec(QStringLiteral("UPDATE \"op_log\" SET \"moves_json\" = replace(\"moves_json\", ?, ?)"
                           " WHERE instr(\"moves_json\", ?) > 0"),
            {keyed(from), keyed(to), keyed(from)});
}

// Without `publicId` any operation of the domain counts; verb and state play no part in either
// case.
bool hasQueuedOp(DbConnection &db, const QString &domain, const std::optional<QString> &publicId) {
    if (!publicId)
        return db.scalar(QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = ? LIMIT 1"), {domain}).has_value();
    return db
        .scalar(QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = ? AND \"public_id\" = ? LIMIT 1"),
                {domain, *publicId})
        .has_value();
}

// Payments still queued, less the operation `except` names. Amounts of 50 and 25.5 give 75.5; a
// payload that cannot be read, or whose amount is text, adds nothing.
double queuedPaymentTotal(DbConnection &db, const QString &orderId, const std::optional<QString> &except) {
    double total = 0;
    // The domain written out: bound, it would make SQLite plan the statement afresh at
    // every call, as a partial index on the log depends on its value.
    const SqlParams params{orderId};
    db.query(QStringLiteral("SELECT \"op_id\", \"payload_json\" FROM \"op_log\""
                            " WHERE \"domain\" = 'orders' AND \"verb\" = 'payment' AND \"public_id\" = ?"),
             params, [&](PreparedStatement &row) {
                 const SqlValue opId = row.value(0);
                 // The stored type is tested before std::get, which throws on a NULL or any other
                 // type than the one asked for.
                 if (except && std::holds_alternative<QString>(opId) && std::get<QString>(opId) == *except) return;
                 const SqlValue text = row.value(1);
                 if (!std::holds_alternative<QString>(text)) return;
                 const Json payload = Json::parse(std::get<QString>(text).toStdString(), nullptr, false);
                 if (!payload.is_object()) return;
                 auto amount = payload.find("amount");
                 if (amount != payload.end() && amount->is_number()) total += amount->get<double>();
             });
    return total;
}

std::vector<OpLogEntry> opsOfDomain(DbConnection &db, const QString &domain) {
    return db.selectRows<OpLogEntry>(
        QStringLiteral("SELECT * FROM \"op_log\" WHERE \"domain\" = ? ORDER BY \"sequence\" ASC"), {domain});
}

// Returns 0 when the operation is already gone.
int deleteOp(DbConnection &db, const QString &opId) {
    return db.execChanges(QStringLiteral("DELETE FROM \"op_log\" WHERE \"op_id\" = ?"), {opId});
}

// The note's key contains the op_id, so once the operation is gone nothing would look it up again.
// An operation without a note is fine.
void deleteOpAndNote(DbConnection &db, const QString &opId) {
    deleteOp(db, opId);
    deleteStateValue(db, state_keys::shopProfileSent(opId));
}

std::optional<OpLogEntry> opById(DbConnection &db, const QString &opId) {
    return first(db.selectRows<OpLogEntry>(QStringLiteral("SELECT * FROM \"op_log\" WHERE \"op_id\" = ?"), {opId}));
}

std::vector<OpLogEntry> failedOps(DbConnection &db) {
    return db.selectRows<OpLogEntry>(
        QStringLiteral("SELECT * FROM \"op_log\" WHERE \"state\" = 'failed' ORDER BY \"sequence\" ASC"));
}

// Returns 0 both when no such operation exists and when `change` has no field present.
int updateOp(DbConnection &db, const QString &opId, const OpLogCompanion &change) {
    static const OpLogTable table;
    return db.update(table, change, QStringLiteral("\"op_id\" = ?"), {opId});
}

qint64 opCount(DbConnection &db) {
    qint64 count = 0;
    db.query(QStringLiteral("SELECT COUNT(*) AS c FROM op_log"), {}, [&](PreparedStatement &st) {
        // The value is picked by its alias, so the alias in the SQL and the name compared here
        // must change together. COUNT gives an integer, as std::get requires.
        for (int c = 0; c < st.columnCount(); ++c)
            if (st.columnName(c) == QLatin1String("c")) count = std::get<qint64>(st.value(c));
    });
    return count;
}

namespace {
const QString kLiveOrders = QStringLiteral("SELECT * FROM \"orders\" WHERE \"deleted\" = 0");
// Sorting by rowid gives the items a fixed order from one read to the next, which SQLite does not
// promise without ORDER BY.
const QString kLiveItems =
    QStringLiteral("SELECT * FROM \"order_items\" WHERE \"deleted\" = 0 ORDER BY rowid ASC");
} // namespace

std::vector<OrderRow> allOrders(DbConnection &db) { return db.selectRows<OrderRow>(kLiveOrders); }

// Counts inside SQLite instead of loading the rows; an empty table still yields one row, holding
// 0.
qint64 liveOrderCount(DbConnection &db) {
    const auto v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"orders\" WHERE \"deleted\" = 0"));
    return v ? std::get<qint64>(*v) : 0;
}

// Hands over one row at a time, so the whole table is never held in memory. Fields whose columns
// are not selected stay at their defaults: a callback that starts to read another field needs its
// column added here.
void forEachOrder(DbConnection &db, const std::function<void(OrderRow &&)> &onRow) {
    static const QString sql = QStringLiteral(
        "SELECT \"branch_id\", \"uuid\", \"public_id\", \"customer_uuid\", \"date_str\", \"status\", "
        "\"amount\", \"amount_paid\", \"created_by\", \"progress\", \"pickup_date\", \"pickup_time_slot\", "
        "\"notes\" FROM \"orders\" WHERE \"deleted\" = 0");
    db.forEachSelectedRow<OrderRow>(sql, {}, onRow);
}

// Selects only the columns listed, with the same consequence for new fields as in forEachOrder,
// and keeps the rowid order of liveItemsByOrder.
void forEachLiveItem(DbConnection &db, const std::function<void(OrderItemRow &&)> &onRow) {
    static const QString sql = QStringLiteral(
        "SELECT \"order_uuid\", \"name\", \"service\", \"price\", \"quantity_label\", \"icon_code_point\" "
        "FROM \"order_items\" WHERE \"deleted\" = 0 ORDER BY rowid ASC");
    db.forEachSelectedRow<OrderItemRow>(sql, {}, onRow);
}

// Finds soft-deleted orders as well; a caller that wants live ones must look at the row's deleted
// field.
std::optional<OrderRow> orderByPublicId(DbConnection &db, const QString &publicId) {
    return first(db.selectRows<OrderRow>(QStringLiteral("SELECT * FROM \"orders\" WHERE \"public_id\" = ?"), {publicId}));
}

ItemRowsByOrder liveItemsByOrder(DbConnection &db) {
    return ItemRowsByOrder(db.selectRows<OrderItemRow>(kLiveItems));
}

// Live items only and in no promised order; everyItemOfOrder adds the deleted ones and sorts by
// rowid.
std::vector<OrderItemRow> itemsForOrder(DbConnection &db, const QString &orderUuid) {
    return db.selectRows<OrderItemRow>(
        QStringLiteral("SELECT * FROM \"order_items\" WHERE \"order_uuid\" = ? AND \"deleted\" = 0"), {orderUuid});
}

std::vector<OrderItemRow> everyItemOfOrder(DbConnection &db, const QString &orderUuid) {
    return db.selectRows<OrderItemRow>(
        QStringLiteral("SELECT * FROM \"order_items\" WHERE \"order_uuid\" = ? ORDER BY rowid ASC"), {orderUuid});
}

// Soft-deleted customers are included, so an order can still find the customer it points to.
QHash<QString, CustomerRow> customersByUuid(DbConnection &db) {
    QHash<QString, CustomerRow> out;
    db.forEachRow<CustomerRow>(QStringLiteral("SELECT * FROM \"customers\""), {}, [&](CustomerRow &&row) {
        // Copied out before the row is moved from, so that the key does not depend on a record
        // being emptied.
        const QString key = row.uuid;
        out.insert(key, std::move(row));
    });
    return out;
}

std::vector<CustomerRow> allCustomers(DbConnection &db) {
    return db.selectRows<CustomerRow>(QStringLiteral("SELECT * FROM \"customers\" WHERE \"deleted\" = 0"));
}

// Unlike allCustomers, this also returns a soft-deleted customer.
std::optional<CustomerRow> customerByPublicId(DbConnection &db, const QString &publicId) {
    return first(
        db.selectRows<CustomerRow>(QStringLiteral("SELECT * FROM \"customers\" WHERE \"public_id\" = ?"), {publicId}));
}

std::vector<BranchRow> allBranches(DbConnection &db) {
    return db.selectRows<BranchRow>(QStringLiteral("SELECT * FROM \"branches\" WHERE \"deleted\" = 0"));
}

std::vector<StaffMemberRow> allStaff(DbConnection &db) {
    return db.selectRows<StaffMemberRow>(QStringLiteral("SELECT * FROM \"staff_members\" WHERE \"deleted\" = 0"));
}

// Shifts without a staff member have a NULL staff_uuid, which no bound uuid equals, so they never
// appear here.
std::vector<AttendanceLogRow> logsForStaff(DbConnection &db, const QString &staffUuid) {
    return db.selectRows<AttendanceLogRow>(
        QStringLiteral("SELECT * FROM \"attendance_logs\" WHERE \"staff_uuid\" = ? AND \"deleted\" = 0"), {staffUuid});
}

std::vector<AttendanceLogRow> allAttendance(DbConnection &db) {
    return db.selectRows<AttendanceLogRow>(QStringLiteral("SELECT * FROM \"attendance_logs\" WHERE \"deleted\" = 0"));
}

std::optional<QString> liveStaffUuid(DbConnection &db, const QString &publicId) {
    const auto uuid = db.scalar(
        QStringLiteral("SELECT \"uuid\" FROM \"staff_members\" WHERE \"public_id\" = ? AND \"deleted\" = 0 LIMIT 1"),
        {publicId});
    // A missing row and a uuid stored as anything but text both give nothing.
    if (!uuid || !std::holds_alternative<QString>(*uuid)) return std::nullopt;
    return std::get<QString>(*uuid);
}

// Only shifts with no owner are changed, so one already assigned stays where it is. Date and
// check-in must equal the stored texts exactly, and every row that matches is given to the staff
// member.
void giveUnassignedShift(DbConnection &db, const QString &staffUuid, const QString &dateLabel, const QString &checkIn) {
    db.execChanges(QStringLiteral("UPDATE \"attendance_logs\" SET \"staff_uuid\" = ? WHERE \"staff_uuid\" IS NULL"
                                  " AND \"date_label\" = ? AND \"check_in\" = ?"),
                   {staffUuid, dateLabel, checkIn});
}

void wipeShopData(DbConnection &db) {
    // Table names cannot be bound, so they come from this fixed list. Rows that point to others go
    // first: order_items before orders, orders before customers.
    static const char *const tables[] = {"op_log",   "order_items",     "orders",        "customers",
                                         "branches", "attendance_logs", "staff_members", "shop_profile_table"};
    // With a WHERE clause every deleted row is seen by the change hooks.
    for (const char *table : tables)
        db.execChanges(QStringLiteral("DELETE FROM \"%1\" WHERE 1").arg(QLatin1String(table)));
    // sync_state is not emptied as the tables above are: only the keys and ranges named here go,
    // and other entries outlive the wipe.
    db.execChanges(QStringLiteral("DELETE FROM \"sync_state\" WHERE \"key\" IN (?, ?)"),
                   {state_keys::kAttendanceSettings, state_keys::kShopAppearance});
    // The customers' former identifiers and marks go with the customers.
    deleteKeys(db, rekeyedKeyRange());
    deleteKeys(db, keyRange(state_keys::customerUnsent(QString())));
    // Written rather than deleted: after a wipe the key holds "1" whatever it held before.
    setStateValue(db, state_keys::kPrefsMigrated, QStringLiteral("1"));
}

// Returns the record whether or not it is soft-deleted, unlike allAttendance and logsForStaff.
std::optional<AttendanceLogRow> attendanceByUuid(DbConnection &db, const QString &uuid) {
    auto rows =
        db.selectRows<AttendanceLogRow>(QStringLiteral("SELECT * FROM \"attendance_logs\" WHERE \"uuid\" = ?"), {uuid});
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

} // namespace corvela::queries
