// The drain overlaps its work: the next row is read while a request is out and may go
// while the previous answer's trip is stored. These tests hold the server's answers and
// delay or stop the database worker to reach the orders of events that overlap.

#include "sync_fixture.h"

#include "core/db/worker_delay.h"
#include "core/sync/sync_quit.h"
#include "features/branch/data/shop_profile_refresh.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <random>

using namespace corvela;
using namespace corvela::test;
using namespace std::chrono_literals;

namespace {

const QString kOrderCreate = QStringLiteral("/api/v1/shop/orders/mobile");
const QString kShopPath = QStringLiteral("/api/v1/shop");

class OverlapTest : public SyncTest {
protected:
    void TearDown() override {
        workerStopped->store(false);
        setWorkerJobDelayForTesting({});
        SyncTest::TearDown();
    }

    // Holds every worker job until resumeWorker(); the jobs already run are done.
    void stopWorker() {
        runTask(AppData::db().read([](DbConnection &) {}));
        workerStopped->store(true);
        setWorkerJobDelayForTesting([stopped = workerStopped]() -> std::chrono::microseconds {
            while (stopped->load()) QThread::msleep(1);
            return {};
        });
    }
    void resumeWorker() {
        workerStopped->store(false);
        setWorkerJobDelayForTesting({});
    }

    static void onWorker(const QString &sql) {
        runTask(AppData::db().read([sql](DbConnection &c) { c.exec(sql); }));
    }

    // Orders the server already knows, with nothing left in the log.
    void knownOrders(const QStringList &ids) {
        for (const QString &id : ids) AppData::recordNewOrder(order(id));
        flush();
        drain();
        ASSERT_TRUE(ops().empty());
        server.clearRequests();
    }
    // The operation id of the newest queued row of that record and verb.
    static QString opOf(const QString &id, const QString &verb) {
        QString found;
        for (const OpLogEntry &row : ops())
            if (row.publicId == id && row.verb == verb) found = row.opId;
        return found;
    }
    // A local edit of an order's notes, queued as the screens queue it.
    static QString editNotes(const QString &id, const QString &notes) {
        Order edited = *AppData::orders().byId(id);
        edited.notes = notes;
        AppData::orders().update(edited);
        flush();
        return opOf(id, QStringLiteral("update"));
    }
    static QString storedNotes(const QString &id) {
        const std::optional<OrderRow> row = runTask(AppData::db().orderByPublicId(id));
        return row ? row->notes.value_or(QString()) : QStringLiteral("<missing>");
    }
    // An unreadable queued change of the customer that every test order names: the
    // fold-back of any answer naming that customer cannot be taken in.
    static void unreadableCustomerRow() {
        queueRawText(QStringLiteral("OP-BROKEN"), QStringLiteral("customers"), QStringLiteral("CUS-0001"),
                     QStringLiteral("update"), QStringLiteral("{not json"));
    }
    QString updatePath(const QString &id) const { return kOrderCreate + QLatin1Char('/') + id; }

    // Every answer is applied when the request arrives and written a seeded time later.
    void delayAnswers(unsigned seed, std::chrono::milliseconds most) {
        auto rng = std::make_shared<std::mt19937>(seed);
        server.setSchedule([rng, most](const RecordedRequest &) {
            FakeShopServer::Fate fate;
            fate.delay = std::chrono::milliseconds(std::uniform_int_distribution<qint64>(0, most.count())(*rng));
            return fate;
        });
    }
    static ShopProfile savedProfile(const QString &name) {
        ShopProfile profile;
        profile.shopName = name;
        profile.phone = QStringLiteral("0240000001");
        AppData::shop().save(profile);
        return profile;
    }
    static QString storedShopName() {
        const auto name = runTask(AppData::db().read([](DbConnection &c) {
            return c.scalar(QStringLiteral("SELECT shop_name FROM shop_profile_table WHERE id = 1"));
        }));
        return name && std::holds_alternative<QString>(*name) ? std::get<QString>(*name) : QStringLiteral("<missing>");
    }

