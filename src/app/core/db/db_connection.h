#pragma once

#include "core/db/bulk_memory.h"
#include "core/db/column_text_cache.h"
#include "core/db/db_errors.h"
#include "core/db/records.h"
#include "core/db/sql_value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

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
    // Binds parameter `index` (from 1) as SQLite stores it.
    void bind(int index, const SqlValue &value);

    // Reads a column into a row record's field, as records::readValue does with value():
    // the common stored types straight from SQLite, the rest (and every failure) through
    // readValue. The column's value is fetched once: each sqlite3_column_* call checks
    // the statement and its error state again.
    template <typename T> void readField(int column, const ColumnDef &def, T &out) const {
        if (!readDirect(columnValue(column), column, out)) records::readValue(value(column), def, out);
    }
    template <typename T> void readField(int column, const ColumnDef &def, std::optional<T> &out) const {
        sqlite3_value *v = columnValue(column);
        if (isNull(v)) {
            out.reset();
            return;
        }
        if (!out) out.emplace();
        if (!readDirect(v, column, *out)) records::readValue(value(column), def, out);
    }

private:
    // Valid until the next step; used on this connection's thread only.
    sqlite3_value *columnValue(int column) const;
    static bool isNull(sqlite3_value *v);
    QString textOf(sqlite3_value *v, int column) const;
    // False when the stored type needs readValue's conversions or checks.
    bool readDirect(sqlite3_value *v, int column, QString &out) const;
    static bool readDirect(sqlite3_value *v, int column, qint64 &out);
    static bool readDirect(sqlite3_value *v, int column, double &out);
    static bool readDirect(sqlite3_value *v, int column, bool &out);
    static bool readDirect(sqlite3_value *v, int column, QDateTime &out);

    sqlite3_stmt *stmt_;
    // The texts bound, kept until the statement is reset (before this object goes):
    // SQLite reads them in place instead of copying each.
    QVarLengthArray<QByteArray, 16> boundTexts_;
    // Repeated texts of each column share one string for the length of the read.
    mutable std::vector<ColumnTextCache> texts_;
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
        // Sized by the last read of the same select with some room to grow: a large
        // list grown by doubling moves every row about twice and touches twice the memory.
        const qsizetype before = rowsLastRead_.value(sql, 0);
        rows.reserve(size_t(before + before / 8));
        prefaultForWrite(rows.data(), rows.capacity() * sizeof(Row));
        std::vector<int> columnOfField;
        query(sql, params, [&](PreparedStatement &st) {
            if (columnOfField.empty()) columnOfField = fieldColumns(st, Row::tableDef());
            if (rows.size() == rows.capacity()) {
                rows.reserve(grownCapacity(rows.size(), rows.capacity(), sql, params));
                prefaultForWrite(rows.data(), rows.capacity() * sizeof(Row));
            }
            readInto(st, columnOfField, true, rows.emplace_back()); // in place: no row is moved
        });
        if (before != qsizetype(rows.size())) rowsLastRead_.insert(sql, qsizetype(rows.size()));
        return rows;
    }
    template <typename Row, typename F> void forEachRow(const QString &sql, const SqlParams &params, F &&onRow) {
        readEach<Row>(sql, params, true, onRow);
    }

    // A select of some of a table's columns, the other fields left at their defaults:
    // bulk reads skip what their callers never look at.
    template <typename Row, typename F>
    void forEachSelectedRow(const QString &sql, const SqlParams &params, F &&onRow) {
        readEach<Row>(sql, params, false, onRow);
    }

    // Checked writes of change records (the records' integrity checks run first).
    template <typename T> qint64 insert(const T &table, const typename T::Companion &record) {
        const ColumnMap columns = record.toColumns();
        check(table.def(), record, columns, true);
        return insertColumns(table.def(), table.actualTableName(), columns, false);
    }
    template <typename T> qint64 upsert(const T &table, const typename T::Companion &record) {
        const ColumnMap columns = record.toColumns();
        check(table.def(), record, columns, true);
        return insertColumns(table.def(), table.actualTableName(), columns, true);
    }
    // Sets the record's present columns on the rows that `whereSql` selects (its values
    // bound from `params`); 0 without a statement when no field is present.
    template <typename T>
    int update(const T &table, const typename T::Companion &record, const QString &whereSql,
               const SqlParams &params = {}) {
        const ColumnMap columns = record.toColumns();
        check(table.def(), record, columns, false);
        return updateColumns(table.actualTableName(), columns, whereSql, params);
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
    // State kept beside the database (row keys, say) that must follow it: `undo` runs
    // when the transaction under way rolls back, or the savepoint its mark names does.
    void undoOnRollback(std::function<void()> undo);
    size_t rollbackMark() const { return undo_.size(); }
    void rolledBackTo(size_t mark);
    // Runs `body` in a savepoint of the transaction under way: when it throws, what it
    // wrote and the state it kept beside the database are undone, the rest of the
    // transaction stays, and the exception goes on.
    template <typename F> void inSavepoint(F &&body) {
        exec(QStringLiteral("SAVEPOINT part"));
        const size_t mark = rollbackMark();
        try {
            body();
        } catch (...) {
            rollBackSavepoint(mark);
            throw;
        }
        exec(QStringLiteral("RELEASE part"));
    }

    // Whether op_log changed since the last call (rolled-back changes excluded).
    bool takeOpLogChanged();

private:
    void rollBackSavepoint(size_t mark);
    struct Reset {
        sqlite3_stmt *stmt;
        ~Reset();
    };
    PreparedStatement prepare(const QString &sql, const SqlParams &params);
    // The next capacity of a select's list that is full: its whole size, counted once,
    // when the result is large (a series of doublings maps and fills a fresh block each
    // time, the costly part of a first read), else twice the last.
    size_t grownCapacity(size_t size, size_t capacity, const QString &sql, const SqlParams &params);
    static std::vector<int> fieldColumns(const PreparedStatement &st, const TableDef &def);
    template <typename Row, typename F>
    void readEach(const QString &sql, const SqlParams &params, bool missingIsNull, F &onRow) {
        std::vector<int> columnOfField;
        query(sql, params, [&](PreparedStatement &st) {
            if (columnOfField.empty()) columnOfField = fieldColumns(st, Row::tableDef());
            Row row;
            readInto(st, columnOfField, missingIsNull, row);
            onRow(std::move(row));
        });
    }
    template <typename Row>
    static void readInto(const PreparedStatement &st, const std::vector<int> &columnOfField, bool missingIsNull,
                         Row &row) {
        records::readFields(row, columnOfField, missingIsNull,
                            [&](int col, const ColumnDef &def, auto &field) { st.readField(col, def, field); });
    }
    // The table's own integrity check, on the columns the write binds.
    template <typename Companion>
    void check(const TableDef &def, const Companion &record, const ColumnMap &columns, bool inserting) {
        const auto failures = records::validate(def, columns, inserting);
        if (!failures.empty()) throw InvalidDataError(records::rejectionText(record.toString(), failures));
    }
    // The text of an insert, upsert or update, built once per table, column set and
    // selection: building it again on every write cost more than SQLite's own work.
    enum class WriteKind { Insert, Upsert, Update };
    struct WriteShape {
        WriteKind kind;
        QString table;
        QString where;
        std::vector<const ColumnDef *> columns;
        QString sql;
    };
    const QString &writeSql(WriteKind kind, const TableDef *def, const QString &tableName, const ColumnMap &columns,
                            const QString &whereSql);
    qint64 insertColumns(const TableDef &def, const QString &tableName, const ColumnMap &columns, bool upsert);
    int updateColumns(const QString &tableName, const ColumnMap &columns, const QString &whereSql,
                      const SqlParams &params);
    [[noreturn]] void throwError(int rc, const QString &sql) const;
    void assertOnWorker() const;

    std::unique_ptr<SQLite::Database> db_;
    QHash<QString, sqlite3_stmt *> cache_;
    QHash<QString, qsizetype> rowsLastRead_;
    std::unordered_multimap<size_t, WriteShape> writeSql_;
    void *thread_;
    bool opLogChanged_ = false;
    std::vector<std::function<void()>> undo_;
};

} // namespace corvela
