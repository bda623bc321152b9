/*
 * Drives a DriftStaffRepository against a test database and checks the places one call leaves its
 * mark: the in-memory lists, the table rows, the op_log entries, the change count and the stored
 * PINs. Member calls change memory at once and queue their database write, so a test runs flush()
 * before it reads rows with SQL. Clock-in, clock-out and late-reason calls are tasks that the
 * caller runs to completion, and their errors come back from that same call. The fixture's
 * repository gets a fake PIN store that can be told to fail, slow down or block, which lets tests
 * look at the moments around a commit.
 */
#include "db_test_support.h"

#include "core/db/db_write_queue.h"
#include "core/errors.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QRegularExpression>

#include <functional>
#include <memory>

using namespace corvela;
using namespace corvela::test;

namespace {

// Pending PINs in memory; writes can be made to fail.
class FakePins : public PendingPinStore {
public:
    // Keyed by operation id, not by staff id, so a test can compare it directly with op_id in
    // op_log.
    QHash<QString, QString> entries;
    // Counts attempts, including those that then throw, because it is raised before any wait or
    // failure.
    int writes = 0;
    bool failWrites = false;
    // Adds one 50 ms delay to each write, long enough for a later queued write to overtake it if
    // the order were not kept.
    bool slowWrites = false;
    // While set, a write waits until it is cleared.
    bool hold = false;

    // The order matters: count, wait, fail, then insert, so a failing write leaves no entry. The
    // strings are taken by value because a coroutine may still need them after the caller's
    // arguments are gone.
    QCoro::Task<void> writePendingPin(QString operationId, QString pin) override {
        ++writes;
        if (slowWrites) co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        while (hold) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failWrites) throw FileSystemError(QStringLiteral("Secure storage is unavailable."), QStringLiteral("pins"));
        entries.insert(operationId, pin);
        co_return;
    }
    // Removing an id that has no entry does nothing, so a clean-up after a PIN that never got
    // stored would also pass.
    QCoro::Task<void> deletePendingPin(QString operationId) override {
        entries.remove(operationId);
        co_return;
    }
};

StaffMember member(const QString &id, const QString &name) {
    StaffMember m;
    m.id = id;
    m.name = name;
    m.email = name.toLower() + QStringLiteral("@example.com");
    return m;
}

// One fixed day in UTC keeps the expected clock texts and durations independent of the machine's
// date and time zone.
QDateTime utc(int hour, int minute = 0) { return QDateTime(QDate(2025, 3, 3), QTime(hour, minute), Qt::UTC); }

// A nine-hour shift: with these settings a clock-out at 17:00 is on time and one at 12:00 is
// early. The flag decides whether an early clock-out must carry a reason.
AttendanceSettings shiftSettings(bool requireReason = false) {
    AttendanceSettings s;
    s.shiftStart = QStringLiteral("08:00");
    s.shiftEnd = QStringLiteral("17:00");
    s.requireEarlyReason = requireReason;
    return s;
}

// Payloads are compared as exact text, so the expected JSON goes through the same compact dump
// form that payload_json holds.
QString json(const Json &j) { return QString::fromStdString(j.dump()); }

// Turns the outcome into one comparable string: "ok" when nothing is thrown, otherwise the message
// of the AppError. Other exception types are not caught here and fail the test.
QString messageOf(const std::function<void()> &run) {
    try {
        run();
        return QStringLiteral("ok");
    } catch (const AppError &e) {
        return e.message();
    }
}

