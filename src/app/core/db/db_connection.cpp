// The pre-update hook is in the system library but declared only on request.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "core/db/db_connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace corvela {

namespace {
constexpr int kBusyTimeoutMs = 5000;

// The pages a savepoint keeps for its rollback stay in memory up to this size before
// SQLite moves them to a temporary file. At its default of 64 KiB a new order with its
// customer spilled, so each such write created, filled and deleted a file. SQLite takes
// the whole size in one block: kept under the 128 KiB from which blocks get mappings of
// their own (app_data_open.cpp), lest every write map and fault in fresh pages instead.
// Set before SQLite starts (at load, before any thread): afterwards it is refused, harmlessly.
constexpr int kSavepointJournalInMemory = 120 * 1024;
// Exists only for its initializer, which makes the call while static objects are being set up.
[[maybe_unused]] const int savepointJournalConfigured = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kSavepointJournalInMemory);

// SQLite calls this before each row change, passing the flag registered in the constructor. The
// flag only says that op_log was touched, not that the change was committed.
void preUpdate(void *flag, sqlite3 *, int, const char *, const char *table, sqlite3_int64, sqlite3_int64) {
    if (std::strcmp(table, "op_log") == 0) *static_cast<bool *>(flag) = true;
}
// A full rollback takes back the op_log writes too, so there is no change left to report.
void onRollback(void *flag) { *static_cast<bool *>(flag) = false; }

} // namespace

// The index counts from 1, as SQLite numbers parameters. A value that is no integer, double or
// text binds as NULL.
void PreparedStatement::bind(int index, const SqlValue &value) {
    if (const auto *i = std::get_if<qint64>(&value)) {
        sqlite3_bind_int64(stmt_, index, *i);
    } else if (const auto *d = std::get_if<double>(&value)) {
        sqlite3_bind_double(stmt_, index, *d);
    } else if (const auto *s = std::get_if<QString>(&value)) {
        // SQLITE_STATIC makes SQLite keep this pointer instead of copying the text, so the bytes
        // must stay in boundTexts_ until the binding is cleared. Moving a QByteArray leaves its
        // buffer where it is, so later additions do not disturb earlier pointers.
        const QByteArray &utf8 = boundTexts_.emplace_back(s->toUtf8());
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    } else {
        sqlite3_bind_null(stmt_, index);
    }
}

bool PreparedStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3 *db = sqlite3_db_handle(stmt_);
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

int PreparedStatement::columnCount() const { return sqlite3_column_count(stmt_); }

QString PreparedStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

// The storage class of this very value decides the type, not the column's declaration, since
// SQLite lets them differ from row to row. Blobs take the text path as well.
SqlValue PreparedStatement::value(int column) const {
    sqlite3_value *v = columnValue(column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return qint64(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_NULL: return {};
    default: return textOf(v, column);
    }
}

// The pointer belongs to the statement and is valid only until the next step, reset or finalize.
sqlite3_value *PreparedStatement::columnValue(int column) const { return sqlite3_column_value(stmt_, column); }

bool PreparedStatement::isNull(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Each column has its own cache, because values repeat down a column rather than across a row. The
// returned QString does not point into SQLite's memory, so it may outlive the row.
QString PreparedStatement::textOf(sqlite3_value *v, int column) const {
    // Text first, then its length: the length is that of the text form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const int size = sqlite3_value_bytes(v);
    // Sized once for the row: grown a column at a time it moved every cache again.
    if (texts_.size() <= size_t(column)) texts_.resize(std::max(size_t(column) + 1, size_t(sqlite3_column_count(stmt_))));
    return texts_[size_t(column)].text(text, size);
}

// The readDirect overloads share one contract: on a storage class they do not take, they return
// false and leave out untouched, so the caller can still decode the value another way.
bool PreparedStatement::readDirect(sqlite3_value *v, int column, QString &out) const {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    out = textOf(v, column);
    return true;
}

bool PreparedStatement::readDirect(sqlite3_value *v, int, qint64 &out) {
    if (sqlite3_value_type(v) != SQLITE_INTEGER) return false;
    out = sqlite3_value_int64(v);
    return true;
}

bool PreparedStatement::readDirect(sqlite3_value *v, int, double &out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT: out = sqlite3_value_double(v); return true;
    // A whole number may be stored as an integer even where a double is wanted: 12 reads as 12.0.
    case SQLITE_INTEGER: out = double(sqlite3_value_int64(v)); return true;
    default: return false;
    }
}

bool PreparedStatement::readDirect(sqlite3_value *v, int, bool &out) {
    if (sqlite3_value_type(v) != SQLITE_INTEGER) return false;
    out = sqlite3_value_int64(v) != 0;
    return true;
}

bool PreparedStatement::readDirect(sqlite3_value *v, int, QDateTime &out) {
    if (sqlite3_value_type(v) != SQLITE_INTEGER) return false;
    const qint64 secs = sqlite3_value_int64(v);
    // Checked before converting, in both directions, so a number of seconds outside the supported
    // range is refused like a wrong type.
    if (secs > records::kMaxDateTimeSeconds || secs < -records::kMaxDateTimeSeconds) return false;
    out = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC); // as readValue holds it
    return true;
}

