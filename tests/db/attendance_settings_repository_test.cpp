/*
 * Saves, loads and refuses shift settings against a database and checks the stored JSON text, the
 * queued operations, the value held in memory and the number of change callbacks. The fixture
 * builds a repository on the shared connection and write queue and counts its callbacks in
 * changes_, which tests set back to zero before the part they measure. The second argument of save
 * decides whether an operation is queued, and the third names the operation that a server's answer
 * belongs to. runTask drives a task to its end, so the tables can be read straight after it.
 */
#include "db_test_support.h"

#include "core/db/db_errors.h"
#include "core/db/db_write_queue.h"
#include "core/errors.h"
#include "features/staff/data/attendance_settings_repository.h"

#include <functional>
#include <memory>
#include <vector>

using namespace corvela;
using namespace corvela::test;

namespace {

// The time zone is left at the default of AttendanceSettings, which kDayText shows to be
// Africa/Accra.
AttendanceSettings dayShift(std::int64_t revision = 0) {
    AttendanceSettings s;
    s.shiftStart = QStringLiteral("08:00");
    s.shiftEnd = QStringLiteral("17:00");
    s.requireEarlyReason = true;
    s.revision = revision;
    return s;
}

// Differs from dayShift in both times, the zone and the early-reason flag, so a mixture of the two
// would show in a comparison. The end lies before the start, which save accepts; equal times are
// what it refuses.
AttendanceSettings nightShift(std::int64_t revision) {
    AttendanceSettings s;
    s.shiftStart = QStringLiteral("22:00");
    s.shiftEnd = QStringLiteral("06:00");
    s.timeZone = QStringLiteral("Africa/Lagos");
    s.revision = revision;
    return s;
}

// Compared as exact text with the stored value and the operation's payload, so key order and
// spacing count. This one matches dayShift() and the next one nightShift(9).
const QString kDayText = QStringLiteral(
    R"({"shiftStart":"08:00","shiftEnd":"17:00","timeZone":"Africa/Accra","requireEarlyReason":true,"revision":0})");
const QString kNightText = QStringLiteral(
    R"({"shiftStart":"22:00","shiftEnd":"06:00","timeZone":"Africa/Lagos","requireEarlyReason":false,"revision":9})");

class AttendanceSettingsRepositoryTest : public RepositoryTest<AttendanceSettingsRepository> {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        repo_ = makeRepo();
    }
    // Repositories made here share one database, queue and counter, so a second one made for
    // reading back would also add to changes_. Nothing is loaded yet: settings() is empty until a
    // load or save has finished.
    std::unique_ptr<AttendanceSettingsRepository> makeRepo() {
        return std::make_unique<AttendanceSettingsRepository>(*db_, *queue_, [this] { ++changes_; });
    }
    QString stored() { return one(QStringLiteral("SELECT value FROM sync_state WHERE key = 'attendance_settings_v1'")); }
    // The op_id is left out because it differs from save to save; the order of sequence shows
    // which edit was queued first.
    QStringList ops() {
        return rows(QStringLiteral("SELECT domain, verb, public_id, payload_json, state, attempts FROM op_log "
                                         "ORDER BY sequence"));
    }
    // Writes the row past the repository, which lets a test choose a state such as failed without
    // making a send fail.
    void queueLocalOp(const QString &opId, const QString &state) {
        sql(QStringLiteral("INSERT INTO op_log (op_id, domain, public_id, verb, payload_json, state) VALUES "
                           "('%1', 'attendanceSettings', 'attendance_settings_v1', 'update', '{}', '%2')")
                .arg(opId, state));
    }
};