    // The order's note edit, then the profile saved, drained: the profile's request goes
    // ahead and is answered while the note's trip fails on the disk, and with
    // `ownRemovalFails` the profile's own removal too. The disk heals afterwards.
    struct ProfileAhead {
        QString shopRow;
        int putsBefore = 0;
    };
    void profileAheadOfAFailedTrip(std::mt19937 &rng, const QString &orderId, const QString &notes,
                                   const QString &name, bool ownRemovalFails, ProfileAhead &out) {
        const QString failing = editNotes(orderId, notes);
        savedProfile(name);
        flush();
        out.shopRow = lastOp().opId;
        onWorker(QStringLiteral("CREATE TEMP TRIGGER failing BEFORE DELETE ON op_log WHEN old.op_id IN ('%1', '%2')"
                                " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                     .arg(failing, ownRemovalFails ? out.shopRow : failing));
        out.putsBefore = shopPuts();
        delayWorker(rng(), 40ms);
        delayAnswers(rng(), 60ms);
        drain();
        setWorkerJobDelayForTesting({});
        server.setSchedule(nullptr);
        ASSERT_TRUE(OpLogSync::lastError().value_or(QString()).startsWith(QStringLiteral("Sync paused: ")));
        ASSERT_EQ(shopPuts(), out.putsBefore + 1) << "the profile did not go ahead of the failed trip";
        EXPECT_EQ(shop().profile["shopName"], name.toStdString());
        EXPECT_EQ(AppData::shop().shop()->shopName, name);
        EXPECT_EQ(storedShopName(), name);
        if (ownRemovalFails) ASSERT_TRUE(op(out.shopRow)) << "the profile's row left the log through the failing disk";
        onWorker(QStringLiteral("DROP TRIGGER failing"));
    }

    std::shared_ptr<std::atomic<bool>> workerStopped = std::make_shared<std::atomic<bool>>(false);
};

// The answer of a create is judged unchanged and its echo stored; an edit made after the
// answer came, while the drain waited for the worker, must not be overwritten by it.
TEST_F(OverlapTest, AnEditWhileTheDrainWaitsForTheWorkerOutlivesTheAnswer) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const QString first = QStringLiteral("OV-%1-A").arg(seed);
        const QString next = QStringLiteral("OV-%1-B").arg(seed);
        AppData::recordNewOrder(order(first));
        AppData::recordNewOrder(order(next));
        flush();
        std::mt19937 rng(seed);
        delayWorker(rng(), 120ms);
        server.holdNext(QStringLiteral("POST"), kOrderCreate);
        auto running = OpLogSync::drainAll();
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        const auto editAfter = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(rng));
        server.releaseHeld();
        pause(editAfter);
        const QString edit = QStringLiteral("Edited at %1 ms").arg(editAfter.count());
        Order edited = *AppData::orders().byId(first);
        edited.notes = edit;
        AppData::orders().update(edited);
        runTask(std::move(running));
        setWorkerJobDelayForTesting({});
        flush();
        // What a restart would list; the edit's own row is still queued.
        EXPECT_EQ(storedNotes(first), edit) << "the database lost the edit";
        EXPECT_EQ(AppData::orders().byId(first)->notes, edit);
        drain();
        EXPECT_EQ(storedNotes(first), edit);
        EXPECT_EQ(serverRecord(shop().orders, first)["notes"], edit.toStdString());
        EXPECT_TRUE(ops().empty());
    }
}

// An order's answer stores its customer as the queue has it when the trip runs; an edit of
// that customer made after the trip was queued must outlive both the trip and the echo of
// the customer's earlier edit, in the list and in the database.
TEST_F(OverlapTest, ACustomerEditWhileAnOrderAnswerIsStoredOutlivesTheEarlierEcho) {
    knownOrders({QStringLiteral("OV-C")});
    const QString id = QStringLiteral("CUS-0001");
    const auto editCustomer = [&id](const QString &name) {
        Customer edited = *AppData::customers().byId(id);
        edited.name = name;
        edited.address = name + QStringLiteral(" Street");
        AppData::customers().update(edited);
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        editNotes(QStringLiteral("OV-C"), QStringLiteral("notes %1").arg(seed));
        editCustomer(QStringLiteral("Ama %1 earlier").arg(seed));
        flush();
        std::mt19937 rng(seed);
        server.holdNext(QStringLiteral("PUT"), updatePath(QStringLiteral("OV-C")));
        auto running = OpLogSync::drainAll();
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        delayWorker(rng(), 120ms);
        const auto editAfter = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(rng));
        server.releaseHeld();
        pause(editAfter);
        const QString later = QStringLiteral("Ama %1 at %2 ms").arg(seed).arg(editAfter.count());
        editCustomer(later);
        runTask(std::move(running));
        setWorkerJobDelayForTesting({});
        // A new order for the customer at the counter takes the customer as listed.
        Order next = order(QStringLiteral("OV-C%1").arg(seed));
        next.customer = *AppData::customers().byId(id);
        AppData::recordNewOrder(next);
        flush();
        const auto listed = [&id] { return AppData::customers().byId(id)->name.toStdString(); };
        const auto stored = [&id] { return runTask(AppData::db().customerByPublicId(id)).value().name.toStdString(); };
        EXPECT_EQ(listed(), later.toStdString());
        EXPECT_EQ(stored(), later.toStdString()) << "the database lost the edit";
        drain();
        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(stored(), later.toStdString());
        EXPECT_EQ(listed(), later.toStdString());
        EXPECT_EQ(serverRecord(shop().customers, id)["name"], later.toStdString());
    }
}

