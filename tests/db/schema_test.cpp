/*
 * Checks what opening a database does to the file on disk, for a new file, a partly filled one, a
 * current one and one from a newer version, and which thread the SQL runs on. The file tests
 * follow one path: prepare the file through RawDb if needed, open it with open(), run a query,
 * close it with closeDb() and read the result through a fresh RawDb. Expected tables come from
 * expectedSchema(), and the reading helpers return rows as text so that they can be compared with
 * it directly.
 */
#include "db_test_support.h"
#include "schema_fixture.h"

#include "core/db/db_errors.h"
#include "core/db/schema_migrator.h"
#include "core/errors.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

using namespace corvela;
using namespace corvela::test;

namespace {

class SchemaTest : public DbTest {};

// Lists the tables in creation order, which is what rowid follows in sqlite_master. The name
// filter drops SQLite's own tables, such as sqlite_sequence, which appears because op_log uses
// AUTOINCREMENT.
QStringList tableNames(RawDb &raw) {
    return raw.rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
}

// The selected columns are in the order of the fields in ExpectedTable::tableInfo. notnull is
// quoted because NOTNULL is an operator in SQLite.
QStringList tableInfo(RawDb &raw, const QString &table) {
    return raw.rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1')")
                        .arg(table));
}

QByteArray fileHash(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST_F(SchemaTest, NewFileHasExactlyTheDeclaredSchema) {
    // The Documents folder itself is missing: it is created on the way.
    QDir(documentsDir()).removeRecursively();
    AppDatabase &db = open(QStringLiteral("pelmo"));
    EXPECT_EQ(db.filePath(), QDir(documentsDir()).filePath(QStringLiteral("pelmo.sqlite")));
    EXPECT_EQ(QString::fromUtf8(sqlite3_temp_directory), QDir::toNativeSeparators(QDir::tempPath()));
    auto pragmas = [](DbConnection &c) {
        return QStringList{std::get<QString>(*c.scalar(QStringLiteral("PRAGMA journal_mode"))),
                           QString::number(std::get<qint64>(*c.scalar(QStringLiteral("PRAGMA synchronous"))))};
    };
    EXPECT_EQ(runTask(db.read(pragmas)), (QStringList{QStringLiteral("wal"), QStringLiteral("2")}));
    // Closed first, so that what follows is read from the file by a separate connection and does
    // not depend on the state of the open one.
    closeDb();

    RawDb raw(dbPath(QStringLiteral("pelmo")));
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA user_version")), QStringLiteral("9"));
    QStringList expectedNames;
    for (const auto &t : expectedSchema()) expectedNames << t.name;
    EXPECT_EQ(tableNames(raw), expectedNames);
    for (const auto &t : expectedSchema()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(t.name)), t.createSql);
        EXPECT_EQ(tableInfo(raw, t.name), t.tableInfo);
        EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t.name)), QStringLiteral("0"));
    }
    // Besides SQLite's own indexes for UNIQUE and text keys only the lookup indexes; no
    // triggers or views.
    EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')")),
              QStringLiteral("0"));
    QStringList lookups;
    for (const schema::LookupIndex &index : schema::lookupIndexes()) lookups << index.name;
    lookups.sort();
    // An index SQLite makes for itself has NULL in the sql column, which is how it is told apart
    // from a declared one.
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                      "ORDER BY name")),
              lookups);
}

TEST_F(SchemaTest, DescriptorsFollowTheNamingRule) {
    // Member names are the column names in lower camel case, digits kept with their word.
    for (const TableDef *t : AppDatabase::allTables()) {
        for (const ColumnDef &c : t->columns) {
            QString camel;
            bool upper = false;
            // For metric1_label the underscore is dropped and sets upper, then the next letter
            // becomes L and clears it again: metric1Label. The digit passes through as it is.
            for (QChar ch : QString::fromLatin1(c.sqlName)) {
                if (ch == QLatin1Char('_')) upper = true;
                else camel += upper ? ch.toUpper() : ch, upper = false;
            }
            EXPECT_EQ(camel, QString::fromLatin1(c.member)) << t->sqlName;
        }
    }
    AppDatabase db(QStringLiteral("names"));
    EXPECT_EQ(db.orders.columns().size(), 17u);
    EXPECT_EQ(db.staffMembers.metric1Label.name(), QStringLiteral("metric1_label"));
    EXPECT_EQ(db.opLog.primaryKey().name(), QStringLiteral("sequence"));
    EXPECT_EQ(db.shopProfileTable.primaryKey().name(), QStringLiteral("id"));
    // In an upsert, excluded is SQLite's name for the row that could not be inserted; the alias
    // lets its columns be written with that qualifier.
    const auto excluded = db.syncState.createAlias(QStringLiteral("excluded"));
    EXPECT_EQ(excluded.actualTableName(), QStringLiteral("excluded"));
    EXPECT_EQ(excluded.value.qualified(), QStringLiteral("\"excluded\".\"value\""));
    runTask(db.close());
}

