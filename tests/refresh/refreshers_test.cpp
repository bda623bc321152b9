/*
 * Runs the branch, attendance and shop profile refreshes against the fake server and checks which
 * side wins for each record. A test seeds the device through AppData and the server through
 * shop(), runs a refresh to its end, then reads the result back through AppData. A record with an
 * operation queued here keeps the device's version, and an answer overtaken by a change here or by
 * an account switch is dropped. The race tests hold a GET, wait until the server has it, make the
 * change, and only then release it.
 */
#include "refresh_fixture.h"

#include "features/branch/data/branch_refresh.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/data/shop_profile_refresh.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_refresh.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kBranches = QStringLiteral("/api/v1/shop/branches");

class RefreshersTest : public RefreshTest {
protected:
    static Branch branch(const QString &id, const QString &name) {
        Branch b;
        b.id = id;
        b.name = name;
        b.address = QStringLiteral("Ring Road");
        return b;
    }
    static StaffMember member(const QString &id, const QString &name) {
        StaffMember m;
        m.id = id;
        m.name = name;
        m.role = StaffRole::sales;
        m.phone = QStringLiteral("0209000111");
        return m;
    }
    // The stored time and the shown text name the same minute, 07:31 and 7:31 AM, and staffId
    // points at the ST-1 that the tests put on the server.
    static AttendanceLog shift(const QString &id) {
        AttendanceLog log;
        log.id = id;
        log.staffId = QStringLiteral("ST-1");
        log.clockInAt = QDateTime(QDate(2026, 12, 14), QTime(7, 31), Qt::UTC);
        log.checkIn = QStringLiteral("7:31 AM");
        return log;
    }
    // Replaces the server's whole list, so a branch left out of the call counts as deleted there.
    void serverBranches(std::initializer_list<Branch> list) {
        shop().branches = Json::array();
        for (const Branch &b : list) shop().branches.push_back(b.toJson());
    }
    static QString branchName(const QString &id) {
        const auto b = AppData::branches().byId(id);
        return b ? b->name : QStringLiteral("<none>");
    }
    BranchRefresh branchRefresh() { return BranchRefresh(RemoteBranchesService(client())); }
    // Takes the refresher by value, so it lives in this coroutine's frame until the fetch ends,
    // even when the caller passes a temporary and keeps the task while the answer is held.
    static QCoro::Task<bool> run(BranchRefresh refresh) { co_return co_await refresh.refresh(); }
};

TEST_F(RefreshersTest, BranchesMirrorTheServerButKeepEveryQueuedBranch) {
    for (const Branch &b : {branch("BR-1", "Old name"), branch("BR-GONE", "Closed"), branch("BR-EDIT", "Local edit"),
                            branch("BR-NEW", "Not yet sent")})
        AppData::branches().add(b, false);
    flush();
    // The adds above log nothing, so these two raw operations are the whole queue, and the 2
    // checked at the end means that the refresh added none.
    queueRaw(QStringLiteral("op-edit"), QStringLiteral("branches"), QStringLiteral("BR-EDIT"), QStringLiteral("update"),
             branch(QStringLiteral("BR-EDIT"), QStringLiteral("Local edit")).toJson());
    queueRaw(QStringLiteral("op-new"), QStringLiteral("branches"), QStringLiteral("BR-NEW"), QStringLiteral("create"),
             branch(QStringLiteral("BR-NEW"), QStringLiteral("Not yet sent")).toJson());
    // BR-GONE and BR-NEW are both missing from this list; only the queued create tells a branch
    // not yet sent from one deleted on the server.
    serverBranches({branch("BR-1", "Server name"), branch("BR-2", "Opened on the server"),
                    branch("BR-EDIT", "Server's older copy")});

    EXPECT_TRUE(runTask(run(branchRefresh())));
    EXPECT_EQ(branchName("BR-1"), "Server name");
    EXPECT_EQ(branchName("BR-2"), "Opened on the server");
    EXPECT_EQ(branchName("BR-GONE"), "<none>") << "deleted on the server, unchanged here";
    EXPECT_EQ(branchName("BR-EDIT"), "Local edit") << "its update is still queued";
    EXPECT_EQ(branchName("BR-NEW"), "Not yet sent") << "its create is still queued";
    EXPECT_EQ(ops().size(), 2u) << "the refresh queues nothing";
    // What the repository shows is what the database holds.
    runTask(AppData::reloadCaches(false));
    EXPECT_EQ(branchName("BR-GONE"), "<none>");
    EXPECT_EQ(branchName("BR-2"), "Opened on the server");
}

