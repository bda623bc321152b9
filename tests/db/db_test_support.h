#pragma once

#include "core/db/app_database.h"
#include "core/db/db_write_queue.h"

#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace corvela::test {

// Direct SQLite access to a file, for building fixtures and inspecting results
// without the code under test.
class RawDb {
public:
    explicit RawDb(const QString &path);
    ~RawDb();
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    void exec(const QString &sql);
    // Every row of a query, its values joined by "|" (NULL as "<null>").
    QStringList rows(const QString &sql);
    QString one(const QString &sql);

private:
    struct sqlite3 *db_ = nullptr;
};

inline const QString kTestDbName = QStringLiteral("test_db");
inline QString dbPath(const QString &name) { return AppDatabase::filePathFor(name); }

// A database opened on a fresh Documents folder; closed on tear-down.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    AppDatabase &open(const QString &name = QStringLiteral("test_db"));
    void closeDb();

    std::unique_ptr<AppDatabase> db_;
};

// Every repository test: a fresh database, the shared write queue, the repository under
// test, and checks of the stored rows through a separate connection.
template <typename Repo>
class RepositoryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        changes_ = 0;
        open();
        queue_ = std::make_unique<DbWriteQueue>(*db_);
    }
    void TearDown() override {
        repo_.reset();
        queue_.reset();
        DbTest::TearDown();
    }
    // A fresh database for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
    }
    // Runs SQL on the database worker in one transaction (fixtures and injected faults).
    void sql(const QString &script) {
        auto run = [script](DbConnection &c) { c.execScript(script); };
        runTask(db_->transaction(run));
    }
    QStringList rows(const QString &query) { return RawDb(dbPath(kTestDbName)).rows(query); }
    QString one(const QString &query) { return RawDb(dbPath(kTestDbName)).one(query); }
    QStringList opIds() { return rows(QStringLiteral("SELECT op_id FROM op_log ORDER BY sequence")); }

    std::unique_ptr<DbWriteQueue> queue_;
    std::unique_ptr<Repo> repo_;
    int changes_ = 0;
};

} // namespace corvela::test