// A refused fold-back blocks its record; a later row of that record must wait even when
// the row between them vanished, so that no trip was left to read the next row.
TEST_F(OverlapTest, ARowOfARefusedRecordWaitsWhenTheRowBetweenVanished) {
    knownOrders({QStringLiteral("OV-X"), QStringLiteral("OV-Z")});
    const QString refused = editNotes(QStringLiteral("OV-X"), QStringLiteral("one"));
    const QString vanishing = editNotes(QStringLiteral("OV-Z"), QStringLiteral("gone"));
    const QString blocked = editNotes(QStringLiteral("OV-X"), QStringLiteral("three"));
    unreadableCustomerRow();
    // The row between goes when the first one is claimed.
    onWorker(QStringLiteral("CREATE TEMP TRIGGER vanish AFTER UPDATE OF attempts ON op_log WHEN new.op_id = '%1'"
                            " BEGIN DELETE FROM op_log WHERE op_id = '%2'; END")
                 .arg(refused, vanishing));
    drain();

    ASSERT_TRUE(op(refused));
    EXPECT_EQ(op(refused)->state, QStringLiteral("failed"));
    EXPECT_EQ(requestsWithKey(blocked), 0);
    ASSERT_TRUE(op(blocked)) << "the blocked row went to the server";
    EXPECT_EQ(op(blocked)->state, QStringLiteral("pending"));
    EXPECT_EQ(op(blocked)->attempts, 0);
}

// The row sent ahead is counted whatever becomes of the previous row's trip.
TEST_F(OverlapTest, TheRowSentAheadIsCountedWhenThePreviousFoldBackIsRefused) {
    knownOrders({QStringLiteral("OV-X"), QStringLiteral("OV-Y")});
    const QString refused = editNotes(QStringLiteral("OV-X"), QStringLiteral("one"));
    const QString ahead = editNotes(QStringLiteral("OV-Y"), QStringLiteral("two"));
    unreadableCustomerRow();
    server.failNext(QStringLiteral("PUT"), updatePath(QStringLiteral("OV-Y")), 422);
    drain();

    EXPECT_EQ(op(refused)->state, QStringLiteral("failed"));
    EXPECT_EQ(requestsWithKey(ahead), 1);
    const std::optional<OpLogEntry> row = op(ahead);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, QStringLiteral("failed"));
    EXPECT_EQ(row->attempts, 1);
    EXPECT_TRUE(row->lastAttemptAt);
}

