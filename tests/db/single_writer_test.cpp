#include "db_test_support.h"

#include "core/db/db_queries.h"
#include "core/db/wal_checkpointer.h"
#include "core/errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

using namespace corvela;
using namespace corvela::test;

namespace {

using SingleWriterTest = DbTest;

// A second copy of the application on the same account gets a clear refusal, and the
// database opens again once the first has closed it.
TEST_F(SingleWriterTest, ASecondOpenOfTheSameDatabaseIsRefusedWhileTheFirstLives) {
    AppDatabase &first = open();
    runTask(first.setStateValue(QStringLiteral("k"), QStringLiteral("1")));

    AppDatabase second(kTestDbName);
    try {
        runTask(second.stateValue(QStringLiteral("k")));
        FAIL() << "the second copy opened the database";
    } catch (const StateError &e) {
        EXPECT_EQ(e.message(), AppDatabase::kInUseMessage);
    }
    AppDatabase other(QStringLiteral("other_db"));
    EXPECT_NO_THROW(runTask(other.stateValue(QStringLiteral("k"))));

    closeDb();
    AppDatabase third(kTestDbName);
    EXPECT_EQ(runTask(third.stateValue(QStringLiteral("k"))), QStringLiteral("1"));
}

// Another connection holding the write lock for a moment (a backup tool) delays a
// write instead of failing it with "database is locked".
TEST_F(SingleWriterTest, AWriteWaitsForABriefOutsideLock) {
    AppDatabase &db = open();
    runTask(db.setStateValue(QStringLiteral("k"), QStringLiteral("1")));
    RawDb outside(dbPath(kTestDbName));
    outside.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QTimer::singleShot(300, [&outside] { outside.exec(QStringLiteral("COMMIT")); });
    auto write = [](DbConnection &c) { queries::setStateValue(c, QStringLiteral("k"), QStringLiteral("2")); };
    EXPECT_NO_THROW(runTask(db.transaction(write)));
    EXPECT_EQ(runTask(db.stateValue(QStringLiteral("k"))), QStringLiteral("2"));
}

// The write-ahead log is copied back into the file beside the worker: it does not grow
// for ever while writes go on, and a close at any moment, even with a copy queued or
// running, keeps every write and removes the log.
TEST_F(SingleWriterTest, TheLogIsCopiedBackBesideTheWriterAndAnyCloseKeepsEveryWrite) {
    const QString path = dbPath(kTestDbName);
    const QString page(3000, QLatin1Char('x'));
    // A transaction of about fifty pages; twenty fill the log to a copy.
    auto write = [page](int round) {
        return [page, round](DbConnection &c) {
            for (int k = 0; k < 50; ++k) queries::setStateValue(c, QStringLiteral("k%1").arg(k), page + QString::number(round));
        };
    };
    auto framesInLog = [&path] {
        // busy | frames in the log | frames copied back
        return RawDb(path).rows(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).value(0).section(QLatin1Char('|'), 1, 1).toInt();
    };

    AppDatabase &db = open();
    int round = 0;
    for (; round < 100; ++round) runTask(db.transaction(write(round)));
    WalCheckpointer::waitIdleForTesting();
    // The next write starts the log afresh, as everything before is in the file.
    runTask(db.transaction(write(round++)));
    EXPECT_LT(framesInLog(), WalCheckpointer::kPages);

    // Closes right after a copy was queued, and at moments around it.
    for (int close = 0; close < 6; ++close) {
        AppDatabase &again = open();
        for (int i = 0; i < 25 + close; ++i) runTask(again.transaction(write(round++)));
        closeDb();
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << close;
        EXPECT_EQ(RawDb(path).one(QStringLiteral("SELECT value FROM sync_state WHERE key = 'k49'")),
                  page + QString::number(round - 1))
            << close;
    }
    WalCheckpointer::waitIdleForTesting();
}

// Commits one after another while the log is long share their copies back: each copy
// waits to take in the commits meanwhile, instead of one running beside every write.
TEST_F(SingleWriterTest, CommitsInARowShareTheirCopyBack) {
    const QString path = dbPath(kTestDbName);
    const QString page(3000, QLatin1Char('x'));
    AppDatabase &db = open();
    runTask(db.setStateValue(QStringLiteral("n"), QStringLiteral("start")));
    // A reader of the log keeps it from starting afresh, so that every commit finds it long.
    RawDb reader(path);
    reader.exec(QStringLiteral("BEGIN"));
    reader.one(QStringLiteral("SELECT count(*) FROM sync_state"));
    for (int round = 0; round < 25; ++round) {
        auto fill = [page, round](DbConnection &c) {
            for (int k = 0; k < 50; ++k) queries::setStateValue(c, QStringLiteral("k%1").arg(k), page + QString::number(round));
        };
        runTask(db.transaction(fill));
    }
    WalCheckpointer::waitIdleForTesting();

    const int before = WalCheckpointer::copiesForTesting();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 40; ++i) {
        auto small = [i](DbConnection &c) { queries::setStateValue(c, QStringLiteral("n"), QString::number(i)); };
        runTask(db.transaction(small));
    }
    WalCheckpointer::waitIdleForTesting();
    const int copies = WalCheckpointer::copiesForTesting() - before;
    EXPECT_GE(copies, 1);
    EXPECT_LE(copies, elapsed.elapsed() / WalCheckpointer::kGather.count() + 1);
    reader.exec(QStringLiteral("COMMIT"));
}

} // namespace
