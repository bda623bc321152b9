/*
 * Runs queued operations from the domains outside orders against a test server and checks what is
 * left on both sides. A typical test writes through AppData, uses flush() so the rows can be read
 * from the log, and then drain() to send them; queueRaw adds rows that the normal writes would not
 * produce. The outcome is read from ops(), the server's records and requests, and the OpLogSync
 * status. The cases separate rows that are done and leave the log, rows that stay pending for
 * another attempt, and rows that end as failed.
 */
#include "sync_fixture.h"

#include "features/branch/data/drift_branches_repository.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

using namespace corvela;
using namespace corvela::test;

namespace {

class ReplayDomainsTest : public SyncTest {
protected:
    static StaffMember member(const QString &id) {
        StaffMember m;
        m.id = id;
        m.name = QStringLiteral("Kofi Boateng");
        m.role = StaffRole::manager;
        m.phone = QStringLiteral("0209000111");
        return m;
    }
    // The read marks need the owner's id as text, both as the row's public id and as userId in the
    // payload.
    QString ownerId() const { return json::anyToText(owner.id); }
};

TEST_F(ReplayDomainsTest, CustomerDeleteRefusedForOrderHistoryRestoresTheCustomer) {
    // The order is sent first, so the server has a history for CUS-H and the delete is later the
    // only row in the log.
    AppData::recordNewOrder(order(QStringLiteral("TR-1"), 40, QStringLiteral("CUS-H")));
    drain();
    ASSERT_TRUE(ops().empty());
    AppData::customers().deleteCustomer(QStringLiteral("CUS-H"));
    flush();
    // The delete shows locally at once, before the server has been asked, so the refusal has
    // something to bring back.
    ASSERT_FALSE(AppData::customers().byId(QStringLiteral("CUS-H")));
    drain();
    EXPECT_TRUE(ops().empty()) << "the refused delete counts as done";
    EXPECT_TRUE(AppData::customers().byId(QStringLiteral("CUS-H")).has_value());
    // The row is gone from the log, so the last error is where the refusal can still be read.
    EXPECT_EQ(OpLogSync::lastError(), std::optional(QStringLiteral("Customer has order history and cannot be deleted.")));
    // Still there after a reload from the database: the soft delete was undone.
    runTask(AppData::reloadCaches(false));
    EXPECT_TRUE(AppData::customers().byId(QStringLiteral("CUS-H")).has_value());
}

// The PIN is kept in the token store under the operation's id and joined to the request on each
// attempt, so it has to survive a failed one.
TEST_F(ReplayDomainsTest, StaffPinTravelsWithEveryAttemptAndGoesOnlyAfterSuccess) {
    StaffWriteOptions withPin;
    withPin.tempPin = QStringLiteral("4321");
    AppData::staff().add(member(QStringLiteral("ST-1")), withPin);
    flush();
    const QString opId = ops().front().opId;
    // The payload stays in the log until the row is done, so the PIN must not be part of it.
    EXPECT_FALSE(ops().front().payloadJson.contains(QStringLiteral("4321")));
    ASSERT_EQ(runTask(AuthTokenStore().readPendingPin(opId)), std::optional(QStringLiteral("4321")));
    // A 503 keeps the row for another attempt. Dropping the PIN here would make the second request
    // create the member without it.
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/staff"), 503);
    drain();
    EXPECT_EQ(runTask(AuthTokenStore().readPendingPin(opId)), std::optional(QStringLiteral("4321")));
    drain();
    const auto sent = server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/staff"));
    // One request got the 503 and one was accepted; both must carry the same PIN.
    ASSERT_EQ(sent.size(), 2);
    for (const RecordedRequest &r : sent) EXPECT_EQ(r.json()["tempPin"], "4321");
    EXPECT_EQ(runTask(AuthTokenStore().readPendingPin(opId)), std::nullopt);
    EXPECT_TRUE(serverRecord(shop().staff, QStringLiteral("ST-1")).contains("pinHash"));
}

TEST_F(ReplayDomainsTest, AttendanceRowsReachTheServerAndOnesWithoutStaffFail) {
    AppData::staff().add(member(QStringLiteral("ST-2")));
    flush();
    AttendanceSettings settings;
    const AttendanceLog opened =
        runTask(AppData::staff().clockIn(QStringLiteral("ST-2"), settings, QDateTime::currentDateTimeUtc().addSecs(-3600)));
    runTask(AppData::staff().clockOut(opened.id, QDateTime::currentDateTimeUtc(), std::nullopt));
    // A copy of the clock-in with its own id and no staffId, so its failure cannot be mistaken for
    // that of the real record.
    Json orphan = opened.toJson();
    orphan["id"] = "AT-ORPHAN";
    orphan.erase("staffId");
    queueRaw(QStringLiteral("OP-ORPHAN"), QStringLiteral("attendance"), QStringLiteral("AT-ORPHAN"),
             QStringLiteral("clockIn"), orphan);
    drain();
    // Clock-in and clock-out share one record id, so a filled clockOutAt on the server shows that
    // the second operation arrived as well.
    const Json record = serverRecord(shop().attendance, opened.id);
    ASSERT_TRUE(record.is_object());
    EXPECT_TRUE(record.contains("clockOutAt") && !record["clockOutAt"].is_null());
    // Only the orphan is left: its failure did not stop the valid rows in the same drain.
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops().front().state, QStringLiteral("failed"));
    EXPECT_EQ(ops().front().lastError,
              std::optional(QStringLiteral("An older attendance record needs a staff identity before syncing.")));
}