// A trip that fails and rolls back: the request already out is answered first, both rows
// stay queued with their attempts, and the next drain applies each once under its key.
TEST_F(OverlapTest, AFailedTripKeepsBothRowsQueuedAndCountedAndTheyApplyOnce) {
    knownOrders({QStringLiteral("OV-X"), QStringLiteral("OV-Y")});
    const QString first = editNotes(QStringLiteral("OV-X"), QStringLiteral("one"));
    AppData::orders().recordPayment(QStringLiteral("OV-Y"), 10);
    flush();
    const QString payment = opOf(QStringLiteral("OV-Y"), QStringLiteral("payment"));
    onWorker(QStringLiteral("CREATE TEMP TRIGGER failing BEFORE DELETE ON op_log WHEN old.op_id = '%1'"
                            " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                 .arg(first));
    drain();

    EXPECT_TRUE(OpLogSync::lastError().value_or(QString()).startsWith(QStringLiteral("Sync paused: ")));
    EXPECT_EQ(requestsWithKey(payment), 1) << "the row sent ahead went while the trip was stored";
    for (const QString &id : {first, payment}) {
        const std::optional<OpLogEntry> row = op(id);
        ASSERT_TRUE(row) << id.toStdString();
        EXPECT_EQ(row->state, QStringLiteral("pending"));
        EXPECT_EQ(row->attempts, 1) << id.toStdString();
    }

    onWorker(QStringLiteral("DROP TRIGGER failing"));
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(requestsWithKey(payment), 2);
    EXPECT_DOUBLE_EQ(serverRecord(shop().orders, QStringLiteral("OV-Y"))["amountPaid"].get<double>(), 10);
    EXPECT_EQ(serverRecord(shop().orders, QStringLiteral("OV-X"))["notes"], "one");
}

// A pause that comes while a trip is stored stops the drain before the next row: that
// row's attempt, counted in the trip, is taken back, whether it was to go at once (another
// record) or to wait for the trip (the same record).
TEST_F(OverlapTest, APauseTakesBackTheAttemptOfTheRowItKeepsBack) {
    knownOrders({QStringLiteral("OV-X"), QStringLiteral("OV-Y")});
    for (const QString &nextRecord : {QStringLiteral("OV-Y"), QStringLiteral("OV-X")}) {
        SCOPED_TRACE(nextRecord.toStdString());
        editNotes(QStringLiteral("OV-X"), QStringLiteral("first ") + nextRecord);
        const QString kept = editNotes(nextRecord, QStringLiteral("kept ") + nextRecord);
        server.holdNext(QStringLiteral("PUT"), updatePath(QStringLiteral("OV-X")));
        auto running = OpLogSync::drainAll();
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        std::function<QCoro::Task<void>()> nothing = []() -> QCoro::Task<void> { co_return; };
        auto paused = OpLogSync::withPaused(nothing);
        server.releaseHeld();
        runTask(std::move(paused));
        runTask(std::move(running));

        const std::optional<OpLogEntry> row = op(kept);
        ASSERT_TRUE(row);
        EXPECT_EQ(requestsWithKey(kept), 0);
        EXPECT_EQ(row->attempts, 0);
        EXPECT_FALSE(row->lastAttemptAt);
        drain();
        EXPECT_TRUE(ops().empty());
    }
}

// Sending ahead: a row of another record goes while the previous trip is still stored; a
// row of the same record waits for it.
TEST_F(OverlapTest, TheNextRowGoesWhileATripIsStoredUnlessItIsOfTheSameRecord) {
    knownOrders({QStringLiteral("OV-X"), QStringLiteral("OV-Y")});
    const struct {
        QString nextRecord;
        bool goesAhead;
    } cases[] = {{QStringLiteral("OV-Y"), true}, {QStringLiteral("OV-X"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nextRecord.toStdString());
        editNotes(QStringLiteral("OV-X"), QStringLiteral("first ") + c.nextRecord);
        const QString next = editNotes(c.nextRecord, QStringLiteral("next ") + c.nextRecord);
        server.holdNext(QStringLiteral("PUT"), updatePath(QStringLiteral("OV-X")));
        auto running = OpLogSync::drainAll();
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        // The next row was read while the request was out; the trip now cannot be stored.
        stopWorker();
        server.releaseHeld();
        // The trip is held until then: a row that goes ahead goes by construction, so its
        // wait ends only on a hang; one that waits for the trip gets a window to go wrongly.
        const bool wentAhead = waitUntil([&] { return requestsWithKey(next) == 1; },
                                         c.goesAhead ? std::chrono::milliseconds(kHangDeadline) : 400ms);
        resumeWorker();
        EXPECT_EQ(wentAhead, c.goesAhead);
        runTask(std::move(running));
        EXPECT_EQ(requestsWithKey(next), 1);
        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(serverRecord(shop().orders, c.nextRecord)["notes"], ("next " + c.nextRecord).toStdString());
    }
}

// Giving queued attendance a staff member rewrites rows that a drain may have read ahead:
// the drain stops first, and the rows go as rewritten.
TEST_F(OverlapTest, AttendanceGivenAStaffMemberGoesAsRewrittenNotAsReadAhead) {
    knownOrders({QStringLiteral("OV-X")});
    onWorker(QStringLiteral("INSERT INTO staff_members (uuid, public_id, name) VALUES ('s-1', 'ST-1', 'Esi')"));
    runTask(AppData::staff().reload());
    editNotes(QStringLiteral("OV-X"), QStringLiteral("one"));
    Json shift = Json::object();
    shift["id"] = "AT-1";
    shift["staffId"] = "";
    shift["dateLabel"] = "Mar 3";
    shift["checkIn"] = "08:00";
    queueRaw(QStringLiteral("OP-AT1"), QStringLiteral("attendance"), QStringLiteral("AT-1"), QStringLiteral("clockIn"),
             shift);
    server.holdNext(QStringLiteral("PUT"), updatePath(QStringLiteral("OV-X")));
    auto running = OpLogSync::drainAll();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    runTask(AppData::db().read([](DbConnection &) {})); // the shift's row was read ahead
    auto assigning = AppData::assignUnidentifiedAttendance(QStringLiteral("ST-1"));
    server.releaseHeld();
    runTask(std::move(running));
    EXPECT_EQ(runTask(std::move(assigning)), 1);
    drain();

    EXPECT_FALSE(op(QStringLiteral("OP-AT1"))) << "the copy without a staff member went";
    const Json stored = serverRecord(shop().attendance, QStringLiteral("AT-1"));
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["staffId"], "ST-1");
}

// A late reason rewrites the queued clock-out. A drain that read that row ahead stops
// first and sends it as rewritten; one already sending it has the user told it synced,
// and the shift here keeps what the server holds.
class LateReasonTest : public OverlapTest {
protected:
    // A closed shift with its clock-in queued before an edit of OV-X and its clock-out after.
    AttendanceLog queuedShift() {
        onWorker(QStringLiteral("INSERT INTO staff_members (uuid, public_id, name) VALUES ('s-1', 'ST-1', 'Esi')"));
        runTask(AppData::staff().reload());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const AttendanceLog shift = runTask(AppData::staff().clockIn(QStringLiteral("ST-1"), {}, now.addSecs(-3600)));
        editNotes(QStringLiteral("OV-X"), QStringLiteral("one"));
        runTask(AppData::staff().clockOut(shift.id, now, std::nullopt));
        flush();
        return shift;
    }
    static QString clockOutPath(const AttendanceLog &shift) {
        return QStringLiteral("/api/v1/shop/attendance/%1/clock-out").arg(shift.id);
    }
};

TEST_F(LateReasonTest, ReadAheadTheClockOutGoesWithTheReason) {
    knownOrders({QStringLiteral("OV-X")});
    const AttendanceLog shift = queuedShift();
    server.holdNext(QStringLiteral("PUT"), updatePath(QStringLiteral("OV-X")));
    auto running = OpLogSync::drainAll();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    runTask(AppData::db().read([](DbConnection &) {})); // the clock-out's row was read ahead
    auto adding = AppData::addClockOutReason(shift.id, QStringLiteral("Clinic"));
    server.releaseHeld();
    runTask(std::move(running));
    runTask(std::move(adding));
    drain();

    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), clockOutPath(shift)).size(), 1u) << "a copy without it went";
    EXPECT_EQ(serverRecord(shop().attendance, shift.id)["earlyClockOutReason"], "Clinic");
    EXPECT_EQ(AppData::staff().attendance().front().earlyClockOutReason, std::optional(QStringLiteral("Clinic")));
}

