#include "core/db/schema_migrator.h"

#include "core/db/db_connection.h"
#include "core/db/db_errors.h"
#include "core/db/records.h"
#include "core/errors.h"

#include <QStringList>

#include <string>

namespace corvela::schema {

namespace {

QString text(const std::optional<SqlValue> &v) {
    if (!v) return {};
    if (const auto *s = std::get_if<QString>(&*v)) return *s;
    if (const auto *i = std::get_if<qint64>(&*v)) return QString::number(*i);
    return {};
}

bool pragmaOn(DbConnection &db, const char *name) {
    const auto v = db.scalar(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)));
    return v && std::holds_alternative<qint64>(*v) && std::get<qint64>(*v) != 0;
}

bool hasColumn(DbConnection &db, const QString &table, const char *column) {
    return db.scalar(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, QString::fromLatin1(column)})
        .has_value();
}

// A column an earlier step already made (an older rebuild takes today's columns) stays.
void addColumn(DbConnection &db, const TableDef &table, const char *column) {
    if (hasColumn(db, QString::fromLatin1(table.sqlName), column)) return;
    const ColumnDef &c = table.columns[size_t(table.indexOf(column))];
    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(table.quotedName(), c.declaration()));
}

// op_log gains `sequence` as its key; each row keeps its place through its old rowid.
void rebuildOpLog(DbConnection &db) {
    const TableDef &opLog = OpLogEntry::tableDef();
    const QString name = QString::fromLatin1(opLog.sqlName);
    const QString temp = QStringLiteral("tmp_for_copy_") + name;

    QStringList dependents;
    db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger', 'view') "
                            "AND sql IS NOT NULL"),
             {name}, [&](PreparedStatement &st) { dependents << text(st.value(0)); });

    db.exec(opLog.createSqlAs(temp));
    QStringList target, source;
    for (const ColumnDef &c : opLog.columns) {
        // Columns of later versions start empty.
        if (&c != &opLog.keyColumn() && !hasColumn(db, name, c.sqlName)) continue;
        target << c.quotedName();
        source << (&c == &opLog.keyColumn() ? QStringLiteral("rowid") : c.quotedName());
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                .arg(quoteIdentifier(temp), target.join(QStringLiteral(", ")), source.join(QStringLiteral(", ")),
                     opLog.quotedName()));
    db.exec(QStringLiteral("DROP TABLE %1").arg(opLog.quotedName()));

    const bool legacyWasOn = pragmaOn(db, "legacy_alter_table");
    QStringList views;
    if (!legacyWasOn) {
        db.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        if (!pragmaOn(db, "legacy_alter_table")) {
            // Without the legacy rename, views naming the table would block it.
            QStringList viewNames;
            db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view'"), {},
                     [&](PreparedStatement &st) {
                         viewNames << text(st.value(0));
                         views << text(st.value(1));
                     });
            for (const QString &v : viewNames) db.exec(QStringLiteral("DROP VIEW %1").arg(quoteIdentifier(v)));
        }
    }
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(temp), opLog.quotedName()));
    if (!legacyWasOn) db.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    for (const QString &sql : std::as_const(views)) db.exec(sql);
    for (const QString &sql : std::as_const(dependents)) db.exec(sql);
}

void upgrade(DbConnection &db, qint64 from) {
    if (from < 2) addColumn(db, OrderRow::tableDef(), "branch_id");
    if (from < 3) addColumn(db, StaffMemberRow::tableDef(), "branch_public_id");
    if (from < 4) addColumn(db, AttendanceLogRow::tableDef(), "session_json");
    if (from < 5) {
        for (const char *c : {"attempts", "last_error", "last_attempt_at", "state"})
            addColumn(db, OpLogEntry::tableDef(), c);
    }
    if (from < 6) rebuildOpLog(db);
    if (from < 7) {
        addColumn(db, OrderRow::tableDef(), "amount_paid");
        addColumn(db, ShopProfileRow::tableDef(), "tax_rate");
    }
    if (from < 8) addColumn(db, OrderRow::tableDef(), "created_by");
    // The figures stored before were the server's with this device's moves mixed in: they
    // stand as the server's, heard at no known time, and the rows queued then move nothing.
    if (from < 9) {
        addColumn(db, CustomerRow::tableDef(), "figures_heard_at");
        addColumn(db, CustomerRow::tableDef(), "figures_stale");
        addColumn(db, OpLogEntry::tableDef(), "moves_json");
    }
}

