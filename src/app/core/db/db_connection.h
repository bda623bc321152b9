#pragma once

#include "core/db/db_errors.h"
#include "core/db/records.h"
#include "core/db/sql_value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {
class Database;
}

namespace corvela {

using SqlParams = std::vector<SqlValue>;

// One prepared statement of a connection's cache, bound and stepped on the worker.
class PreparedStatement {
public:
    explicit PreparedStatement(sqlite3_stmt *stmt) : stmt_(stmt) {}
    bool step();              // true while a row is available
    int columnCount() const;
    QString columnName(int column) const;
    SqlValue value(int column) const;
    sqlite3_stmt *handle() const { return stmt_; }

private:
    // The last short text of each column: repeated values (a status, a branch) share
    // one string instead of allocating per row.
    struct TextMemo {
        QByteArray utf8;
        QString text;
    };
    sqlite3_stmt *stmt_;
    mutable std::vector<TextMemo> memo_;
};

// The SQLite connection of one database, used only on its worker thread. Every value
// reaches SQLite as a bound parameter; SQL text is built from the schema's names only.
class DbConnection {
public:
    explicit DbConnection(const QString &path);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    sqlite3 *handle() const;

    // One statement; text holding more than one is refused.
    void exec(const QString &sql, const SqlParams &params = {});
    // Several statements without parameters (schema scripts, tests).
    void execScript(const QString &sql);
    // Runs one statement and returns the number of rows it changed.
    int execChanges(const QString &sql, const SqlParams &params = {});
    // The first column of the first row, or nothing when there is no row.
    std::optional<SqlValue> scalar(const QString &sql, const SqlParams &params = {});
    qint64 userVersion();
    void setUserVersion(int version);

    // Runs a select and hands each row to onRow; the statement stays valid only
    // during the call.
    template <typename F> void query(const QString &sql, const SqlParams &params, F &&onRow) {
        PreparedStatement st = prepare(sql, params);
        Reset guard{st.handle()};
        while (st.step()) onRow(st);
    }

    // A select of one table's rows, read into row records by column name.
    template <typename Row> std::vector<Row> selectRows(const QString &sql, const SqlParams &params = {}) {
        std::vector<Row> rows;
        forEachRow<Row>(sql, params, [&](Row &&row) { rows.push_back(std::move(row)); });
        return rows;
    }
    template <typename Row, typename F> void forEachRow(const QString &sql, const SqlParams &params, F &&onRow) {
        std::vector<int> columnOfField;
        query(sql, params, [&](PreparedStatement &st) {
            if (columnOfField.empty()) columnOfField = fieldColumns(st, Row::tableDef());
            onRow(records::readRow<Row>(columnOfField, [&](int c) { return st.value(c); }));
        });
    }

    // A select of some of a table's columns, the other fields left at their defaults:
    // bulk reads skip what their callers never look at.
    template <typename Row, typename F>
    void forEachSelectedRow(const QString &sql, const SqlParams &params, F &&onRow) {
        std::vector<int> columnOfField;
        query(sql, params, [&](PreparedStatement &st) {
            if (columnOfField.empty()) columnOfField = fieldColumns(st, Row::tableDef());
            onRow(records::readSelectedFields<Row>(columnOfField, [&](int c) { return st.value(c); }));
        });
    }

    // Checked writes of change records (the records' integrity checks run first).
    template <typename T> qint64 insert(const T &table, const typename T::Companion &record) {
        check(table, record, true);
        return insertColumns(table.def(), table.actualTableName(), record.toColumns(), false);
    }
    template <typename T> qint64 upsert(const T &table, const typename T::Companion &record) {
        check(table, record, true);
        return insertColumns(table.def(), table.actualTableName(), record.toColumns(), true);
    }
    // Sets the record's present columns on the rows that `whereSql` selects (its values
    // bound from `params`); 0 without a statement when no field is present.
    template <typename T>
    int update(const T &table, const typename T::Companion &record, const QString &whereSql,
               const SqlParams &params = {}) {
        check(table, record, false);
        return updateColumns(table.actualTableName(), record.toColumns(), whereSql, params);
    }

    // Deletes the rows that `whereSql` selects (its values bound from `params`).
    template <typename T> int deleteWhere(const T &table, const QString &whereSql, const SqlParams &params = {}) {
        return execChanges(QStringLiteral("DELETE FROM ") + quoteIdentifier(table.actualTableName()) +
                               QStringLiteral(" WHERE ") + whereSql,
                           params);
    }

    bool inTransaction() const;
    void begin();
    void commit();
    void rollback();

    // Whether op_log changed since the last call (rolled-back changes excluded).
    bool takeOpLogChanged();

private:
    struct Reset {
        sqlite3_stmt *stmt;
        ~Reset();
    };
    PreparedStatement prepare(const QString &sql, const SqlParams &params);
    static std::vector<int> fieldColumns(const PreparedStatement &st, const TableDef &def);
    template <typename T> void check(const T &table, const typename T::Companion &record, bool inserting) {
        const auto failures = table.validateIntegrity(record, inserting);
        if (!failures.empty()) throw InvalidDataError(records::rejectionText(record.toString(), failures));
    }
    qint64 insertColumns(const TableDef &def, const QString &tableName, const ColumnMap &columns, bool upsert);
    int updateColumns(const QString &tableName, const ColumnMap &columns, const QString &whereSql,
                      const SqlParams &params);
    [[noreturn]] void throwError(int rc, const QString &sql) const;
    void assertOnWorker() const;

    std::unique_ptr<SQLite::Database> db_;
    QHash<QString, sqlite3_stmt *> cache_;
    void *thread_;
    bool opLogChanged_ = false;
};

} // namespace corvela