TEST_F(LateReasonTest, WhileTheClockOutIsSentTheReasonIsRefusedNotLost) {
    knownOrders({QStringLiteral("OV-X")});
    const AttendanceLog shift = queuedShift();
    server.holdNext(QStringLiteral("POST"), clockOutPath(shift));
    auto running = OpLogSync::drainAll();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    auto adding = AppData::addClockOutReason(shift.id, QStringLiteral("Clinic"));
    server.releaseHeld();
    runTask(std::move(running));
    QString refusal;
    try {
        runTask(std::move(adding));
    } catch (const ArgumentError &e) {
        refusal = e.message();
    }
    drain();

    EXPECT_EQ(refusal, QStringLiteral("This shift has already synced."));
    EXPECT_TRUE(ops().empty());
    EXPECT_FALSE(serverRecord(shop().attendance, shift.id).contains("earlyClockOutReason"));
    EXPECT_EQ(AppData::staff().attendance().front().earlyClockOutReason, std::nullopt);
}

// A drain reads the queue once; a caller of drainAll() who queued a row after that read
// must not hear "done" until a drain that saw the row has ended.
TEST_F(OverlapTest, DrainAllEndsAfterTheRowsQueuedBeforeItWhileADrainRan) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const QString first = QStringLiteral("DA-%1-A").arg(seed);
        const QString later = QStringLiteral("DA-%1-B").arg(seed);
        AppData::recordNewOrder(order(first));
        flush();
        std::mt19937 rng(seed);
        server.holdNext(QStringLiteral("POST"), kOrderCreate);
        auto running = OpLogSync::drainAll();
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        delayWorker(rng(), 40ms);
        AppData::recordNewOrder(order(later));
        flush();
        const int releaseAfter = std::uniform_int_distribution<int>(0, 60)(rng);
        QTimer::singleShot(releaseAfter, &server, [this] { server.releaseHeld(); });
        runTask(OpLogSync::drainAll());
        EXPECT_TRUE(serverRecord(shop().orders, later).is_object()) << "released after " << releaseAfter << " ms";
        for (const OpLogEntry &row : ops()) EXPECT_NE(row.publicId, later) << "still queued";
        runTask(std::move(running));
        setWorkerJobDelayForTesting({});
        EXPECT_TRUE(ops().empty());
    }
}