// The reset ends the run, so the cached statement can be used again and holds no read open.
// Clearing the bindings then drops the pointers into the PreparedStatement's texts. The reset
// repeats the error of a failed step, which step() has already thrown.
DbConnection::Reset::~Reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

// The constructing thread becomes the only one allowed to use the connection, so it must be built
// on the worker.
DbConnection::DbConnection(const QString &path) : thread_(QThread::currentThread()) {
    try {
        // One thread uses a connection (thread_), so SQLite's own lock around every call,
        // taken three times per column read, is dropped.
        db_ = std::make_unique<SQLite::Database>(path.toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
    } catch (const SQLite::Exception &e) {
        throw DatabaseError(QString::fromUtf8(e.what()), e.getExtendedErrorCode());
    }
    // A backup tool or a checkpoint holding the lock briefly must not fail a write.
    sqlite3_busy_timeout(handle(), kBusyTimeoutMs);
    // Both hooks keep the address of opLogChanged_, so the object must stay in place while they
    // are registered.
    sqlite3_preupdate_hook(handle(), &preUpdate, &opLogChanged_);
    sqlite3_rollback_hook(handle(), &onRollback, &opLogChanged_);
}

DbConnection::~DbConnection() {
    // The cache owns its statements. They go before db_ does, because an unfinalized statement
    // keeps SQLite from closing the connection completely.
    for (sqlite3_stmt *stmt : std::as_const(cache_)) sqlite3_finalize(stmt);
    cache_.clear();
    if (db_) {
        // Closing rolls back a transaction still open, which would otherwise call onRollback while
        // this object is being destroyed.
        sqlite3_preupdate_hook(handle(), nullptr, nullptr);
        sqlite3_rollback_hook(handle(), nullptr, nullptr);
    }
}

sqlite3 *DbConnection::handle() const { return db_->getHandle(); }

void DbConnection::assertOnWorker() const {
    Q_ASSERT_X(QThread::currentThread() == thread_, "DbConnection", "SQL must run on the database worker");
}

void DbConnection::throwError(int rc, const QString &sql) const {
    Q_UNUSED(rc);
    QString message = QString::fromUtf8(sqlite3_errmsg(handle()));
    if (!sql.isEmpty()) message += QStringLiteral(" (") + sql.left(200) + QLatin1Char(')');
    throw DatabaseError(message, sqlite3_extended_errcode(handle()));
}

// The result borrows a statement owned by cache_, keyed by its exact SQL text. Two uses of the
// same text at once would share one cursor, so each use must be finished and reset before the
// next.
PreparedStatement DbConnection::prepare(const QString &sql, const SqlParams &params) {
    assertOnWorker();
    sqlite3_stmt *stmt = cache_.value(sql, nullptr);
    if (!stmt) {
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v3(handle(), utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt, &tail);
        if (rc != SQLITE_OK) throwError(rc, sql);
        // SQLite reports success with no statement for blank text or a lone comment.
        if (!stmt) throw DatabaseError(QStringLiteral("Empty statement"), SQLITE_MISUSE);
        // The tail points into utf8, just past the first statement. "SELECT 1; " leaves only a
        // space and passes; "SELECT 1; SELECT 2" is refused, and its statement is finalized here
        // because the cache does not own it yet.
        if (!QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(stmt);
            throw DatabaseError(QStringLiteral("More than one statement: ") + sql, SQLITE_MISUSE);
        }
        cache_.insert(sql, stmt);
    }
    // Checked before the first bind, as SQLite would silently treat a parameter left unbound as
    // NULL.
    if (int(params.size()) != sqlite3_bind_parameter_count(stmt))
        throw DatabaseError(QStringLiteral("Wrong number of parameters for: ") + sql, SQLITE_RANGE);
    PreparedStatement st(stmt);
    for (size_t i = 0; i < params.size(); ++i) st.bind(int(i) + 1, params[i]);
    return st;
}

void DbConnection::exec(const QString &sql, const SqlParams &params) {
    PreparedStatement st = prepare(sql, params);
    // Declared after st, so destroyed before it: the bindings are cleared while the texts they
    // point to still exist, also when step() throws.
    Reset guard{st.handle()};
    while (st.step()) {
    }
}

// Takes several statements but no parameters, and caches nothing. Outside a transaction, those
// that ran before a failing one stay in effect.
void DbConnection::execScript(const QString &sql) {
    assertOnWorker();
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwError(rc, sql);
}

// The count is meaningful only for INSERT, UPDATE and DELETE; after another statement SQLite still
// reports the previous one's.
int DbConnection::execChanges(const QString &sql, const SqlParams &params) {
    exec(sql, params);
    return sqlite3_changes(handle());
}

// No row gives nullopt, while a NULL in the first row gives a present null value. Later rows are
// ignored.
std::optional<SqlValue> DbConnection::scalar(const QString &sql, const SqlParams &params) {
    std::optional<SqlValue> out;
    query(sql, params, [&](PreparedStatement &st) {
        if (!out) out = st.value(0);
    });
    return out;
}

// Picks the next capacity for a growing result list. From 0 it goes to 64, then 128 and on by
// doubling; at 4096 rows a count of 10000 gives exactly 10000, and a failed count gives 8192.
size_t DbConnection::grownCapacity(size_t size, size_t capacity, const QString &sql, const SqlParams &params) {
    constexpr size_t kCountFrom = 4096;
    if (size >= kCountFrom) {
        // Runs beside the select on the same connection: nothing writes in between. Only
        // a hint: a select that cannot be wrapped so still reads, by doubling.
        try {
            // The wrapped text is a different cache key, so the count gets its own statement and
            // leaves the running select's cursor alone.
            const auto count = scalar(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QLatin1Char(')'), params);
            const qint64 *rows = count ? std::get_if<qint64>(&*count) : nullptr;
            // Only a count above the current size may be used, or the list would not grow.
            if (rows && size_t(*rows) > size) return size_t(*rows);
        } catch (const DatabaseError &) {
        }
    }
    return std::max<size_t>(64, capacity * 2);
}

qint64 DbConnection::userVersion() {
    const auto v = scalar(QStringLiteral("PRAGMA user_version"));
    return v ? std::get<qint64>(*v) : 0;
}

void DbConnection::setUserVersion(int version) {
    // PRAGMA takes no parameters; the number is ours, not a user's value.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Maps each field of the table to its result column, with -1 for one the select left out. For
// fields uuid, name, phone and a select of name, total, uuid the result is 2, 0, -1; the unknown
// total is skipped.
std::vector<int> DbConnection::fieldColumns(const PreparedStatement &st, const TableDef &def) {
    std::vector<int> out(def.columns.size(), -1);
    for (int c = 0; c < st.columnCount(); ++c) {
        const int field = def.indexOf(sqlite3_column_name(st.handle(), c));
        if (field >= 0) out[size_t(field)] = c;
    }
    return out;
}

// Builds the text of a write once per shape: kind, table, condition and columns in order. The
// reference stays valid as more shapes are added, since a multimap does not move its entries.
const QString &DbConnection::writeSql(WriteKind kind, const TableDef *def, const QString &tableName,
                                      const ColumnMap &columns, const QString &whereSql) {
    size_t hash = qHash(tableName, size_t(kind));
    for (const ColumnEntry &e : columns) hash = records::combineHash(hash, std::hash<const void *>{}(e.column));
    if (!whereSql.isEmpty()) hash = records::combineHash(hash, qHash(whereSql));
    const auto sameColumns = [&columns](const std::vector<const ColumnDef *> &known) {
        return std::equal(known.begin(), known.end(), columns.begin(), columns.end(),
                          [](const ColumnDef *c, const ColumnEntry &e) { return c == e.column; });
    };
    for (auto [it, end] = writeSql_.equal_range(hash); it != end; ++it) {
        const WriteShape &known = it->second;
        // The hash only narrows the search; different shapes may share one, so everything is
        // compared. Columns match by address, not by name.
        if (known.kind == kind && known.table == tableName && known.where == whereSql && sameColumns(known.columns))
            return known.sql;
    }

    WriteShape shape{kind, tableName, whereSql, {}, {}};
    QString &sql = shape.sql;
    QStringList names;
    for (const ColumnEntry &e : columns) {
        shape.columns.push_back(e.column);
        names << quoteIdentifier(QString::fromLatin1(e.sqlName()));
    }
    if (kind == WriteKind::Update) {
        QStringList sets;
        for (const QString &name : std::as_const(names)) sets << name + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(tableName), sets.join(QStringLiteral(", ")));
        if (!whereSql.isEmpty()) sql += QStringLiteral(" WHERE ") + whereSql;
    } else {
        sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(tableName);
        // An empty column list is not valid SQL in an INSERT. This form has no conflict clause, so
        // an upsert without columns is a plain insert.
        if (columns.empty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marks, sets;
            for (const QString &name : std::as_const(names)) {
                marks << QStringLiteral("?");
                sets << name + QStringLiteral(" = \"excluded\".") + name;
            }
            sql += QStringLiteral(" (%1) VALUES (%2)")
                       .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            // For columns a and b this adds, quotes aside, ON CONFLICT (key) DO UPDATE SET a =
            // excluded.a, b = excluded.b. Only this branch uses def, which is why an update may
            // pass null.
            if (kind == WriteKind::Upsert)
                sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                           .arg(def->keyColumn().quotedName(), sets.join(QStringLiteral(", ")));
        }
    }
    return writeSql_.emplace(hash, std::move(shape))->second.sql;
}

qint64 DbConnection::insertColumns(const TableDef &def, const QString &tableName, const ColumnMap &columns,
                                   bool upsert) {
    const QString &sql = writeSql(upsert ? WriteKind::Upsert : WriteKind::Insert, &def, tableName, columns, {});
    SqlParams params;
    params.reserve(columns.size());
    for (const ColumnEntry &e : columns) params.push_back(toSql(e.value));
    exec(sql, params);
    // Tells the new row's id only if a row was inserted; an upsert that ended as an update leaves
    // the id of an earlier insert.
    return sqlite3_last_insert_rowid(handle());
}

int DbConnection::updateColumns(const QString &tableName, const ColumnMap &columns, const QString &whereSql,
                                const SqlParams &params) {
    // SET needs at least one assignment, so an empty change runs no SQL and counts no rows.
    if (columns.empty()) return 0;
    const QString &sql = writeSql(WriteKind::Update, nullptr, tableName, columns, whereSql);
    SqlParams all;
    all.reserve(columns.size() + params.size());
    for (const ColumnEntry &e : columns) all.push_back(toSql(e.value));
    // Parameters follow the order of the marks in the text: with two columns and one condition
    // value, the new values are 1 and 2 and the condition is 3. An empty whereSql updates the
    // whole table.
    all.insert(all.end(), params.begin(), params.end());
    return execChanges(sql, all);
}

bool DbConnection::inTransaction() const { return sqlite3_get_autocommit(handle()) == 0; }

void DbConnection::begin() {
    undo_.clear();
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
    // halfway through the job.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void DbConnection::commit() {
    exec(QStringLiteral("COMMIT"));
    // Only after COMMIT succeeded: if it throws, rollback() still needs the undo steps.
    undo_.clear();
}

void DbConnection::undoOnRollback(std::function<void()> undo) {
    // Outside a transaction the write already stands, so the step is dropped.
    if (inTransaction()) undo_.push_back(std::move(undo));
}

// The mark is the number of undo steps to keep. With 5 registered and a mark of 2, the fifth,
// fourth and third run, newest first, so each finds the state it was registered in.
void DbConnection::rolledBackTo(size_t mark) {
    while (undo_.size() > mark) {
        std::function<void()> undo = std::move(undo_.back());
        // Removed before it runs, so a step that throws is not run a second time.
        undo_.pop_back();
        undo();
    }
}

void DbConnection::rollBackSavepoint(size_t mark) {
    rolledBackTo(mark);
    try {
        exec(QStringLiteral("ROLLBACK TO part"));
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it. With
        // nested savepoints of one name, SQLite takes the innermost.
        exec(QStringLiteral("RELEASE part"));
    } catch (const std::exception &) {
        // The error that undid the whole transaction (a full disk, say) is the one to tell.
    }
}

void DbConnection::rollback() {
    // Also when a failed COMMIT already ended the transaction.
    rolledBackTo(0);
    if (!inTransaction()) return;
    // ROLLBACK is not cached: a failing statement must not leave a pending reset behind.
    assertOnWorker();
    sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// Reading clears the flag, so one change is reported once.
bool DbConnection::takeOpLogChanged() {
    const bool changed = opLogChanged_;
    opLogChanged_ = false;
    return changed;
}

} // namespace corvela