TEST_F(ReplayDomainsTest, SettingsColoursAndProfileReachTheServer) {
    AttendanceSettings settings;
    settings.shiftStart = QStringLiteral("08:00");
    settings.shiftEnd = QStringLiteral("17:00");
    runTask(AppData::attendanceSettings().save(settings));
    // The second preset, whose id is expected on the server as "honey" below.
    ShopAppearance colours = ShopAppearance::presets().at(1).second;
    runTask(AppData::appearance().save(colours));
    ShopProfile profile;
    profile.shopName = QStringLiteral("Bright Laundry");
    profile.phone = QStringLiteral("0240000001");
    AppData::shop().save(profile);
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_EQ(shop().attendanceSettings["shiftStart"], "08:00");
    EXPECT_EQ(shop().appearance["presetId"], "honey");
    EXPECT_EQ(AppData::appearance().appearance()->revision, 1) << "the acknowledged revision";
    EXPECT_EQ(shop().profile["shopName"], "Bright Laundry");
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
}

TEST_F(ReplayDomainsTest, ReadMarksRefusedAsABatchGoOneByOneAndOtherUsersWait) {
    Json notice = Json::object();
    notice["id"] = "N-1";
    notice["title"] = "t";
    notice["message"] = "m";
    shop().notifications.push_back(notice);
    notice["id"] = "N-2";
    // push_back stored a copy of the first notice, so changing the id and pushing again gives two
    // separate notices.
    shop().notifications.push_back(notice);
    Json mine = Json::object();
    mine["userId"] = ownerId().toStdString();
    // The server has no N-GONE, which makes it refuse the whole batch although N-1 and N-2 exist.
    mine["ids"] = Json::array({"N-1", "N-GONE", "N-2"});
    queueRaw(QStringLiteral("OP-N1"), QStringLiteral("notifications"), ownerId(), QStringLiteral("read"), mine);
    Json theirs = mine;
    // This row belongs to a user who is not signed in here, so it must wait without using up an
    // attempt.
    theirs["userId"] = "USR-OTHER";
    queueRaw(QStringLiteral("OP-N2"), QStringLiteral("notifications"), QStringLiteral("USR-OTHER"),
             QStringLiteral("read"), theirs);
    drain();
    EXPECT_FALSE(op(QStringLiteral("OP-N1")));
    // One request for the batch of three ids, then one for each id: 1 + 3 = 4. The single refusal
    // of N-GONE does not keep the row in the log.
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/notifications/read")).size(), 4);
    for (const Json &n : shop().notifications) EXPECT_FALSE(n["readAt"].is_null());
    ASSERT_TRUE(op(QStringLiteral("OP-N2")));
    EXPECT_EQ(op(QStringLiteral("OP-N2"))->attempts, 0);
    EXPECT_EQ(op(QStringLiteral("OP-N2"))->state, QStringLiteral("pending"));
}