// A shop-profile request carries no key. Sent ahead while the previous row's trip is
// stored, and answered, it must not go again when that trip fails: the second PUT would
// undo a change made on another device in between.
TEST_F(OverlapTest, AShopProfileRowSentAheadOfAFailedTripGoesOnce) {
    knownOrders({QStringLiteral("OV-S")});
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        const QString notes = QStringLiteral("notes %1").arg(seed);
        const QString name = QStringLiteral("Bright Laundry %1").arg(seed);
        ProfileAhead sent;
        ASSERT_NO_FATAL_FAILURE(profileAheadOfAFailedTrip(rng, QStringLiteral("OV-S"), notes, name, false, sent));

        const std::string elsewhere = "Osu " + std::to_string(seed);
        shop().profile["location"] = elsewhere; // another device, between the two drains
        drain();
        EXPECT_TRUE(ops().empty());
        EXPECT_FALSE(op(sent.shopRow));
        EXPECT_EQ(shopPuts(), sent.putsBefore + 1) << "the answered profile went again";
        EXPECT_EQ(shop().profile["location"], elsewhere);
        EXPECT_EQ(shop().profile["shopName"], name.toStdString());
        EXPECT_EQ(AppData::shop().shop()->shopName, name);
        EXPECT_EQ(storedShopName(), name);
        EXPECT_EQ(serverRecord(shop().orders, QStringLiteral("OV-S"))["notes"], notes.toStdString());
    }
}

// Answered before a failed trip, the profile's row is known as done only in memory until a
// drain takes it out. A quit first, with the disk healed, must not leave it to go again on
// the next start over a change made on another device meanwhile.
TEST_F(OverlapTest, AShopProfileRowAnsweredBeforeAFailedTripGoesOnceWhenTheQuitComesFirst) {
    knownOrders({QStringLiteral("OV-Q")});
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        const QString notes = QStringLiteral("quit notes %1").arg(seed);
        const QString name = QStringLiteral("Quitting Laundry %1").arg(seed);
        ProfileAhead sent;
        ASSERT_NO_FATAL_FAILURE(profileAheadOfAFailedTrip(rng, QStringLiteral("OV-Q"), notes, name, true, sent));

        // The quit, as the application makes it, before any drain ran again.
        OpLogSync::stop();
        cancelSyncRequests();
        std::function<QCoro::Task<void>()> close = [] { return AppData::shutdown(); };
        runTask(OpLogSync::withPaused(std::move(close)));
        const std::string elsewhere = "Dansoman " + std::to_string(seed);
        shop().profile["location"] = elsewhere;
        OpLogSync::resetForTesting();
        OpLogSync::setClientFactory([this] { return client(); });
        AppData::restartForTesting();
        runTask(AppData::init());
        drain();
        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(shopPuts(), sent.putsBefore + 1) << "the answered profile went again after the restart";
        EXPECT_EQ(shop().profile["location"], elsewhere);
        EXPECT_EQ(shop().profile["shopName"], name.toStdString());
        EXPECT_EQ(AppData::shop().shop()->shopName, name);
        EXPECT_EQ(serverRecord(shop().orders, QStringLiteral("OV-Q"))["notes"], notes.toStdString());
    }
}

