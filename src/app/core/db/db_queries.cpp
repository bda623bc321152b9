#include "core/db/db_queries.h"

namespace corvela::queries {

namespace {
template <typename Row> std::optional<Row> first(std::vector<Row> rows) {
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}
} // namespace

void setStateValue(DbConnection &db, const QString &key, const QString &value) {
    SyncStateCompanion record;
    record.key = key;
    record.value = value;
    static const SyncStateTable table;
    db.upsert(table, record);
}

std::optional<QString> stateValue(DbConnection &db, const QString &key) {
    auto rows = db.selectRows<SyncStateEntry>(QStringLiteral("SELECT * FROM \"sync_state\" WHERE \"key\" = ?"), {key});
    if (rows.empty()) return std::nullopt;
    return rows.front().value;
}

std::vector<OpLogEntry> pendingOps(DbConnection &db) {
    return db.selectRows<OpLogEntry>(QStringLiteral("SELECT * FROM \"op_log\" ORDER BY \"sequence\" ASC"));
}

int deleteOp(DbConnection &db, const QString &opId) {
    return db.execChanges(QStringLiteral("DELETE FROM \"op_log\" WHERE \"op_id\" = ?"), {opId});
}

std::optional<OpLogEntry> opById(DbConnection &db, const QString &opId) {
    return first(db.selectRows<OpLogEntry>(QStringLiteral("SELECT * FROM \"op_log\" WHERE \"op_id\" = ?"), {opId}));
}

int updateOp(DbConnection &db, const QString &opId, const OpLogCompanion &change) {
    static const OpLogTable table;
    return db.update(table, change, QStringLiteral("\"op_id\" = ?"), {opId});
}

qint64 opCount(DbConnection &db) {
    qint64 count = 0;
    db.query(QStringLiteral("SELECT COUNT(*) AS c FROM op_log"), {}, [&](PreparedStatement &st) {
        for (int c = 0; c < st.columnCount(); ++c)
            if (st.columnName(c) == QLatin1String("c")) count = std::get<qint64>(st.value(c));
    });
    return count;
}

namespace {
const QString kLiveOrders = QStringLiteral("SELECT * FROM \"orders\" WHERE \"deleted\" = 0");
const QString kLiveItems =
    QStringLiteral("SELECT * FROM \"order_items\" WHERE \"deleted\" = 0 ORDER BY rowid ASC");
} // namespace

std::vector<OrderRow> allOrders(DbConnection &db) { return db.selectRows<OrderRow>(kLiveOrders); }

qint64 liveOrderCount(DbConnection &db) {
    const auto v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"orders\" WHERE \"deleted\" = 0"));
    return v ? std::get<qint64>(*v) : 0;
}

void forEachOrder(DbConnection &db, const std::function<void(OrderRow &&)> &onRow) {
    static const QString sql = QStringLiteral(
        "SELECT \"branch_id\", \"uuid\", \"public_id\", \"customer_uuid\", \"date_str\", \"status\", "
        "\"amount\", \"amount_paid\", \"created_by\", \"progress\", \"pickup_date\", \"pickup_time_slot\", "
        "\"notes\" FROM \"orders\" WHERE \"deleted\" = 0");
    db.forEachSelectedRow<OrderRow>(sql, {}, onRow);
}

void forEachLiveItem(DbConnection &db, const std::function<void(OrderItemRow &&)> &onRow) {
    static const QString sql = QStringLiteral(
        "SELECT \"order_uuid\", \"name\", \"service\", \"price\", \"quantity_label\", \"icon_code_point\" "
        "FROM \"order_items\" WHERE \"deleted\" = 0 ORDER BY rowid ASC");
    db.forEachSelectedRow<OrderItemRow>(sql, {}, onRow);
}

std::optional<OrderRow> orderByPublicId(DbConnection &db, const QString &publicId) {
    return first(db.selectRows<OrderRow>(QStringLiteral("SELECT * FROM \"orders\" WHERE \"public_id\" = ?"), {publicId}));
}

QHash<QString, std::vector<OrderItemRow>> liveItemsByOrder(DbConnection &db) {
    QHash<QString, std::vector<OrderItemRow>> out;
    db.forEachRow<OrderItemRow>(
        kLiveItems, {},
        [&](OrderItemRow &&row) {
            const QString key = row.orderUuid;
            out[key].push_back(std::move(row));
        });
    return out;
}

std::vector<OrderItemRow> itemsForOrder(DbConnection &db, const QString &orderUuid) {
    return db.selectRows<OrderItemRow>(
        QStringLiteral("SELECT * FROM \"order_items\" WHERE \"order_uuid\" = ? AND \"deleted\" = 0"), {orderUuid});
}

QHash<QString, CustomerRow> customersByUuid(DbConnection &db) {
    QHash<QString, CustomerRow> out;
    db.forEachRow<CustomerRow>(QStringLiteral("SELECT * FROM \"customers\""), {}, [&](CustomerRow &&row) {
        const QString key = row.uuid;
        out.insert(key, std::move(row));
    });
    return out;
}

std::vector<CustomerRow> allCustomers(DbConnection &db) {
    return db.selectRows<CustomerRow>(QStringLiteral("SELECT * FROM \"customers\" WHERE \"deleted\" = 0"));
}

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

std::vector<AttendanceLogRow> logsForStaff(DbConnection &db, const QString &staffUuid) {
    return db.selectRows<AttendanceLogRow>(
        QStringLiteral("SELECT * FROM \"attendance_logs\" WHERE \"staff_uuid\" = ? AND \"deleted\" = 0"), {staffUuid});
}

std::vector<AttendanceLogRow> allAttendance(DbConnection &db) {
    return db.selectRows<AttendanceLogRow>(QStringLiteral("SELECT * FROM \"attendance_logs\" WHERE \"deleted\" = 0"));
}

} // namespace corvela::queries
