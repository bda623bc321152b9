/*
 * Adds, updates and removes branches and checks that the list in memory changes at once, that a
 * flush brings the branches and op_log tables to the same state, and that a reload reads the same
 * list back. User changes and server changes go through the same methods and differ by a flag,
 * which shows in the dirty column and in whether an operation is queued. Rows are compared as text
 * with columns joined by a bar, so expected values must follow the column order of the queries in
 * the fixture.
 */
#include "db_test_support.h"

#include "core/db/db_write_queue.h"
#include "features/branch/data/drift_branches_repository.h"

#include <functional>
#include <memory>

using namespace corvela;
using namespace corvela::test;

namespace {

// Only the id and name vary between tests; the fixed pending status and utilization of 55 come
// back in the expected rows.
Branch branch(const QString &id, const QString &name) {
    Branch b;
    b.id = id;
    b.name = name;
    b.address = QStringLiteral("Ring Road");
    b.status = BranchStatus::pending;
    b.capacity = 40;
    b.utilization = 55;
    return b;
}

QString payloadOf(const Branch &b) { return QString::fromStdString(b.toJson().dump()); }

class BranchesRepositoryTest : public RepositoryTest<DriftBranchesRepository> {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        // The callback ignores which branch changed and only counts, so changes_ says how often a
        // change was reported.
        repo_ = runTask(DriftBranchesRepository::load(*db_, *queue_, [this](const QString &) { ++changes_; }));
    }
    QStringList branchRows() {
        return rows(QStringLiteral("SELECT public_id, name, status, utilization, deleted, dirty FROM branches ORDER BY rowid"));
    }
    QStringList ops() {
        return rows(QStringLiteral("SELECT domain, verb, public_id, payload_json FROM op_log ORDER BY sequence"));
    }
};