// A quit cuts off what the engine has out, but a shop-profile request that went carries no
// key and may be applied already: it keeps its answer for a grace, and once cut off after
// it went it is not sent again on the next start. One the server refuses within the grace
// (applying nothing) stays queued and goes on the next start.
TEST_F(OverlapTest, AShopProfileRequestOutAtTheQuitGoesOnce) {
    enum class Answer { within, held, refused };
    const struct {
        const char *name;
        Answer answer; // held: until the quit cuts it off after the grace
    } cases[] = {{"answered within the grace", Answer::within},
                 {"cut off after the grace", Answer::held},
                 {"refused within the grace", Answer::refused}};
    unsigned seed = 0;
    for (const auto &c : cases) {
        for (int round = 0; round < 3; ++round) {
            ++seed;
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            std::mt19937 rng(seed);
            // The grace is no deadline for the answered rounds: on a busy machine Qt's network
            // thread may wait longer than a short grace both to read the answer and to tell
            // this thread that the request went, and a cut in between is what the grace is
            // there to avoid. The held rounds wait the grace out after this thread heard it went.
            SyncTimings timings = OpLogSync::timings();
            timings.quitGrace = c.answer == Answer::held ? 1s : 30s;
            OpLogSync::setTimings(timings);
            const QString name = QStringLiteral("Quit Laundry %1").arg(seed);
            const std::string before = shop().profile.value("shopName", std::string());
            savedProfile(name);
            flush();
            const int putsBefore = shopPuts();
            if (c.answer == Answer::within) {
                delayAnswers(rng(), 150ms);
            } else if (c.answer == Answer::held) {
                server.holdNext(QStringLiteral("PUT"), kShopPath);
            } else {
                auto refuseAfter = std::make_shared<std::mt19937>(rng());
                server.setSchedule([refuseAfter](const RecordedRequest &request) {
                    FakeShopServer::Fate fate;
                    // The profile's update only: the engine reads the profile before it.
                    if (request.method != QLatin1String("PUT")) return fate;
                    fate.refuse = 503;
                    fate.delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(*refuseAfter));
                    return fate;
                });
            }
            delayWorker(rng(), 30ms);
            auto engineClient = std::make_shared<std::optional<ApiClient>>();
            OpLogSync::setClientFactory([this, engineClient] { return engineClient->emplace(client()); });
            auto running = OpLogSync::drainAll();
            ASSERT_TRUE(waitUntil([&] { return shopPuts() == putsBefore + 1; }));
            // A held request is cut off after it went only once this thread heard it went.
            if (c.answer == Answer::held)
                ASSERT_TRUE(waitUntil([&] { return *engineClient && (*engineClient)->sentUnanswered(); }));
            pause(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 20)(rng)));
            cancelSyncRequests();
            runTask(std::move(running));
            setWorkerJobDelayForTesting({});
            server.setSchedule(nullptr);
            if (c.answer == Answer::held) server.applyHeldWithoutAnswer();
            EXPECT_EQ(AppData::shop().shop()->shopName, name);
            EXPECT_EQ(storedShopName(), name);
            if (c.answer == Answer::refused) {
                // Nothing applied: the row waits for the next start, which sends it once.
                EXPECT_EQ(shop().profile.value("shopName", std::string()), before);
                EXPECT_EQ(ops().size(), 1u) << "the refused profile left the log unsent";
                OpLogSync::resetForTesting();
                OpLogSync::setClientFactory([this] { return client(); });
                drain();
                EXPECT_TRUE(ops().empty());
                EXPECT_EQ(shopPuts(), putsBefore + 2);
                EXPECT_EQ(shop().profile["shopName"], name.toStdString());
                continue;
            }
            EXPECT_EQ(shop().profile["shopName"], name.toStdString());

            // The next start, after another device changed the location.
            const std::string elsewhere = "Labone " + std::to_string(seed);
            shop().profile["location"] = elsewhere;
            OpLogSync::resetForTesting();
            OpLogSync::setClientFactory([this] { return client(); });
            drain();
            EXPECT_TRUE(ops().empty());
            EXPECT_EQ(shopPuts(), putsBefore + 1) << "the profile went again";
            EXPECT_EQ(shop().profile["location"], elsewhere);
            EXPECT_EQ(AppData::shop().shop()->shopName, name);
            EXPECT_EQ(storedShopName(), name);
        }
    }
}

// The profile's request carries no key, so the engine cannot send it again blindly once it
// may have reached the server; nor may it drop the row, or the next refresh puts the
// server's old profile over the edit. These follow such a row over a quit and a restart.
class ProfileResendTest : public OverlapTest {
protected:
    // The quit as the application makes it, then the next start on the same database.
    void quitAndRestart(const std::function<void()> &meanwhile) {
        OpLogSync::stop();
        cancelSyncRequests();
        std::function<QCoro::Task<void>()> close = [] { return AppData::shutdown(); };
        runTask(OpLogSync::withPaused(std::move(close)));
        meanwhile();
        OpLogSync::resetForTesting();
        OpLogSync::setClientFactory([this] { return client(); });
        AppData::restartForTesting();
        runTask(AppData::init());
    }
    bool refreshProfile() { return runTask(ShopProfileRefresh(RemoteShopService(client())).refresh()); }
    // What the user saved, as the screens show it and as the database holds it.
    static void expectShown(const QString &name, const char *step) {
        const std::optional<ShopProfile> &shown = AppData::shop().shop();
        EXPECT_EQ(shown ? shown->shopName.toStdString() : "<none>", name.toStdString()) << step;
        EXPECT_EQ(storedShopName().toStdString(), name.toStdString()) << step;
    }
    std::string serverShopName() { return shop().profile.value("shopName", std::string()); }
    // After the restart: a refresh keeps the queued edit; the drain puts what the server
    // lacks and, when `changedElsewhere` is set, keeps that other device's location; then a
    // refresh takes the server's profile.
    void afterTheRestart(std::mt19937 &rng, const QString &name, const std::string &changedElsewhere) {
        expectShown(name, "restarted");
        EXPECT_FALSE(refreshProfile()) << "a refresh applied the server's profile over the queued edit";
        expectShown(name, "refreshed before the drain");
        delayWorker(rng(), 30ms);
        delayAnswers(rng(), 40ms);
        drain();
        setWorkerJobDelayForTesting({});
        server.setSchedule(nullptr);
        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(serverShopName(), name.toStdString()) << "the edit never reached the server";
        if (!changedElsewhere.empty())
            EXPECT_EQ(shop().profile.value("location", std::string()), changedElsewhere) << "another device's change was undone";
        expectShown(name, "drained");
        EXPECT_TRUE(refreshProfile());
        expectShown(name, "refreshed");
        if (!changedElsewhere.empty()) EXPECT_EQ(AppData::shop().shop()->location.toStdString(), changedElsewhere);
    }
};