// Each case makes the held branch list stale in another way; the refresh must then report false
// and leave BR-S out.
TEST_F(RefreshersTest, BranchListMadeStaleWhileFetchedChangesNothing) {
    struct Case {
        const char *name;
        std::function<void(RefreshersTest &)> meanwhile;
    };
    const QList<Case> cases{
        {"a local branch edit", [](RefreshersTest &) { AppData::branches().add(branch("BR-L", "Local"), true); }},
        {"an operation replayed by the sync engine",
         [](RefreshersTest &) {
             // This touches no branch: the replay of an operation of another kind is enough to
             // make the list stale.
             AppData::recordNewOrder(order(QStringLiteral("TR-9")));
             drain();
         }},
        {"another shop signed in", [](RefreshersTest &t) { t.switchToOtherShop(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeClient();
        openClient();
        serverBranches({branch("BR-S", "From the server")});
        server.holdNext(QStringLiteral("GET"), kBranches);
        // A QCoro task starts at once, so the request goes out while the task is only kept here.
        // The wait below makes sure it has reached the server before the change is made; a change
        // made earlier would not be one during the fetch.
        auto refresh = run(branchRefresh());
        ASSERT_TRUE(waitHeld());
        c.meanwhile(*this);
        server.releaseHeld();
        bool applied = true;
        try {
            applied = runTask(std::move(refresh));
        } catch (const ApiError &e) {
            applied = false; // the account switch may surface as the client's own check
            EXPECT_EQ(e.code(), ApiError::kShopChanged);
        }
        EXPECT_FALSE(applied);
        // After the account switch this reads the new shop's branches, where the old shop's list
        // must not turn up.
        EXPECT_EQ(branchName("BR-S"), "<none>");
    }
}

// Staff are merged, not mirrored: ST-3, unknown to the server, stays, whereas a branch missing
// there with nothing queued is removed.
TEST_F(RefreshersTest, AttendanceTakesServerStaffExceptQueuedOnesAndStoresRulesAndHistory) {
    AppData::staff().add(member(QStringLiteral("ST-1"), QStringLiteral("Local Ama")), {false, {}, {}});
    AppData::staff().add(member(QStringLiteral("ST-2"), QStringLiteral("Queued Kofi")), {false, {}, {}});
    AppData::staff().add(member(QStringLiteral("ST-3"), QStringLiteral("Only here")), {false, {}, {}});
    flush();
    queueRaw(QStringLiteral("op-st2"), QStringLiteral("staff"), QStringLiteral("ST-2"), QStringLiteral("update"),
             member(QStringLiteral("ST-2"), QStringLiteral("Queued Kofi")).toJson());
    for (const StaffMember &m : {member("ST-1", "Server Ama"), member("ST-2", "Server Kofi"), member("ST-4", "New Esi")})
        shop().staff.push_back(m.toJson());
    AttendanceSettings rules;
    rules.shiftStart = QStringLiteral("07:30");
    rules.shiftEnd = QStringLiteral("17:00");
    shop().attendanceSettings = rules.toJson();
    shop().attendance.push_back(shift(QStringLiteral("AT-1")).toJson());

    runTask(AttendanceRefresh(client()).refresh());
    const auto name = [](const char *id) {
        const auto m = AppData::staff().byId(QString::fromLatin1(id));
        return m ? m->name : QStringLiteral("<none>");
    };
    EXPECT_EQ(name("ST-1"), "Server Ama");
    EXPECT_EQ(name("ST-2"), "Queued Kofi");
    EXPECT_EQ(name("ST-3"), "Only here");
    EXPECT_EQ(name("ST-4"), "New Esi");
    ASSERT_TRUE(AppData::attendanceSettings().settings());
    EXPECT_EQ(AppData::attendanceSettings().settings()->shiftStart, "07:30");
    ASSERT_EQ(AppData::staff().attendance().size(), 1);
    EXPECT_EQ(AppData::staff().attendance().front().id, "AT-1");
    // The one operation is op-st2; neither the local adds nor the refresh logged anything.
    EXPECT_EQ(ops().size(), 1u);
}

TEST_F(RefreshersTest, AttendanceOfTheOldShopNeverReachesTheNewOne) {
    shop().staff.push_back(member(QStringLiteral("ST-1"), QStringLiteral("Old shop's Ama")).toJson());
    shop().attendance.push_back(shift(QStringLiteral("AT-OLD")).toJson());
    // Only the history read is held, so the switch comes while the refresh is part way through
    // with the old shop's data.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/attendance/history"));
    auto refresh = AttendanceRefresh(client()).refresh();
    ASSERT_TRUE(waitHeld());
    switchToOtherShop();
    releaseAcrossSwitch(std::move(refresh));
    // Both reads are of the new shop's data, so a staff member or shift written after the switch
    // would show up here.
    EXPECT_FALSE(AppData::staff().byId(QStringLiteral("ST-1")));
    EXPECT_TRUE(AppData::staff().attendance().isEmpty());
}

TEST_F(RefreshersTest, ShopProfileAppliesOnlyWhileNoProfileChangeIsQueuedOrMade) {
    ShopProfile server1;
    server1.shopName = QStringLiteral("Server Laundry");
    server1.phone = QStringLiteral("0240000001");
    shop().profile = server1.toJson();
    const auto refresh = [this] { return ShopProfileRefresh(RemoteShopService(client())).refresh(); };

    EXPECT_TRUE(runTask(refresh()));
    ASSERT_TRUE(AppData::shop().shop());
    EXPECT_EQ(AppData::shop().shop()->shopName, "Server Laundry");

    // A save made while the profile is fetched wins.
    ShopProfile local = *AppData::shop().shop();
    local.shopName = QStringLiteral("Typed meanwhile");
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"));
    auto held = refresh();
    ASSERT_TRUE(waitHeld());
    // Saved without queueing, so the log gives no sign of it; the refresh has to notice the save
    // itself.
    AppData::shop().save(local, false);
    server.releaseHeld();
    EXPECT_FALSE(runTask(std::move(held)));
    EXPECT_EQ(AppData::shop().shop()->shopName, "Typed meanwhile");

    // A queued profile change: not even fetched.
    AppData::shop().save(local, true);
    flush();
    // The two runs above asked for this same path, and their requests would make the emptiness
    // check below fail.
    server.clearRequests();
    EXPECT_FALSE(runTask(refresh()));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop")).isEmpty());
    EXPECT_EQ(AppData::shop().shop()->shopName, "Typed meanwhile");
}

} // namespace