TEST_F(SchemaTest, VersionZeroFileKeepsExistingTablesAndGetsTheRest) {
    const QString path = dbPath(QStringLiteral("partial"));
    // Unlike the declared orders table, so a table that was dropped and created anew would be
    // noticed. The file never sets user_version, which leaves it at SQLite's initial 0.
    const QString ownOrders = QStringLiteral("CREATE TABLE \"orders\" (\"uuid\" TEXT NOT NULL, \"extra\" TEXT)");
    {
        RawDb raw(path);
        raw.exec(ownOrders + QStringLiteral("; INSERT INTO orders VALUES ('u1', 'x');"));
    }
    open(QStringLiteral("partial"));
    EXPECT_EQ(runTask(db_->opCount()), 0);
    closeDb();
    RawDb raw(path);
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA user_version")), QStringLiteral("9"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'orders'")), ownOrders);
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT * FROM orders")), QStringList{QStringLiteral("u1|x")});
    EXPECT_EQ(tableNames(raw).size(), 9);
}

TEST_F(SchemaTest, CurrentFileReopensUnchanged) {
    open(QStringLiteral("again"));
    runTask(db_->setStateValue(QStringLiteral("k"), QStringLiteral("v")));
    closeDb();
    // The temporary RawDb is gone at the end of this statement, before the database is opened
    // again.
    const QString before = RawDb(dbPath(QStringLiteral("again"))).rows(QStringLiteral("SELECT sql FROM sqlite_master")).join(QLatin1Char('\n'));
    open(QStringLiteral("again"));
    EXPECT_EQ(runTask(db_->stateValue(QStringLiteral("k"))), QStringLiteral("v"));
    closeDb();
    RawDb raw(dbPath(QStringLiteral("again")));
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT sql FROM sqlite_master")).join(QLatin1Char('\n')), before);
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA user_version")), QStringLiteral("9"));
}

TEST_F(SchemaTest, NewerFileIsRefusedAndLeftUntouched) {
    const QString path = dbPath(QStringLiteral("future"));
    {
        RawDb raw(path);
        raw.exec(QStringLiteral("CREATE TABLE future_table (x); INSERT INTO future_table VALUES (1); "
                                "PRAGMA user_version = 10;"));
    }
    const QByteArray before = fileHash(path);
    open(QStringLiteral("future"));
    // The refusal is expected from the query, not from open(), which stands outside the try. The
    // second round checks that a failed opening is not taken for a finished one and that the same
    // error comes again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            runTask(db_->opCount());
            FAIL() << "a version-10 file opened";
        } catch (const StateError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("version 10"))) << e.what();
        }
    }
    closeDb();
    EXPECT_EQ(fileHash(path), before);
    // A leftover log is accepted as long as it is empty.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")) && QFile(path + QStringLiteral("-wal")).size() > 0);
    EXPECT_EQ(RawDb(path).one(QStringLiteral("PRAGMA user_version")), QStringLiteral("10"));
}

TEST_F(SchemaTest, ClosedDatabaseRefusesWork) {
    AppDatabase &db = open();
    auto first = db.close();
    auto second = db.close(); // waits for the same closing
    runTask(std::move(second));
    // Here second was awaited and first was not, so first being ready shows that both calls share
    // one closing.
    EXPECT_TRUE(first.isReady());
    EXPECT_THROW(runTask(db.opCount()), StateError);
}

} // namespace

namespace {

struct Threads {
    QThread *sql = nullptr;
    QThread *resumed = nullptr;
    int ticksDuringWait = 0;
};

QCoro::Task<Threads> threadsOfARead(AppDatabase &db) {
    Threads seen;
    QTimer ticker;
    // The timer needs this thread's event loop to fire, so a count above zero means that the loop
    // was not blocked during the 50 ms read.
    QObject::connect(&ticker, &QTimer::timeout, [&seen] { ++seen.ticksDuringWait; });
    ticker.start(1);
    // Holding seen by reference is valid across the suspension, because the locals of a coroutine
    // live in its frame until it ends.
    auto slowRead = [&seen](DbConnection &c) {
        seen.sql = QThread::currentThread();
        QThread::msleep(50);
        return c.userVersion();
    };
    const qint64 version = co_await db.read(slowRead);
    seen.resumed = QThread::currentThread();
    EXPECT_EQ(version, 9);
    co_return seen;
}

TEST_F(SchemaTest, SqlRunsOnTheWorkerAndTheCallerResumesOnItsOwnThread) {
    AppDatabase &db = open();
    const Threads seen = runTask(threadsOfARead(db));
    EXPECT_NE(seen.sql, QThread::currentThread());
    EXPECT_EQ(seen.resumed, QThread::currentThread());
    EXPECT_GT(seen.ticksDuringWait, 0); // the event loop kept running meanwhile
}

} // namespace
