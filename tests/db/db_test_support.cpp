/*
 * Implements a plain SQLite connection that turns failures into exceptions and query rows into
 * text, and a fixture that holds at most one AppDatabase at a time. RawDb opens a connection of
 * its own, so a test can read a file while the fixture's database still has it open. The fixture
 * resets the folders before a test and closes its database after it.
 */
#include "db_test_support.h"

#include <sqlite3.h>

#include <stdexcept>

namespace corvela::test {

RawDb::RawDb(const QString &path) {
    AppDatabase::setUpSqliteProcess();
    if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
}

RawDb::~RawDb() { sqlite3_close(db_); }

void RawDb::exec(const QString &sql) {
    char *error = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied first because sqlite3_free releases the buffer it is read from.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql.toStdString());
    }
}

QStringList RawDb::rows(const QString &sql) {
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql.toStdString());
    QStringList out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            values << (sqlite3_column_type(stmt, c) == SQLITE_NULL ? QStringLiteral("<null>") : QString::fromUtf8(text));
        }
        out << values.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    return out;
}

QString RawDb::one(const QString &sql) {
    const QStringList all = rows(sql);
    return all.isEmpty() ? QString() : all.front();
}

void DbTest::SetUp() { resetFolders(); }

void DbTest::TearDown() { closeDb(); }

AppDatabase &DbTest::open(const QString &name) {
    closeDb();
    db_ = std::make_unique<AppDatabase>(name);
    return *db_;
}

void DbTest::closeDb() {
    // Closing runs to its end before the object is destroyed. With no database open nothing
    // happens, so open and tear-down can both call this.
    if (db_) runTask(db_->close());
    db_.reset();
}

} // namespace corvela::test