class StaffRepositoryTest : public RepositoryTest<DriftStaffRepository> {
protected:
    // The base set-up has to run first, because load() needs the database and the queue. Each load
    // also gets a new FakePins, so flags and counts from an earlier round do not carry over.
    void SetUp() override {
        RepositoryTest::SetUp();
        pins_ = std::make_shared<FakePins>();
        repo_ = runTask(DriftStaffRepository::load(*db_, *queue_, [this](const QString &) { ++changes_; }, pins_));
    }
    // Deleted rows are listed too, which lets tests see that a delete only marks the row. Columns
    // are joined with a bar and a null shows as <null>; rowid order is insertion order.
    QStringList staffRows() {
        return rows(QStringLiteral("SELECT public_id, name, deleted, dirty FROM staff_members ORDER BY rowid"));
    }
    // Sequence order is the order in which the operations were queued, so comparing the whole list
    // also checks their order.
    QStringList ops() {
        return rows(QStringLiteral("SELECT domain, verb, public_id, payload_json FROM op_log ORDER BY sequence"));
    }
    // A member who is clocked in at 08:00 under an 08:00-17:00 shift.
    AttendanceLog clockedIn(bool requireReason = false) {
        // Added as server data, so op_log afterwards holds the clock-in operation and no member
        // creation.
        repo_->add(member(QStringLiteral("ST-1"), QStringLiteral("Kofi")), {.enqueueSync = false});
        return runTask(repo_->clockIn(QStringLiteral("ST-1"), shiftSettings(requireReason), utc(8)));
    }

    // Shared with the repository, so a test can switch the failure and delay flags after loading
    // and still read the entries.
    std::shared_ptr<FakePins> pins_;
};