TEST_F(ReplayDomainsTest, UnknownDomainFailsAndDeletesOfGoneRecordsAreDone) {
    queueRaw(QStringLiteral("OP-R"), QStringLiteral("reports"), QStringLiteral("R-1"), QStringLiteral("update"),
             Json::object());
    // With false the add is not queued, so the server never hears of BR-Y; the same holds for ST-Y
    // below. Their deletes then meet records the server does not have.
    AppData::branches().add(Branch{QStringLiteral("BR-Y"), QStringLiteral("Osu")}, false);
    AppData::branches().remove(QStringLiteral("BR-Y"));
    AppData::staff().add(member(QStringLiteral("ST-Y")), StaffWriteOptions{false});
    flush();
    AppData::staff().remove(QStringLiteral("ST-Y"));
    flush();
    drain();
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops().front().state, QStringLiteral("failed"));
    EXPECT_EQ(ops().front().lastError, std::optional(QStringLiteral("Unsupported sync operation: reports")));
    // The two deletes count as completed, the failed reports row does not.
    EXPECT_EQ(OpLogSync::completedRevision(), 2);
}

// A transport failure without an HTTP status (here a refused certificate) is retried
// with back-off, not taken as the server's refusal.
TEST_F(ReplayDomainsTest, ATransportFailureWithoutStatusIsRetried) {
    // Without the extra CA certificate the client does not trust the test server, so the
    // connection fails before any HTTP status exists.
    OpLogSync::setClientFactory([this] {
        HttpOptions untrusted = options();
        untrusted.extraCaCertPath.clear();
        return ApiClient(untrusted);
    });
    OpLogSync::start();
    OpLogSync::stop();
    AppData::customers().add(customer(QStringLiteral("CUS-T")));
    flush();
    drain();
    ASSERT_EQ(ops().size(), 1u);
    // Pending with one attempt counted, not failed: the server never gave a verdict on this row.
    EXPECT_EQ(ops().front().state, QStringLiteral("pending"));
    EXPECT_EQ(ops().front().attempts, 1);
    EXPECT_TRUE(OpLogSync::isBackingOff());
    EXPECT_TRUE(OpLogSync::lastError().has_value());
    // With the trusted client back, the same row goes through without being queued again.
    OpLogSync::setClientFactory([this] { return client(); });
    drain();
    EXPECT_TRUE(ops().empty());
}

// An answer that the local models refuse fails only its own row, for review.
TEST_F(ReplayDomainsTest, AnAnswerTheModelsRefuseFailsItsRowAndTheDrainGoesOn) {
    runTask(AppData::appearance().save(ShopAppearance::presets().at(2).second));
    // Queued behind the appearance row, to show that the drain carries on after that row fails.
    AppData::customers().add(customer(QStringLiteral("CUS-AFTER")));
    flush();
    Json bad = Json::object();
    // The status is 200, so only the content of the answer can make the row fail.
    bad["data"] = {{"presetId", "neon"}, {"primaryColor", "#123"}};
    server.respondNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/appearance"), 200,
                       QByteArray::fromStdString(bad.dump()));
    drain();
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops().front().domain, QStringLiteral("appearance"));
    EXPECT_EQ(ops().front().state, QStringLiteral("failed"));
    EXPECT_TRUE(ops().front().lastError.has_value());
    EXPECT_TRUE(serverRecord(shop().customers, QStringLiteral("CUS-AFTER")).is_object());
    // The server was reachable and answered, so the sync as a whole does not slow down for one bad
    // row.
    EXPECT_FALSE(OpLogSync::isBackingOff());
    EXPECT_EQ(OpLogSync::lastError(), ops().front().lastError);
}