QStringList missingIndexes(DbConnection &db) {
    QStringList missing;
    for (const LookupIndex &index : lookupIndexes()) {
        const auto found =
            db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {index.name});
        if (!found) missing << index.sql;
    }
    return missing;
}

void createIndexes(DbConnection &db, const QStringList &sql) {
    for (const QString &statement : sql) {
        // A table of a foreign shape (a version-0 file keeps its own tables) just goes
        // without: the index only speeds lookups up.
        try {
            db.exec(statement);
        } catch (const DatabaseError &) {
        }
    }
}

} // namespace

const std::vector<LookupIndex> &lookupIndexes() {
    auto index = [](const char *name, const char *on) {
        return LookupIndex{QString::fromLatin1(name),
                           QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON %2").arg(QLatin1String(name), QLatin1String(on))};
    };
    static const std::vector<LookupIndex> indexes = {
        index("order_items_by_order", "\"order_items\" (\"order_uuid\")"),
        // A customer merged into another moves its orders: the shop's other orders stay unread.
        index("orders_by_customer", "\"orders\" (\"customer_uuid\")"),
        index("op_log_by_record", "\"op_log\" (\"domain\", \"public_id\")"),
        // The domain leads so that a lookup by customer wins over the domain alone.
        index("op_log_by_order_customer", (std::string("\"op_log\" (\"domain\", (") + kQueuedOrderCustomer +
                                           ")) WHERE \"domain\" = 'orders'").c_str()),
        index("op_log_unreadable", (std::string("\"op_log\" (\"sequence\") WHERE ") + kUnreadablePayload).c_str()),
        // The screens that list failed changes read them at every change of the log.
        index("op_log_failed", "\"op_log\" (\"sequence\") WHERE \"state\" = 'failed'"),
    };
    return indexes;
}

const std::vector<const TableDef *> &allTables() {
    static const std::vector<const TableDef *> tables = {
        &OrderRow::tableDef(),       &OrderItemRow::tableDef(),     &CustomerRow::tableDef(),
        &BranchRow::tableDef(),      &StaffMemberRow::tableDef(),   &AttendanceLogRow::tableDef(),
        &ShopProfileRow::tableDef(), &OpLogEntry::tableDef(),       &SyncStateEntry::tableDef()};
    return tables;
}

void openAndMigrate(DbConnection &db) {
    // Read before anything writes: a newer file must stay exactly as it is.
    const qint64 found = db.userVersion();
    if (found > kSchemaVersion)
        throw StateError(QStringLiteral("The database file has schema version %1, newer than this application's %2.")
                             .arg(found)
                             .arg(kSchemaVersion));
    const auto mode = db.scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    if (text(mode).compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
        throw StateError(QStringLiteral("The database could not switch to write-ahead logging."));
    db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    // A drain of thousands of queued changes touches the log, its indexes and the orders
    // at random: with SQLite's 2 MiB default each one cost more as the queue grew.
    db.exec(QStringLiteral("PRAGMA cache_size = -32768"));
    if (found == kSchemaVersion) {
        const QStringList missing = missingIndexes(db);
        if (missing.isEmpty()) return;
        db.begin();
        try {
            createIndexes(db, missing);
            db.commit();
        } catch (...) {
            db.rollback();
            throw;
        }
        return;
    }

    // Foreign keys can only be switched outside a transaction; the system never enables
    // them, but a file might have been opened elsewhere with them on.
    const bool foreignKeys = found > 0 && found < 6 && pragmaOn(db, "foreign_keys");
    if (foreignKeys) db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        db.begin();
        const qint64 version = db.userVersion(); // as seen inside the transaction
        if (version == 0) {
            for (const TableDef *t : allTables()) db.exec(t->createSql());
        } else if (version < kSchemaVersion) {
            upgrade(db, version);
        }
        createIndexes(db, missingIndexes(db));
        db.setUserVersion(kSchemaVersion);
        db.commit();
    } catch (...) {
        db.rollback();
        if (foreignKeys) db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    if (foreignKeys) db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

} // namespace corvela::schema
