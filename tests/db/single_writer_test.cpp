#include "db_test_support.h"

#include "core/db/db_queries.h"
#include "core/errors.h"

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

} // namespace