// A profile update answered 500, 502 or 504 may have been stored behind the answer. Its
// next attempts send only what the server lacks, judged against the server's profile from
// before the first attempt, so another device's change made after a failure stays: also
// when the update was stored, and also after several attempts that failed unstored.
TEST_F(ReplayDomainsTest, AProfileUpdateAnsweredWithAServerErrorNeverUndoesAnotherDevicesChange) {
    const QString path = QStringLiteral("/api/v1/shop");
    struct Case {
        int status;
        // True when the server applies the update before it answers with the error, false when it
        // drops it.
        bool stored;
        int failures;
    };
    const Case cases[] = {{502, true, 1}, {504, true, 1}, {500, true, 1}, {502, false, 1}, {504, false, 2},
                          {500, false, 3}};
    // Goes into the shop name and the location, so a value left from an earlier round cannot
    // satisfy this round's checks.
    int round = 0;
    for (const Case &c : cases) {
        ++round;
        SCOPED_TRACE(testing::Message() << c.status << (c.stored ? " stored" : " not stored") << ", failures "
                                        << c.failures);
        // Starts from the local profile, which after the first round already holds the other
        // device's last location. The payload therefore carries an outdated location once that
        // device changes it again.
        ShopProfile profile = AppData::shop().shop().value_or(ShopProfile{});
        profile.phone = QStringLiteral("0240000001");
        profile.shopName = QStringLiteral("Bright Laundry %1").arg(round);
        AppData::shop().save(profile);
        flush();
        const std::string elsewhere = "Kaneshie " + std::to_string(round);
        // Requests add up over the rounds, so each round counts from its own start.
        const int putsBefore = shopPuts();
        for (int attempt = 0; attempt < c.failures; ++attempt) {
            if (c.stored) server.failAfterApplyingNext(QStringLiteral("PUT"), path, c.status);
            else server.failNext(QStringLiteral("PUT"), path, c.status);
            drain();
            ASSERT_EQ(ops().size(), 1u) << "the failed update left the log";
            EXPECT_EQ(ops().front().state, QStringLiteral("pending"));
            // Each drain makes exactly one attempt; more would use up the prepared failure and
            // reach the server normally.
            ASSERT_EQ(shopPuts(), putsBefore + attempt + 1);
            // Another device changes the location once the first attempt has failed.
            if (attempt == 0) shop().profile["location"] = elsewhere;
        }
        drain();
        EXPECT_TRUE(ops().empty());
        EXPECT_EQ(shop().profile["shopName"], profile.shopName.toStdString());
        EXPECT_EQ(shop().profile["location"], elsewhere) << "another device's change was undone";
        // A stored update needs no further request: {502, true, 1} gives 1 PUT. An unstored one
        // needs one more that succeeds: {504, false, 2} gives 2 + 1 = 3.
        EXPECT_EQ(shopPuts(), putsBefore + c.failures + (c.stored ? 0 : 1)) << "a stored update went again";
        ASSERT_TRUE(AppData::shop().shop());
        EXPECT_EQ(AppData::shop().shop()->location.toStdString(), elsewhere);
        // The server's profile from before the first attempt is noted in sync_state under this
        // prefix, and must be cleared once the row is done.
        const std::optional<SqlValue> notes = runTask(AppData::db().read([](DbConnection &db) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_state WHERE key LIKE 'shop_profile_sent_v1:%'"));
        }));
        // The -1 makes a query without a result fail the check instead of passing as zero notes.
        EXPECT_EQ(notes ? std::get<qint64>(*notes) : -1, 0) << "the note outlived its row";
    }
}

TEST_F(ReplayDomainsTest, StaffSessionKeepsACustomerCreateNamedByAQueuedOrder) {
    AppData::setStaffSessionFacts(QStringLiteral("USR-1"), QStringLiteral("sales"));
    AppData::customers().add(customer(QStringLiteral("CUS-S")));
    flush();
    ASSERT_TRUE(ops().empty()) << "a staff session queues no customer of its own";
    // Put into the log directly, because a staff session would not queue it.
    queueRaw(QStringLiteral("OP-C"), QStringLiteral("customers"), QStringLiteral("CUS-S"), QStringLiteral("create"),
             customer(QStringLiteral("CUS-S")).toJson());
    Order o = order(QStringLiteral("TR-S"), 10, QStringLiteral("CUS-S"));
    queueRaw(QStringLiteral("OP-O"), QStringLiteral("orders"), QStringLiteral("TR-S"), QStringLiteral("update"),
             o.toJson());
    // The failed order update stays in the log, so the customer row can be examined while an order
    // still names it.
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/orders/mobile/TR-S"), 503);
    drain();
    // The row must still exist with no attempt made: it is neither sent by itself nor thrown away.
    EXPECT_EQ(op(QStringLiteral("OP-C"))->attempts, 0) << "it reaches the server inside its order";
    EXPECT_TRUE(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/customers")).isEmpty());
}

} // namespace