TEST_F(BranchesRepositoryTest, EachOperationLeavesItsRowsAndOperations) {
    const Branch a = branch(QStringLiteral("BR-A"), QStringLiteral("Osu"));
    const Branch a2 = branch(QStringLiteral("BR-A"), QStringLiteral("Osu East"));
    const Branch unnamed = branch(QString(), QStringLiteral("Pop-up"));
    // A delete carries the id alone as its payload, not the whole branch.
    const QString deleteA = QStringLiteral(R"({"id":"BR-A"})");
    struct Case {
        const char *name;
        std::function<void(DriftBranchesRepository &)> act;
        QStringList rows; // public_id|name|status|utilization|deleted|dirty
        QStringList ops;
        QList<Branch> memory;
        int changes;
    };
    // A user change ends with dirty 1 and an operation, a server change with dirty 0 and none. In
    // "server update clears dirty" the create from the first add stays queued although the row
    // turns clean. An update of an unknown branch reports nothing, while a delete of an unknown id
    // writes nothing yet still reports one change.
    const Case cases[] = {
        {"user add", [&](auto &r) { r.add(a); }, {QStringLiteral("BR-A|Osu|pending|55|0|1")},
         {QStringLiteral("branches|create|BR-A|") + payloadOf(a)}, {a}, 1},
        {"server add", [&](auto &r) { r.add(a, false); }, {QStringLiteral("BR-A|Osu|pending|55|0|0")}, {}, {a}, 1},
        {"add without an id", [&](auto &r) { r.add(unnamed); }, {QStringLiteral("<null>|Pop-up|pending|55|0|1")},
         {QStringLiteral("branches|create|<null>|") + payloadOf(unnamed)}, {unnamed}, 1},
        {"add of a known id updates it",
         [&](auto &r) {
             // The second add finds BR-A in the list and becomes an update: one row, but a create
             // and an update in op_log.
             r.add(a);
             r.add(a2);
         },
         {QStringLiteral("BR-A|Osu East|pending|55|0|1")},
         {QStringLiteral("branches|create|BR-A|") + payloadOf(a), QStringLiteral("branches|update|BR-A|") + payloadOf(a2)},
         {a2}, 2},
        {"server update clears dirty",
         [&](auto &r) {
             r.add(a);
             r.update(a2, false);
         },
         {QStringLiteral("BR-A|Osu East|pending|55|0|0")}, {QStringLiteral("branches|create|BR-A|") + payloadOf(a)}, {a2}, 2},
        {"update of an unknown branch", [&](auto &r) { r.update(a); }, {}, {}, {}, 0},
        {"user delete",
         [&](auto &r) {
             // Added as server data, so the row starts clean with no operation, and the dirty mark
             // and the queued delete can come only from the removal.
             r.add(a, false);
             r.remove(QStringLiteral("BR-A"));
         },
         {QStringLiteral("BR-A|Osu|pending|55|1|1")}, {QStringLiteral("branches|delete|BR-A|") + deleteA}, {}, 2},
        {"server delete",
         [&](auto &r) {
             r.add(a, false);
             r.remove(QStringLiteral("BR-A"), false);
         },
         {QStringLiteral("BR-A|Osu|pending|55|1|0")}, {}, {}, 2},
        {"delete of an unknown id", [&](auto &r) { r.remove(QStringLiteral("BR-X")); }, {}, {}, {}, 1},
        {"re-adding a deleted id revives its row",
         [&](auto &r) {
             r.add(a, false);
             r.remove(QStringLiteral("BR-A"), false);
             // One row is expected at the end, so the deleted row is filled again and its deleted
             // flag cleared instead of a second row being inserted.
             r.add(a2, false);
         },
         {QStringLiteral("BR-A|Osu East|pending|55|0|0")}, {}, {a2}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the action, since each case counts its rows, operations and changes
        // from nothing.
        restart();
        c.act(*repo_);
        EXPECT_EQ(repo_->branches(), c.memory) << "in memory at once";
        // The list was checked before this point; the tables are read only after it because writes
        // go through the queue.
        runTask(repo_->flush());
        EXPECT_EQ(branchRows(), c.rows);
        EXPECT_EQ(ops(), c.ops);
        EXPECT_EQ(changes_, c.changes);
        runTask(repo_->reload());
        EXPECT_EQ(repo_->branches(), c.memory) << "read back";
        // The reload itself reports one change.
        EXPECT_EQ(changes_, c.changes + 1);
    }
}

TEST_F(BranchesRepositoryTest, BranchesWithoutAnIdAreAddressedByTheirOwnRowKeys) {
    repo_->add(branch(QString(), QStringLiteral("First")), false);
    repo_->add(branch(QString(), QStringLiteral("Second")), false);
    ASSERT_EQ(repo_->branches().size(), 2) << "a second branch without an id is not taken for the first";
    const QString firstKey = repo_->rowKeyAt(0);
    const QString secondKey = repo_->rowKeyAt(1);
    ASSERT_NE(firstKey, secondKey);

    // Both branches have an empty id, so the row key is what picks the second one rather than the
    // first.
    repo_->update(branch(QString(), QStringLiteral("Second, renamed")), true, secondKey);
    repo_->remove(QString(), true, firstKey);
    runTask(repo_->flush());
    EXPECT_EQ(branchRows(), (QStringList{QStringLiteral("<null>|First|pending|55|1|1"),
                                   QStringLiteral("<null>|Second, renamed|pending|55|0|1")}));

    runTask(repo_->reload());
    ASSERT_EQ(repo_->branches().size(), 1);
    EXPECT_EQ(repo_->branches()[0].name, QStringLiteral("Second, renamed"));
    // The key belongs to the stored row: the same branch keeps it across a reload, although its
    // position moved from 1 to 0.
    EXPECT_EQ(repo_->rowKeyAt(0), secondKey);
}

TEST_F(BranchesRepositoryTest, LoadReadsLiveRowsOnly) {
    repo_->add(branch(QStringLiteral("BR-A"), QStringLiteral("Osu")));
    repo_->add(branch(QStringLiteral("BR-B"), QStringLiteral("Labone")));
    repo_->remove(QStringLiteral("BR-A"));
    runTask(repo_->flush());
    // The flush above puts the removal into the table before this second repository reads it. No
    // callback is passed here, so this load does not touch changes_.
    auto reread = runTask(DriftBranchesRepository::load(*db_, *queue_));
    EXPECT_EQ(reread->branches(), QList<Branch>{branch(QStringLiteral("BR-B"), QStringLiteral("Labone"))});
    EXPECT_FALSE(reread->byId(QStringLiteral("BR-A")).has_value());
}

} // namespace
