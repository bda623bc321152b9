// A part of a transaction that fails is undone on its own: its rows and the state kept
// beside the database for them, while what the transaction did before it stays.

#include "db_test_support.h"

#include "core/errors.h"

#include <QStringList>

using namespace corvela;
using namespace corvela::test;

namespace {

class SavepointTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        open();
        auto make = [](DbConnection &c) { c.execScript(QStringLiteral("CREATE TABLE t (v TEXT);")); };
        runTask(db_->transaction(make));
    }
    QStringList stored() {
        auto read = [](DbConnection &c) {
            QStringList out;
            // Rows come back in the order they were inserted, since rowid grows with each insert
            // here; the comparison with the expected list depends on it.
            c.query(QStringLiteral("SELECT v FROM t ORDER BY rowid"), {},
                    [&](PreparedStatement &st) { out << std::get<QString>(st.value(0)); });
            return out;
        };
        return runTask(db_->read(read));
    }
};

TEST_F(SavepointTest, AFailedPartIsUndoneWithItsKeptStateAndTheRestStays) {
    struct Case {
        const char *name;
        bool partFails;
        QStringList rows;
        QStringList kept;
    };
    const Case cases[] = {
        {"the part fails", true, {QStringLiteral("before"), QStringLiteral("after")},
         {QStringLiteral("before"), QStringLiteral("after")}},
        {"the part succeeds", false,
         {QStringLiteral("before"), QStringLiteral("part"), QStringLiteral("after")},
         {QStringLiteral("before"), QStringLiteral("part"), QStringLiteral("after")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto clear = [](DbConnection &conn) { conn.exec(QStringLiteral("DELETE FROM t WHERE 1")); };
        // Both cases write to the same table, so the rows of the first must be gone before the
        // second runs.
        runTask(db_->transaction(clear));
        // Kept beside the database, as the repositories keep row keys.
        auto kept = std::make_shared<QStringList>();
        auto write = [kept, fails = c.partFails](DbConnection &conn) {
            const auto add = [&conn, kept](const QString &v) {
                conn.exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {v});
                kept->append(v);
                // Registered after the append, so the undo has an entry to remove. It drops the
                // last entry without looking at its value, which is right when the newest change
                // is undone first: at the failure kept is [before, part], and one removeLast()
                // leaves [before]. The undo for "before" must not run at that point.
                conn.undoOnRollback([kept] { kept->removeLast(); });
            };
            add(QStringLiteral("before"));
            try {
                // The error has to pass out of inSavepoint() for the part to be undone, and is
                // caught inside the transaction so that it does not end that too; "after" is then
                // still written.
                conn.inSavepoint([&] {
                    add(QStringLiteral("part"));
                    if (fails) throw ArgumentError(QStringLiteral("unreadable"));
                });
            } catch (const ArgumentError &) {
            }
            add(QStringLiteral("after"));
        };
        runTask(db_->transaction(write));
        EXPECT_EQ(stored(), c.rows);
        EXPECT_EQ(*kept, c.kept);
    }
}

} // namespace