TEST_F(StaffRepositoryTest, MemberWritesLeaveTheirRowsOperationsAndPins) {
    // The copy below is taken before the rename, so kofi2 keeps Kofi's id and email and differs
    // just in name and deactivated.
    const StaffMember kofi = member(QStringLiteral("ST-1"), QStringLiteral("Kofi"));
    StaffMember kofi2 = kofi;
    kofi2.name = QStringLiteral("Kofi Mensah");
    kofi2.deactivated = true;
    // With no id the row's public_id is null, while the operation's public_id is empty text:
    // "<null>|Temp|0|0" against "staff|create||".
    const StaffMember unnamed = member(QString(), QStringLiteral("Temp"));
    const QString pin = QStringLiteral("4321");
    // Each case states the full result of its action, so an unexpected extra row, operation or
    // notification fails as well as a missing one.
    struct Case {
        const char *name;
        std::function<void(DriftStaffRepository &)> act;
        QStringList rows; // public_id|name|deleted|dirty
        QStringList ops;
        // Expected twice: right after the action, before any flush, and again after a reload from
        // the database.
        QList<StaffMember> memory;
        // Counts the set-up add inside a case as well, so an add followed by an update gives 2.
        int changes;
        bool pinStored;
    };
    // The table fixes these rules: an add leaves dirty at 0 even when it queues an operation,
    // while a user's update or delete sets it to 1. Writes with enqueueSync off queue nothing and
    // drop a given PIN. An update of an unknown member does not notify, but a delete of an unknown
    // id still notifies once.
    const Case cases[] = {
        {"user add with a PIN", [&](auto &r) { r.add(kofi, {.tempPin = pin}); }, {QStringLiteral("ST-1|Kofi|0|0")},
         {QStringLiteral("staff|create|ST-1|") + json(kofi.toJson())}, {kofi}, 1, true},
        {"server add", [&](auto &r) { r.add(kofi, {.enqueueSync = false, .tempPin = pin}); },
         {QStringLiteral("ST-1|Kofi|0|0")}, {}, {kofi}, 1, false},
        {"an empty PIN is not stored", [&](auto &r) { r.add(kofi, {.tempPin = QString()}); },
         {QStringLiteral("ST-1|Kofi|0|0")}, {QStringLiteral("staff|create|ST-1|") + json(kofi.toJson())}, {kofi}, 1,
         false},
        {"add without an id", [&](auto &r) { r.add(unnamed); }, {QStringLiteral("<null>|Temp|0|0")},
         {QStringLiteral("staff|create||") + json(unnamed.toJson())}, {unnamed}, 1, false},
        {"user update with a PIN",
         [&](auto &r) {
             // The member is put in place without an operation, so the single op_log entry, and
             // the PIN filed under it, belong to the update.
             r.add(kofi, {.enqueueSync = false});
             r.update(kofi2, {.tempPin = pin});
         },
         {QStringLiteral("ST-1|Kofi Mensah|0|1")}, {QStringLiteral("staff|update|ST-1|") + json(kofi2.toJson())}, {kofi2},
         2, true},
        {"server update",
         [&](auto &r) {
             r.add(kofi, {.enqueueSync = false});
             r.update(kofi2, {.enqueueSync = false});
         },
         {QStringLiteral("ST-1|Kofi Mensah|0|0")}, {}, {kofi2}, 2, false},
        {"update of an unknown member", [&](auto &r) { r.update(kofi); }, {}, {}, {}, 0, false},
        {"delete",
         [&](auto &r) {
             // After the delete the row stays with deleted and dirty at 1, and the payload carries
             // just the id, while the member is gone from memory.
             r.add(kofi, {.enqueueSync = false});
             r.remove(QStringLiteral("ST-1"));
         },
         {QStringLiteral("ST-1|Kofi|1|1")}, {QStringLiteral(R"(staff|delete|ST-1|{"id":"ST-1"})")}, {}, 2, false},
        {"delete of an unknown id", [&](auto &r) { r.remove(QStringLiteral("ST-X")); }, {}, {}, {}, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts over, since the expected rows, operations and change counts assume
        // that nothing came before them.
        restart();
        c.act(*repo_);
        // Checked before flush() on purpose: callers see the new list without waiting for the
        // database.
        EXPECT_EQ(repo_->members(), c.memory) << "in memory at once";
        runTask(repo_->flush());
        EXPECT_EQ(staffRows(), c.rows);
        EXPECT_EQ(ops(), c.ops);
        EXPECT_EQ(changes_, c.changes);
        if (c.pinStored) {
            // The PIN cases queue exactly one operation, so this query has a single answer to look
            // the PIN up by.
            const QString opId = one(QStringLiteral("SELECT op_id FROM op_log"));
            EXPECT_EQ(pins_->entries, (QHash<QString, QString>{{opId, pin}})) << "under the operation's identifier";
            // The id is "OP-" followed by 32 upper-case hexadecimal digits, which is 128 bits.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^OP-[0-9A-F]{32}$")).match(opId).hasMatch()) << opId.toStdString();
        } else {
            EXPECT_TRUE(pins_->entries.isEmpty());
        }
        // Reading back proves that the rows alone can rebuild the list, including an empty id from
        // a null public_id. The reload itself notifies once more.
        runTask(repo_->reload());
        EXPECT_EQ(repo_->members(), c.memory) << "read back";
        EXPECT_EQ(changes_, c.changes + 1);
    }
}

TEST_F(StaffRepositoryTest, MembersWithoutAnIdAreAddressedByTheirOwnRowKeys) {
    repo_->add(member(QString(), QStringLiteral("First")), {.enqueueSync = false});
    repo_->add(member(QString(), QStringLiteral("Second")), {.enqueueSync = false});
    // The row keys exist as soon as the members are added, before anything is flushed. They are
    // the one way to tell two members with empty ids apart.
    const QString firstKey = repo_->memberRowKeyAt(0);
    const QString secondKey = repo_->memberRowKeyAt(1);
    ASSERT_NE(firstKey, secondKey);

    // Both calls pass an empty id, so the row key alone must pick the target. A lookup by id would
    // match either member, and the update could land on "First".
    repo_->update(member(QString(), QStringLiteral("Second, renamed")), {.rowKey = secondKey});
    repo_->remove(QString(), firstKey);
    runTask(repo_->flush());
    EXPECT_EQ(staffRows(), (QStringList{QStringLiteral("<null>|First|1|1"), QStringLiteral("<null>|Second, renamed|0|1")}));

    runTask(repo_->reload());
    ASSERT_EQ(repo_->members().size(), 1);
    EXPECT_EQ(repo_->members()[0].name, QStringLiteral("Second, renamed"));
    // The key belongs to the row, not to the position: the second member moves from index 1 to
    // index 0 and keeps its key.
    EXPECT_EQ(repo_->memberRowKeyAt(0), secondKey);
}

TEST_F(StaffRepositoryTest, APinIsNeverLeftBehindByAFailedWrite) {
    // Secure storage refuses: the member's row and operation roll back with it.
    pins_->failWrites = true;
    // The add itself does not throw. The storage error appears when the queued write runs, so
    // flush() is what reports it.
    repo_->add(member(QStringLiteral("ST-1"), QStringLiteral("Kofi")), {.tempPin = QStringLiteral("1111")});
    EXPECT_EQ(messageOf([&] { runTask(repo_->flush()); }), QStringLiteral("Secure storage is unavailable."));
    EXPECT_TRUE(staffRows().isEmpty());
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_TRUE(pins_->entries.isEmpty());

    // The PIN was stored, then the transaction failed on the duplicate identifier.
    restart();
    // This first add commits in its own transaction, which is why its row survives the failure of
    // the next one.
    repo_->add(member(QStringLiteral("ST-1"), QStringLiteral("Kofi")), {.enqueueSync = false});
    repo_->add(member(QStringLiteral("ST-1"), QStringLiteral("Kofi again")), {.tempPin = QStringLiteral("2222")});
    // The error comes from the database rather than the PIN store, so the test accepts anything
    // derived from std::exception and does not fix the type.
    EXPECT_THROW(runTask(repo_->flush()), std::exception);
    // One attempt shows that the PIN had been written before the insert failed, so the empty store
    // below is the result of a clean-up and not of a skipped write.
    EXPECT_EQ(pins_->writes, 1);
    EXPECT_TRUE(pins_->entries.isEmpty()) << "removed when its transaction failed";
    EXPECT_EQ(staffRows(), QStringList{QStringLiteral("ST-1|Kofi|0|0")});
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(StaffRepositoryTest, AMemberWriteWaitsForItsPinBeforeCommitting) {
    pins_->slowWrites = true;
    repo_->add(member(QStringLiteral("ST-1"), QStringLiteral("Kofi")), {.tempPin = QStringLiteral("5555")});
    // Queued while the PIN write of the add is still pending. If it ran first it would find no row
    // to change, and the final name would be "Kofi".
    repo_->update(member(QStringLiteral("ST-1"), QStringLiteral("Kofi M")));
    runTask(repo_->flush());
    // The 1 for dirty comes from the update, as an add alone leaves it at 0.
    EXPECT_EQ(staffRows(), QStringList{QStringLiteral("ST-1|Kofi M|0|1")});
    const QStringList opIds = rows(QStringLiteral("SELECT op_id FROM op_log ORDER BY sequence"));
    ASSERT_EQ(opIds.size(), 2);
    // Just the create operation has a PIN. The update, which was given none, must not get an entry
    // under its own id.
    EXPECT_EQ(pins_->entries, (QHash<QString, QString>{{opIds[0], QStringLiteral("5555")}}));
}

// Secure storage is slow: reads go on meanwhile, and the member's write still commits
// before the writes queued after it.
TEST_F(StaffRepositoryTest, APendingPinHoldsNoTransactionOpen) {
    pins_->hold = true;
    repo_->add(member(QStringLiteral("ST-1"), QStringLiteral("Kofi")), {.tempPin = QStringLiteral("5555")});
    repo_->update(member(QStringLiteral("ST-1"), QStringLiteral("Kofi M")));
    // This read has to finish while hold is still set. If it waited for the member's write, the
    // test would hang here, because hold is cleared further down.
    EXPECT_EQ(runTask(db_->stateValue(QStringLiteral("nothing"))), std::nullopt);
    EXPECT_TRUE(staffRows().isEmpty());
    // Started while the table is still empty but finished after the release. A reload that took
    // the empty table as its answer would lose the unsaved member, which the checks below rule
    // out.
    auto reload = repo_->reload();
    pins_->hold = false;
    // The task is moved because a QCoro task cannot be copied.
    runTask(std::move(reload));
    runTask(repo_->flush());
    EXPECT_EQ(staffRows(), QStringList{QStringLiteral("ST-1|Kofi M|0|1")});
    ASSERT_EQ(repo_->members().size(), 1);
    EXPECT_EQ(repo_->members()[0].name, QStringLiteral("Kofi M"));
    EXPECT_EQ(rows(QStringLiteral("SELECT verb FROM op_log ORDER BY sequence")),
              (QStringList{QStringLiteral("create"), QStringLiteral("update")}));
}

TEST_F(StaffRepositoryTest, TheRealPinStoreKeepsThePinForTheSyncEngine) {
    // Loaded without a callback or a PIN store, so the defaults apply; the fixture's repository
    // would put the PIN into the fake.
    auto repo = runTask(DriftStaffRepository::load(*db_, *queue_));
    repo->add(member(QStringLiteral("ST-9"), QStringLiteral("Yaw")), {.tempPin = QStringLiteral("9090")});
    runTask(repo->flush());
    const QString opId = one(QStringLiteral("SELECT op_id FROM op_log"));
    ASSERT_FALSE(opId.isEmpty());
    // Read through a separate AuthTokenStore object with nothing but the operation id, which is
    // all that links the PIN to its operation.
    EXPECT_EQ(runTask(AuthTokenStore().readPendingPin(opId)), QStringLiteral("9090"));
    // The PIN is not part of the test database, so it is removed here to keep it from outliving
    // the test.
    runTask(AuthTokenStore().deletePendingPin(opId));
}

TEST_F(StaffRepositoryTest, ClockInAndOutWriteTheShiftAndItsOperations) {
    repo_->add(member(QStringLiteral("ST-1"), QStringLiteral("Kofi")), {.enqueueSync = false});
    runTask(repo_->flush());
    // Reset after the flush so that the counts below belong to the clock calls: 1 after clocking
    // in and 2 after clocking out.
    changes_ = 0;

    const AttendanceLog opened = runTask(repo_->clockIn(QStringLiteral("ST-1"), shiftSettings(), utc(8)));
    EXPECT_EQ(changes_, 1);
    EXPECT_TRUE(opened.id.startsWith(QStringLiteral("AT-")));
    EXPECT_EQ(opened.staffId, QStringLiteral("ST-1"));
    EXPECT_EQ(opened.staffName, QStringLiteral("Kofi"));
    // The same record must appear in the overall list and in the member's own list, so both have
    // to be updated together.
    EXPECT_EQ(repo_->attendance(), QList<AttendanceLog>{opened});
    EXPECT_EQ(repo_->members()[0].attendance, QList<AttendanceLog>{opened});
    // Attendance rows refer to a member by the row's uuid, not by the public id "ST-1" that the
    // log itself carries.
    const QString staffUuid = one(QStringLiteral("SELECT uuid FROM staff_members"));
    EXPECT_EQ(rows(QStringLiteral("SELECT staff_uuid, status, check_in, check_out, deleted, dirty FROM attendance_logs")),
              QStringList{staffUuid + QStringLiteral("|active|8:00 AM|<null>|0|0")});
    EXPECT_EQ(ops(), QStringList{QStringLiteral("attendance|clockIn|") + opened.id + QLatin1Char('|') + json(opened.toJson())});

    // 17:30 lies after the shift's end at 17:00, so no reason is needed. The call returns the
    // finished record, which replaces the open one instead of adding a second.
    const AttendanceLog closed = runTask(repo_->clockOut(opened.id, utc(17, 30), std::nullopt));
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(closed.clockOutAt, utc(17, 30));
    EXPECT_EQ(closed.status, AttendanceStatus::completed);
    EXPECT_EQ(repo_->attendance(), QList<AttendanceLog>{closed});
    EXPECT_EQ(rows(QStringLiteral("SELECT status, check_out, total_hours FROM attendance_logs")),
              QStringList{QStringLiteral("completed|5:30 PM|") + closed.totalHours});
    // The clock-out is a second operation that carries the whole finished record, not just the
    // changed fields.
    EXPECT_EQ(ops().last(), QStringLiteral("attendance|clockOut|") + opened.id + QLatin1Char('|') + json(closed.toJson()));
}

TEST_F(StaffRepositoryTest, RefusedClockOperationsReachOnlyTheirCaller) {
    // How far the shift has come before the refused call: still running, finished with its
    // operations queued, or finished with none left in the queue.
    enum Stage { open, closed, synced };
    // One character over the limit of 500.
    const QString tooLong = QString(501, QLatin1Char('x'));
    struct Case {
        const char *name;
        Stage stage;
        // Receives the id of the ST-1 shift that the loop creates. Cases about unknown members or
        // shifts ignore it.
        std::function<void(DriftStaffRepository &, const QString &shiftId)> act;
        QString message;
    };
    AttendanceSettings startOnly = shiftSettings();
    startOnly.shiftEnd.reset();
    AttendanceSettings sameTimes = shiftSettings();
    sameTimes.shiftEnd = QStringLiteral("08:00");
    // The stage keeps an earlier check from hiding the one being tested. The two cases with bad
    // shift times use a finished shift, because with one still running the answer would be that
    // the member already has an active shift. Reasons made of blanks count as missing.
    const Case cases[] = {
        {"unknown member", open, [](auto &r, auto &) { runTask(r.clockIn(QStringLiteral("ST-X"), shiftSettings(), utc(9))); },
         QStringLiteral("Choose an active staff member.")},
        {"deactivated member", open,
         [](auto &r, auto &) { runTask(r.clockIn(QStringLiteral("ST-2"), shiftSettings(), utc(9))); },
         QStringLiteral("Choose an active staff member.")},
        {"second clock-in", open, [](auto &r, auto &) { runTask(r.clockIn(QStringLiteral("ST-1"), shiftSettings(), utc(9))); },
         QStringLiteral("This staff member already has an active shift.")},
        {"shift start without end", closed,
         [&](auto &r, auto &) { runTask(r.clockIn(QStringLiteral("ST-1"), startOnly, utc(18))); },
         QStringLiteral("Choose shift start and end times.")},
        {"shift start equals end", closed,
         [&](auto &r, auto &) { runTask(r.clockIn(QStringLiteral("ST-1"), sameTimes, utc(18))); },
         QStringLiteral("Shift start and end must be different.")},
        {"clock-out of a finished shift", closed, [](auto &r, auto &id) { runTask(r.clockOut(id, utc(18), std::nullopt)); },
         QStringLiteral("This shift is already completed.")},
        {"clock-out before clock-in", open, [](auto &r, auto &id) { runTask(r.clockOut(id, utc(7), std::nullopt)); },
         QStringLiteral("Clock-out cannot be before clock-in.")},
        {"early clock-out without a reason", open,
         [](auto &r, auto &id) { runTask(r.clockOut(id, utc(12), QStringLiteral("  "))); },
         QStringLiteral("Provide a reason for clocking out early.")},
        {"clock-out reason too long", open, [&](auto &r, auto &id) { runTask(r.clockOut(id, utc(12), tooLong)); },
         QStringLiteral("Reason must be 500 characters or fewer.")},
        {"clock-out of an unknown shift", open,
         [](auto &r, auto &) { runTask(r.clockOut(QStringLiteral("AT-NONE"), utc(17), std::nullopt)); },
         QStringLiteral("Shift not found.")},
        {"blank late reason", closed, [](auto &r, auto &id) { runTask(r.addClockOutReason(id, QStringLiteral("   "))); },
         QStringLiteral("Enter a reason of 1 to 500 characters.")},
        {"late reason too long", closed, [&](auto &r, auto &id) { runTask(r.addClockOutReason(id, tooLong)); },
         QStringLiteral("Enter a reason of 1 to 500 characters.")},
        {"late reason for an open shift", open,
         [](auto &r, auto &id) { runTask(r.addClockOutReason(id, QStringLiteral("Clinic"))); },
         QStringLiteral("Clock out before adding a reason.")},
        {"late reason after the sync", synced,
         [](auto &r, auto &id) { runTask(r.addClockOutReason(id, QStringLiteral("Clinic"))); },
         QStringLiteral("This shift has already synced.")},
        {"late reason for an unknown shift", closed,
         [](auto &r, auto &) { runTask(r.addClockOutReason(QStringLiteral("AT-NONE"), QStringLiteral("Clinic"))); },
         QStringLiteral("Shift not found.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        StaffMember esi = member(QStringLiteral("ST-2"), QStringLiteral("Esi"));
        esi.deactivated = true;
        repo_->add(esi, {.enqueueSync = false});
        const AttendanceLog shift = clockedIn(true);
        // 17:00 is exactly the end of the shift and so not early, which is why no reason is
        // demanded although the settings require one.
        if (c.stage != open) runTask(repo_->clockOut(shift.id, utc(17), std::nullopt));
        // An empty op_log stands for a finished sync: with no queued clock-out left to rewrite, a
        // late reason has to be refused.
        if (c.stage == synced) sql(QStringLiteral("DELETE FROM op_log"));
        // Taken after the set-up, so the comparisons below show just what the refused call
        // changed.
        const auto membersBefore = repo_->members();
        const auto attendanceBefore = repo_->attendance();
        const QStringList opsBefore = ops();
        changes_ = 0;

        EXPECT_EQ(messageOf([&] { c.act(*repo_, shift.id); }), c.message);
        // A failed member write reports through flush(), but a refused clock call has already told
        // its caller and must not report a second time.
        EXPECT_EQ(messageOf([&] { runTask(repo_->flush()); }), QStringLiteral("ok")) << "not kept for the next flush";
        EXPECT_EQ(repo_->attendance(), attendanceBefore);
        EXPECT_EQ(ops(), opsBefore);
        EXPECT_EQ(repo_->members(), membersBefore);
        EXPECT_EQ(changes_, 0);
    }
}

TEST_F(StaffRepositoryTest, ALateReasonRewritesTheShiftAndItsQueuedClockOut) {
    const AttendanceLog shift = clockedIn();
    runTask(repo_->clockOut(shift.id, utc(12), std::nullopt));
    // Puts the clock-out into the state of an operation that failed three times, so the test can
    // see which of these columns the new reason resets.
    sql(QStringLiteral("UPDATE op_log SET state = 'failed', attempts = 3, last_error = 'Bad' WHERE verb = 'clockOut'"));
    changes_ = 0;

    const QString reason = QString(500, QLatin1Char('r'));
    // The raw text has 503 characters: two spaces, 500 letters and a line break. It is accepted
    // because the limit applies after trimming.
    runTask(repo_->addClockOutReason(shift.id, QStringLiteral("  ") + reason + QStringLiteral("\n")));
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(repo_->attendance()[0].earlyClockOutReason, reason);
    const QString payload = one(QStringLiteral("SELECT payload_json FROM op_log WHERE verb = 'clockOut'"));
    EXPECT_EQ(QString::fromStdString(Json::parse(payload.toStdString())["earlyClockOutReason"].get<std::string>()), reason);
    // The operation goes back to pending so it can be sent with its new payload, while the attempt
    // count and the last error stay as they were.
    EXPECT_EQ(one(QStringLiteral("SELECT state, attempts, last_error FROM op_log WHERE verb = 'clockOut'")),
              QStringLiteral("pending|3|Bad"));
    EXPECT_TRUE(one(QStringLiteral("SELECT payload_json FROM op_log WHERE verb = 'clockIn'")).indexOf(
                    QStringLiteral("earlyClockOutReason")) < 0)
        << "the clock-in operation is left alone";
}

TEST_F(StaffRepositoryTest, ServerAttendanceNeverTakesAwayALocalClockOut) {
    const AttendanceLog shift = clockedIn();
    // Finished exactly at the planned end, so locally this clock-out is not early. That changes
    // below, once the server's later end is taken over.
    const AttendanceLog local = runTask(repo_->clockOut(shift.id, utc(17), std::nullopt));
    AttendanceLog serverOpen = shift; // the server still has the shift open
    serverOpen.timeZone = QStringLiteral("Asia/Kolkata");
    serverOpen.expectedEndAt = utc(18);
    serverOpen.reasonRequired = true;
    // 8:00 UTC is 1:30 PM in a zone that is five and a half hours ahead, so this text agrees with
    // the zone set above.
    serverOpen.checkIn = QStringLiteral("1:30 PM");
    changes_ = 0;

    // Queued local operations: only the zone, expected end, reason rule and check-in are taken.
    runTask(repo_->saveAttendanceRemote({serverOpen}));
    EXPECT_EQ(changes_, 1);
    ASSERT_EQ(repo_->attendance().size(), 1);
    const AttendanceLog merged = repo_->attendance()[0];
    EXPECT_EQ(merged.clockOutAt, local.clockOutAt);
    EXPECT_EQ(merged.timeZone, QStringLiteral("Asia/Kolkata"));
    EXPECT_EQ(merged.expectedEndAt, utc(18));
    EXPECT_TRUE(merged.reasonRequired);
    EXPECT_EQ(merged.checkIn, QStringLiteral("1:30 PM"));
    // 17:00 UTC plus 5:30 gives 22:30, so the text is worked out again from the local instant.
    EXPECT_EQ(merged.checkOut, QStringLiteral("10:30 PM")) << "the local clock-out in the server's zone";
    // Now early, because the clock-out at 17:00 lies before the server's expected end at 18:00.
    EXPECT_TRUE(merged.earlyClockOut);

    // Without queued operations an open server copy is ignored for a finished shift.
    sql(QStringLiteral("DELETE FROM op_log"));
    // A value that differs from the merged record, so that taking over the server copy would show
    // in the comparison below.
    serverOpen.timeZone = QStringLiteral("Europe/London");
    runTask(repo_->saveAttendanceRemote({serverOpen}));
    EXPECT_EQ(repo_->attendance(), QList<AttendanceLog>{merged});
    EXPECT_TRUE(ops().isEmpty()) << "server data queues nothing";
    EXPECT_EQ(rows(QStringLiteral("SELECT dirty FROM attendance_logs")), QStringList{QStringLiteral("0")});
}

TEST_F(StaffRepositoryTest, ServerAttendanceFindsLocalShiftsWithoutAnIdOfTheirOwn) {
    repo_->add(member(QStringLiteral("ST-1"), QStringLiteral("Kofi")), {.enqueueSync = false});
    runTask(repo_->flush());
    const QString staffUuid = one(QStringLiteral("SELECT uuid FROM staff_members"));
    // Inserted with SQL, past the repository, and with an empty JSON object, so the record has no
    // id to be matched by.
    sql(QStringLiteral("INSERT INTO attendance_logs (uuid, staff_uuid, session_json, date_label, check_in, "
                              "check_out, total_hours, status) VALUES ('local-row', '%1', '{}', 'Mon', '8:00 AM', "
                              "'5:00 PM', '9.0 hrs', 'completed')")
                   .arg(staffUuid));
    AttendanceLog server;
    server.id = QStringLiteral("AT-SRV");
    server.staffId = QStringLiteral("ST-1");
    // The day label and the clock texts repeat those of the row above, which gives the save
    // something to recognise it by without an id.
    server.dateLabel = QStringLiteral("Mon");
    server.checkIn = QStringLiteral("8:00 AM");
    server.checkOut = QStringLiteral("5:00 PM");
    server.totalHours = QStringLiteral("9.0 hrs");
    server.status = AttendanceStatus::completed;
    server.clockInAt = utc(8);
    server.clockOutAt = utc(17);
    // Has the same labels as the local row but another id and a clock-in at 20:00, so it must
    // become a row of its own.
    AttendanceLog later = server;
    later.id = QStringLiteral("AT-NEW");
    later.clockInAt = utc(20);
    // Has no clock-in time to sort by, and its different day label keeps it from matching the
    // local row.
    AttendanceLog undated = server;
    undated.id = QStringLiteral("AT-UNDATED");
    undated.clockInAt.reset();
    undated.dateLabel = QStringLiteral("Sun");

    // Passed in an order that differs from the expected one, so the sorting has to come from the
    // repository.
    runTask(repo_->saveAttendanceRemote({undated, server, later}));
    EXPECT_EQ(rows(QStringLiteral("SELECT uuid FROM attendance_logs WHERE session_json LIKE '%AT-SRV%'")),
              QStringList{QStringLiteral("local-row")})
        << "overwritten, not added";
    // The local row reused for AT-SRV plus two new rows. A count of 4 would mean the shift had
    // been stored twice.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM attendance_logs")), QStringLiteral("3"));
    QStringList order;
    for (const AttendanceLog &log : repo_->attendance()) order << log.id;
    EXPECT_EQ(order, (QStringList{QStringLiteral("AT-NEW"), QStringLiteral("AT-SRV"), QStringLiteral("AT-UNDATED")}))
        << "newest clock-in first, none last";
    EXPECT_EQ(repo_->members()[0].attendance.size(), 3);
    EXPECT_TRUE(ops().isEmpty());
}

} // namespace
