/*
 * Checks how the shop's colours are saved and read back, using a table for the current value and a
 * log of operations. A save with one argument is a local edit that also queues an operation; with
 * false it is a palette from the server; with an operation identifier as well it is the server's
 * acceptance of that edit. The tests compare the stored text, the log, the palette in memory and
 * the change counter, reading the tables by SQL instead of through the repository.
 */
#include "db_test_support.h"

#include "core/db/db_errors.h"
#include "core/db/db_write_queue.h"
#include "core/errors.h"
#include "features/settings/data/appearance_repository.h"

#include <functional>
#include <memory>
#include <vector>

using namespace corvela;
using namespace corvela::test;

namespace {

ShopAppearance preset(const QString &id, std::int64_t revision) {
    for (const auto &[label, palette] : ShopAppearance::presets())
        if (palette.presetId == id) return palette.atRevision(revision);
    throw std::logic_error("no such preset");
}

QString text(const ShopAppearance &a) { return QString::fromStdString(a.toJson().dump()); }

// Written out instead of built with text(), so it pins the stored form itself: key order,
// upper-case colours and the revision as a number.
const QString kHoney3 = QStringLiteral(
    R"({"presetId":"honey","primaryColor":"#3F413B","secondaryColor":"#242924","highlightColor":"#EAC96C","revision":3})");

class AppearanceRepositoryTest : public RepositoryTest<AppearanceRepository> {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        repo_ = makeRepo();
    }
    // Another repository on the same database starts without the first one's memory, so load() on
    // it shows what really reached the tables, as after a restart.
    std::unique_ptr<AppearanceRepository> makeRepo() {
        return std::make_unique<AppearanceRepository>(*db_, *queue_, [this] { ++changes_; });
    }
    QString stored() { return one(QStringLiteral("SELECT value FROM sync_state WHERE key = 'shop_appearance_v1'")); }
    QStringList ops() {
        return rows(QStringLiteral("SELECT domain, verb, public_id, payload_json, state, attempts FROM op_log "
                                         "ORDER BY sequence"));
    }
    QString payloadOf(const QString &opId) {
        return one(QStringLiteral("SELECT payload_json FROM op_log WHERE op_id = '%1'").arg(opId));
    }
    // Saves a local edit and returns the identifier of the operation it queued.
    QString localEdit(const ShopAppearance &a) {
        // The save must be finished before the log is read; only then is the last identifier that
        // of this edit.
        runTask(repo_->save(a));
        return opIds().back();
    }
};

TEST_F(AppearanceRepositoryTest, SavesLeaveTheirRowsAndReadBack) {
    const QString opRow = QStringLiteral("appearance|update|shop_appearance_v1|%1|pending|0");
    // One colour goes in as lower case while the expected text has #3F413B, so save must write it
    // in upper case.
    ShopAppearance lowerCase = preset(QStringLiteral("honey"), 3);
    lowerCase.primaryColor = lowerCase.primaryColor.toLower();
    // Received colours skip the contrast rules: a white action colour is stored as sent.
    const ShopAppearance fromServer = preset(QStringLiteral("slate"), 7).copyWith(QStringLiteral("#FFFFFF"));
    struct Case {
        const char *name;
        std::function<void(AppearanceRepository &)> act;
        QString value;
        QStringList ops;
    };
    const std::vector<Case> cases{
        {"local edit", [&](auto &r) { runTask(r.save(lowerCase)); }, kHoney3, {opRow.arg(kHoney3)}},
        {"same edit twice",
         [&](auto &r) {
             runTask(r.save(lowerCase));
             runTask(r.save(lowerCase));
         },
         kHoney3,
         {opRow.arg(kHoney3), opRow.arg(kHoney3)}},
        {"server colours", [&](auto &r) { runTask(r.save(fromServer, false)); }, text(fromServer), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing both tables and replacing repo_ keeps one case's rows and palette out of the
        // next.
        sql(QStringLiteral("DELETE FROM sync_state; DELETE FROM op_log;"));
        repo_ = makeRepo();
        changes_ = 0;
        c.act(*repo_);
        EXPECT_EQ(stored(), c.value);
        EXPECT_EQ(ops(), c.ops);
        // One report for each save: the operation count gives 1 and 2 for the local cases, and
        // max() lifts the server case from 0 to 1.
        EXPECT_EQ(changes_, std::max<int>(1, static_cast<int>(c.ops.size())));
        EXPECT_EQ(text(*repo_->appearance()), c.value);
        EXPECT_FALSE(repo_->lastChangeAcknowledged());
        auto reloaded = makeRepo();
        runTask(reloaded->load());
        EXPECT_EQ(text(*reloaded->appearance()), c.value);
    }
    // The log still holds what the last case left, so this check needs the server case to stay
    // last in the list.
    const QStringList ids = opIds();
    EXPECT_TRUE(ids.isEmpty()) << "server colours queue nothing";
}

TEST_F(AppearanceRepositoryTest, UnreadableStoredValueLoadsTheDefault) {
    const QString defaultText = text(ShopAppearance::defaultAppearance());
    for (const QString &value : {QStringLiteral("{not json"), QStringLiteral("[1,2]"),
                                 QStringLiteral(R"({"presetId":"neon"})"), QStringLiteral(R"({"primaryColor":123})")}) {
        SCOPED_TRACE(value.toStdString());
        runTask(db_->setStateValue(QStringLiteral("shop_appearance_v1"), value));
        auto repo = makeRepo();
        // Puts rose in memory; without it, the default found after load() could be just the state
        // a new repository starts in. The save also replaces the bad text, so the next line writes
        // it again.
        runTask(repo->save(preset(QStringLiteral("rose"), 2), false));
        runTask(db_->setStateValue(QStringLiteral("shop_appearance_v1"), value));
        runTask(repo->load());
        EXPECT_EQ(text(*repo->appearance()), defaultText);
        EXPECT_EQ(stored(), value) << "load does not repair the text";
    }
    sql(QStringLiteral("DELETE FROM sync_state"));
    runTask(repo_->load());
    EXPECT_EQ(text(*repo_->appearance()), defaultText);
    EXPECT_EQ(changes_, 4) << "only the saves report";
}

TEST_F(AppearanceRepositoryTest, RejectedColoursQueueNothing) {
    runTask(repo_->save(preset(QStringLiteral("forest"), 2)));
    changes_ = 0;
    const auto before = repo_->appearance();
    struct Case {
        ShopAppearance appearance;
        bool enqueueSync;
        QString message;
    };
    // The first two are local edits that break a contrast rule. The last goes in as server
    // colours, which skip those rules, and shows that a malformed colour is refused on that path
    // too.
    const std::vector<Case> cases{
        {ShopAppearance::defaultAppearance().copyWith(QStringLiteral("#FFFFFF")), true,
         QStringLiteral("Choose darker action and panel colors so text stays readable on cream surfaces.")},
        {ShopAppearance::defaultAppearance().copyWith(std::nullopt, std::nullopt, QStringLiteral("#243B32")), true,
         QStringLiteral("Choose a lighter highlight that stands out from the panel color.")},
        {ShopAppearance::defaultAppearance().copyWith(QStringLiteral("#12345")), false,
         QStringLiteral("Use a six-digit hex color, such as #B84E2F.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            runTask(repo_->save(c.appearance, c.enqueueSync));
            ADD_FAILURE() << "saved";
        } catch (const ArgumentError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(stored(), text(preset(QStringLiteral("forest"), 2)));
    // The one operation is that of the forest save at the start.
    EXPECT_EQ(ops().size(), 1);
    EXPECT_EQ(repo_->appearance(), before);
    EXPECT_EQ(changes_, 0);
}

TEST_F(AppearanceRepositoryTest, ServerColoursNeedANewerRevisionOrOtherContent) {
    runTask(repo_->save(preset(QStringLiteral("forest"), 6), false));
    changes_ = 0;
    struct Step {
        const char *name;
        ShopAppearance incoming;
        bool stores;
    };
    // The steps run against forest at 6: 5 is below 6 and is dropped, 6 with the same colours is
    // dropped, and 6 with other colours is stored. Equal revisions are thus settled by content,
    // and the counter ends at 1.
    const std::vector<Step> steps{
        {"older revision", preset(QStringLiteral("mono"), 5), false},
        {"same revision, same colours", preset(QStringLiteral("forest"), 6), false},
        {"same revision, other colours", preset(QStringLiteral("mono"), 6), true},
    };
    int expectedChanges = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const auto before = repo_->appearance();
        const QString textBefore = stored();
        auto save = repo_->save(s.incoming, false);
        EXPECT_EQ(repo_->appearance(), before) << "nothing changes before the commit";
        runTask(std::move(save));
        expectedChanges += s.stores ? 1 : 0;
        EXPECT_EQ(changes_, expectedChanges);
        EXPECT_EQ(stored(), s.stores ? text(s.incoming) : textBefore);
        // Holders compare pointers: a new object exactly when a new value was stored.
        EXPECT_EQ(repo_->appearance() != before, s.stores);
    }
}

TEST_F(AppearanceRepositoryTest, AcknowledgementRebasesWaitingEditsAndServerWaitsForThem) {
    runTask(repo_->save(preset(QStringLiteral("honey"), 3), false));
    // The edits differ in what the acceptance of the first does to them: rose is accepted, mono
    // rests on an older revision, slate waits at the same revision, and sage gets marked as
    // failed.
    const QString a = localEdit(preset(QStringLiteral("rose"), 3));
    const QString older = localEdit(preset(QStringLiteral("mono"), 2));
    const QString b = localEdit(preset(QStringLiteral("slate"), 3));
    const QString c = localEdit(preset(QStringLiteral("sage"), 3));
    sql(QStringLiteral("UPDATE op_log SET state = 'failed' WHERE op_id = '%1'").arg(c));
    changes_ = 0;

    // The server accepted A at revision 4: B moves up to 4, the user's colours stay.
    runTask(repo_->save(preset(QStringLiteral("rose"), 4), false, a));
    EXPECT_EQ(payloadOf(b), text(preset(QStringLiteral("slate"), 4)));
    EXPECT_EQ(payloadOf(a), text(preset(QStringLiteral("rose"), 3)));
    EXPECT_EQ(payloadOf(older), text(preset(QStringLiteral("mono"), 2)));
    EXPECT_EQ(payloadOf(c), text(preset(QStringLiteral("sage"), 3))) << "failed edits are not rebased";
    // The stored palette keeps the colours of the newest edit and takes only the revision from the
    // answer: sage at 3 becomes sage at 4.
    EXPECT_EQ(stored(), text(preset(QStringLiteral("sage"), 4)));
    EXPECT_EQ(text(*repo_->appearance()), text(preset(QStringLiteral("sage"), 4)));
    EXPECT_TRUE(repo_->lastChangeAcknowledged());
    EXPECT_EQ(changes_, 1);
    sql(QStringLiteral("DELETE FROM op_log WHERE op_id = '%1'").arg(a));

    // While edits wait (the failed one included), the server changes nothing.
    const auto before = repo_->appearance();
    runTask(repo_->save(preset(QStringLiteral("graphite"), 9), false));
    runTask(repo_->save(preset(QStringLiteral("slate"), 4), false, b));
    // Leaves only the failed edit in the log, so the next save shows that it alone still holds the
    // server's palette back.
    sql(QStringLiteral("DELETE FROM op_log WHERE op_id <> '%1'").arg(c));
    runTask(repo_->save(preset(QStringLiteral("graphite"), 9), false));
    EXPECT_EQ(stored(), text(preset(QStringLiteral("sage"), 4)));
    EXPECT_EQ(repo_->appearance(), before);
    EXPECT_EQ(changes_, 1);

    // Once the last edit is accepted, the server's answer replaces the palette.
    sql(QStringLiteral("DELETE FROM op_log WHERE op_id = '%1'").arg(c));
    const QString d = localEdit(preset(QStringLiteral("ash"), 4));
    changes_ = 0;
    EXPECT_FALSE(repo_->lastChangeAcknowledged());
    // Operation d is still in the log here, yet the palette is stored: the edit being accepted
    // does not count as waiting.
    runTask(repo_->save(preset(QStringLiteral("ash"), 5), false, d));
    EXPECT_EQ(stored(), text(preset(QStringLiteral("ash"), 5)));
    EXPECT_EQ(text(*repo_->appearance()), stored());
    EXPECT_TRUE(repo_->lastChangeAcknowledged());
    EXPECT_EQ(changes_, 1);
}

TEST_F(AppearanceRepositoryTest, FailedWriteRollsBackTheRebaseToo) {
    runTask(repo_->save(preset(QStringLiteral("honey"), 3), false));
    const QString a = localEdit(preset(QStringLiteral("rose"), 3));
    const QString b = localEdit(preset(QStringLiteral("slate"), 3));
    changes_ = 0;
    const auto before = repo_->appearance();
    // The trigger fires on INSERT although the row already exists, so the test relies on the value
    // being written by an INSERT that replaces, not by a plain UPDATE.
    sql(QStringLiteral("CREATE TRIGGER no_state BEFORE INSERT ON sync_state BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));

    EXPECT_THROW(runTask(repo_->save(preset(QStringLiteral("rose"), 4), false, a)), DatabaseError);
    EXPECT_THROW(runTask(repo_->save(preset(QStringLiteral("ash"), 3))), DatabaseError);
    // Rebasing slate and writing the state share one transaction; were they apart, b could carry
    // revision 4 while the stored palette stayed at 3.
    EXPECT_EQ(payloadOf(b), text(preset(QStringLiteral("slate"), 3)));
    EXPECT_EQ(stored(), text(preset(QStringLiteral("slate"), 3)));
    EXPECT_EQ(opIds(), (QStringList{a, b}));
    EXPECT_EQ(repo_->appearance(), before);
    EXPECT_FALSE(repo_->lastChangeAcknowledged());
    EXPECT_EQ(changes_, 0);
    EXPECT_THROW(runTask(repo_->flush()), DatabaseError);
}

TEST_F(AppearanceRepositoryTest, SavesQueuedTogetherDecideInTheirOwnTransaction) {
    // Neither save is awaited before the next is queued: each must see what the ones
    // ahead of it committed, not the palette in memory.
    auto newer = repo_->save(preset(QStringLiteral("slate"), 6), false);
    auto older = repo_->save(preset(QStringLiteral("mono"), 5), false);
    auto local = repo_->save(preset(QStringLiteral("rose"), 6));
    auto server = repo_->save(preset(QStringLiteral("ash"), 7), false);
    runTask(std::move(newer));
    runTask(std::move(older));
    runTask(std::move(local));
    runTask(std::move(server));
    // In order: slate at 6 is stored, mono at 5 is older and dropped, rose is stored and queued,
    // and ash at 7 is dropped because rose is still waiting. That makes two changes and one
    // operation.
    EXPECT_EQ(stored(), text(preset(QStringLiteral("rose"), 6)));
    EXPECT_EQ(text(*repo_->appearance()), stored());
    EXPECT_EQ(ops().size(), 1);
    EXPECT_EQ(changes_, 2);
}

} // namespace