TEST_F(AttendanceSettingsRepositoryTest, SavesLeaveTheirRowsAndReadBack) {
    // Follows the column order of ops(), with the payload in place of %1. A new operation is
    // pending with 0 attempts.
    const QString opRow = QStringLiteral("attendanceSettings|update|attendance_settings_v1|%1|pending|0");
    struct Case {
        const char *name;
        std::function<void(AttendanceSettingsRepository &)> act;
        QString value;
        QStringList ops;
        int changes;
    };
    const std::vector<Case> cases{
        {"local edit", [](auto &r) { runTask(r.save(dayShift())); }, kDayText, {opRow.arg(kDayText)}, 1},
        {"server copy", [](auto &r) { runTask(r.save(nightShift(9), false)); }, kNightText, {}, 1},
        {"two local edits",
         [](auto &r) {
             runTask(r.save(dayShift()));
             runTask(r.save(nightShift(9)));
         },
         kNightText,
         {opRow.arg(kDayText), opRow.arg(kNightText)},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are emptied and the repository rebuilt, so neither rows nor a value in memory
        // reach the next case.
        sql(QStringLiteral("DELETE FROM sync_state; DELETE FROM op_log;"));
        repo_ = makeRepo();
        changes_ = 0;
        c.act(*repo_);
        EXPECT_EQ(stored(), c.value);
        EXPECT_EQ(ops(), c.ops);
        EXPECT_EQ(changes_, c.changes);
        const auto written = AttendanceSettings::fromJson(Json::parse(c.value.toStdString()));
        EXPECT_EQ(repo_->settings(), written);
        // A repository with nothing in memory can get its settings from the stored row only.
        auto reloaded = makeRepo();
        runTask(reloaded->load());
        EXPECT_EQ(reloaded->settings(), written);
        EXPECT_EQ(changes_, c.changes) << "load reports no change";
    }
    // Reads what the last case left behind, so these checks need the case with two local edits to
    // stay at the end of the table.
    const QStringList ids = opIds();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_TRUE(ids[0].startsWith(QStringLiteral("OP-")));
}

TEST_F(AttendanceSettingsRepositoryTest, ServerCopyWaitsForQueuedLocalEdits) {
    runTask(repo_->save(dayShift()));
    const QString localOp = opIds().front();
    changes_ = 0;

    // Still queued: the server's copy is dropped, yet the revision counter moves.
    runTask(repo_->save(nightShift(9), false));
    EXPECT_EQ(stored(), kDayText);
    EXPECT_EQ(repo_->settings(), dayShift());
    EXPECT_EQ(changes_, 1);

    // The server's answer to that very edit is applied.
    runTask(repo_->save(nightShift(9), false, localOp));
    EXPECT_EQ(stored(), kNightText);
    EXPECT_EQ(repo_->settings(), nightShift(9));
    EXPECT_EQ(changes_, 2);

    // A newer local edit, pending or failed, blocks even the acknowledgement.
    for (const QString &state : {QStringLiteral("pending"), QStringLiteral("failed")}) {
        SCOPED_TRACE(state.toStdString());
        // Removes the newer operation of the round before but keeps localOp, so each round has one
        // newer edit and the id OP-NEWER can be used again.
        sql(QStringLiteral("DELETE FROM op_log WHERE domain = 'attendanceSettings' AND op_id <> '%1'").arg(localOp));
        queueLocalOp(QStringLiteral("OP-NEWER"), state);
        // Revision 10 is above the stored 9, so a higher revision alone does not get the server's
        // copy past a queued edit.
        runTask(repo_->save(dayShift(10), false, localOp));
        EXPECT_EQ(stored(), kNightText);
        EXPECT_EQ(repo_->settings(), nightShift(9));
    }
    // Two changes from before plus one for each blocked save: a dropped copy still reports a
    // change.
    EXPECT_EQ(changes_, 4);
    EXPECT_EQ(opIds().size(), 2) << "server copies queue nothing";
}

TEST_F(AttendanceSettingsRepositoryTest, InvalidSettingsAreRefusedBeforeAnythingIsQueued) {
    runTask(repo_->save(dayShift()));
    changes_ = 0;
    AttendanceSettings oneTime = dayShift();
    oneTime.shiftEnd.reset();
    AttendanceSettings same = dayShift();
    same.shiftEnd = same.shiftStart;
    AttendanceSettings unknownZone = dayShift();
    unknownZone.timeZone = QStringLiteral("Mars/Olympus");
    struct Case {
        AttendanceSettings settings;
        bool enqueueSync;
        QString message;
    };
    // One case is a local edit and the other a server copy, so the check of the times does not
    // depend on the enqueue flag.
    const std::vector<Case> cases{
        {oneTime, true, QStringLiteral("Choose shift start and end times.")},
        {same, false, QStringLiteral("Shift start and end must be different.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            runTask(repo_->save(c.settings, c.enqueueSync));
            ADD_FAILURE() << "saved";
        } catch (const ArgumentError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_THROW(runTask(repo_->save(unknownZone)), TimeZoneNotFoundError);
    EXPECT_EQ(stored(), kDayText);
    EXPECT_EQ(ops().size(), 1);
    EXPECT_EQ(repo_->settings(), dayShift());
    EXPECT_EQ(changes_, 0);
    // A failed write is thrown again by the next flush, as the following test shows; these saves
    // were refused before they became writes.
    EXPECT_NO_THROW(runTask(repo_->flush())) << "argument errors are not kept";
}

TEST_F(AttendanceSettingsRepositoryTest, FailedWriteKeepsThePreviousValueEverywhere) {
    runTask(repo_->save(dayShift()));
    changes_ = 0;
    // Makes only the insert into op_log fail. The settings row could still be written, so it keeps
    // its old text only if both belong to one transaction.
    sql(QStringLiteral("CREATE TRIGGER no_ops BEFORE INSERT ON op_log BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));

    EXPECT_THROW(runTask(repo_->save(nightShift(9))), DatabaseError);
    EXPECT_EQ(stored(), kDayText) << "the value and its operation commit together";
    EXPECT_EQ(ops().size(), 1);
    EXPECT_EQ(repo_->settings(), dayShift());
    EXPECT_EQ(changes_, 0);
    // The failure is reported twice, by the save's own task and by the first flush; that flush
    // clears it, so the second one passes.
    EXPECT_THROW(runTask(repo_->flush()), DatabaseError);
    EXPECT_NO_THROW(runTask(repo_->flush()));
}

TEST_F(AttendanceSettingsRepositoryTest, ValueChangesOnlyOnceTheWriteHasCommitted) {
    // The task is held without being run to its end, which gives a moment where the save has been
    // asked for but has not committed.
    auto save = repo_->save(dayShift());
    EXPECT_EQ(repo_->settings(), std::nullopt);
    EXPECT_EQ(changes_, 0);
    runTask(std::move(save));
    EXPECT_EQ(repo_->settings(), dayShift());
    EXPECT_EQ(changes_, 1);
}

TEST_F(AttendanceSettingsRepositoryTest, LoadOfMissingOrUnreadableValue) {
    runTask(repo_->load());
    EXPECT_EQ(repo_->settings(), std::nullopt);

    runTask(repo_->save(dayShift()));
    // Broken JSON, an array and a number where a time text belongs. A load that fails on one of
    // them leaves the earlier settings in memory.
    for (const QString &text : {QStringLiteral("{not json"), QStringLiteral("[1,2]"),
                                QStringLiteral(R"({"shiftStart":8})")}) {
        SCOPED_TRACE(text.toStdString());
        runTask(db_->setStateValue(QStringLiteral("attendance_settings_v1"), text));
        EXPECT_ANY_THROW(runTask(repo_->load()));
        EXPECT_EQ(repo_->settings(), dayShift());
    }
    // Valid JSON of the wrong shape gives TypeError, while text that is not JSON gives
    // FormatError.
    runTask(db_->setStateValue(QStringLiteral("attendance_settings_v1"), QStringLiteral("[]")));
    EXPECT_THROW(runTask(repo_->load()), TypeError);
    runTask(db_->setStateValue(QStringLiteral("attendance_settings_v1"), QStringLiteral("{oops")));
    EXPECT_THROW(runTask(repo_->load()), FormatError);
}

} // namespace
