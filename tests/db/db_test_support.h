#pragma once

#include "core/db/app_database.h"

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

} // namespace corvela::test