// A quit cuts off the profile's request after its grace, and the server never applies it.
// The row stays; after the restart it goes, and the edit is on the server.
TEST_F(ProfileResendTest, AProfileRequestCutOffUnappliedByTheQuitGoesAfterTheRestart) {
    unsigned seed = 0;
    for (const bool elsewhere : {false, true}) {
        for (int round = 0; round < 3; ++round) {
            ++seed;
            SCOPED_TRACE(testing::Message() << (elsewhere ? "changed elsewhere meanwhile" : "alone") << ", seed " << seed);
            std::mt19937 rng(seed);
            SyncTimings timings = OpLogSync::timings();
            timings.quitGrace = std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 120)(rng));
            OpLogSync::setTimings(timings);
            const std::string before = serverShopName();
            const QString name = QStringLiteral("Cut Laundry %1").arg(seed);
            savedProfile(name);
            flush();
            expectShown(name, "saved");
            const int putsBefore = shopPuts();
            server.holdNext(QStringLiteral("PUT"), kShopPath);
            delayWorker(rng(), 30ms);
            auto running = OpLogSync::drainAll();
            ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
            pause(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 20)(rng)));
            cancelSyncRequests();
            runTask(std::move(running));
            setWorkerJobDelayForTesting({});
            server.dropHeld();
            expectShown(name, "cut off");
            EXPECT_EQ(serverShopName(), before);
            EXPECT_EQ(ops().size(), 1u) << "the unapplied profile left the log";

            const std::string location = elsewhere ? "Kaneshie " + std::to_string(seed) : std::string();
            quitAndRestart([&] {
                if (elsewhere) shop().profile["location"] = location;
            });
            afterTheRestart(rng, name, location);
            EXPECT_EQ(shopPuts(), putsBefore + 2);
        }
    }
}

// The answer of the profile's request is lost during a drain: the client gives up waiting,
// the server having applied it or not. After a restart an applied request does not go
// again (it would undo another device's change made since); an unapplied one goes, and
// leaves such a change in place.
TEST_F(ProfileResendTest, AProfileRowWhoseAnswerWasLostGoesOnlyWhereTheServerLacksIt) {
    receiveTimeout = 600ms;
    unsigned seed = 0;
    for (const bool applied : {true, false}) {
        for (const bool elsewhere : {false, true}) {
            for (int round = 0; round < 2; ++round) {
                ++seed;
                SCOPED_TRACE(testing::Message() << (applied ? "applied" : "not applied") << ", "
                                                << (elsewhere ? "changed elsewhere meanwhile" : "alone") << ", seed "
                                                << seed);
                std::mt19937 rng(seed);
                const std::string before = serverShopName();
                const QString name = QStringLiteral("Lost Laundry %1").arg(seed);
                savedProfile(name);
                flush();
                expectShown(name, "saved");
                const int putsBefore = shopPuts();
                auto delays = std::make_shared<std::mt19937>(rng());
                auto lost = std::make_shared<bool>(false);
                server.setSchedule([delays, lost, applied](const RecordedRequest &request) {
                    FakeShopServer::Fate fate;
                    if (request.method == QLatin1String("PUT") && request.path == kShopPath && !std::exchange(*lost, true)) {
                        fate.dropAfterApplying = applied;
                        fate.dropUnapplied = !applied;
                        return fate;
                    }
                    fate.delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(*delays));
                    return fate;
                });
                delayWorker(rng(), 30ms);
                // A read before the request may time out on a busy machine too.
                for (int drains = 0; drains < 5 && shopPuts() == putsBefore; ++drains) drain();
                setWorkerJobDelayForTesting({});
                server.setSchedule(nullptr);
                ASSERT_EQ(shopPuts(), putsBefore + 1);
                expectShown(name, "answer lost");
                EXPECT_EQ(serverShopName(), applied ? name.toStdString() : before);
                EXPECT_EQ(ops().size(), 1u);

                const std::string location = elsewhere ? "Dzorwulu " + std::to_string(seed) : std::string();
                quitAndRestart([&] {
                    if (elsewhere) shop().profile["location"] = location;
                });
                afterTheRestart(rng, name, location);
                EXPECT_EQ(shopPuts(), putsBefore + (applied ? 1 : 2)) << "the applied profile went again";
            }
        }
    }
}

} // namespace
