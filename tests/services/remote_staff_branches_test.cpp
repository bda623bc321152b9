#include "remote_fixture.h"

#include "features/branch/data/remote_branches_service.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/staff/data/remote_attendance_service.h"
#include "features/staff/data/remote_staff_service.h"

using namespace corvela;
using namespace corvela::test;

namespace {

using RemoteStaffTest = RemoteTest;

TEST_F(RemoteStaffTest, MembersTravelWithTheirPublicIdAndANonEmptyPin) {
    RemoteStaffService service(client());
    const StaffMember kofi = member(QStringLiteral("ST-1A2B3C4D"));

    struct Case {
        std::optional<QString> pin;
        bool sent;
    };
    const Case cases[] = {{std::nullopt, false}, {QString(), false}, {QStringLiteral("123456"), true}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pin.value_or(QStringLiteral("<none>")).toStdString());
        const QString key = QStringLiteral("OP-%1").arg(++n);
        const StaffMember echo = n == 1 ? runTask(service.create(kofi, key, c.pin)) : runTask(service.update(kofi, key, c.pin));
        EXPECT_EQ(echo, kofi);
        Json expected = kofi.toJson();
        expected["publicId"] = "ST-1A2B3C4D";
        if (c.sent) expected["tempPin"] = "123456";
        EXPECT_EQ(server.requests().last().json(), expected);
    }
    // The server keeps only the hash, and answers with it; the member read has no trace of it.
    EXPECT_TRUE(shop().staff[0].contains("pinHash"));
    EXPECT_EQ(runTask(service.get(kofi.id)), kofi);

    runTask(service.remove(kofi.id, QStringLiteral("OP-9")));
    EXPECT_TRUE(shop().staff.empty());
}

TEST_F(RemoteStaffTest, AttendanceBodiesAreTheCallersAndAnswersReadAsRecords) {
    RemoteAttendanceService attendance(client());
    RemoteStaffService staff(client());
    const AttendanceLog open = record(QStringLiteral("AT-1A2B3C4D"), QStringLiteral("ST-1A2B3C4D"));

    EXPECT_EQ(runTask(attendance.clockIn(open.toJson(), QStringLiteral("OP-1"))), open);
    EXPECT_EQ(server.requests().last().json(), open.toJson());

    AttendanceLog closed = open;
    closed.clockOutAt = open.clockInAt->addSecs(8 * 3600);
    closed.status = AttendanceStatus::completed;
    closed.checkOut = QStringLiteral("4:00 PM");
    EXPECT_EQ(runTask(attendance.clockOut(open.id, closed.toJson(), QStringLiteral("OP-2"))), closed);
    EXPECT_EQ(runTask(attendance.history(QStringLiteral("ST-1A2B3C4D"))), QList<AttendanceLog>{closed});

    // The free-form record comes back as the server's data object.
    Json freeForm = Json::parse(R"({"id": "AT-2", "staffId": "ST-1A2B3C4D", "note": "manual"})");
    EXPECT_EQ(runTask(staff.logAttendance(freeForm, QStringLiteral("OP-3"))), freeForm);

    AttendanceSettings settings;
    settings.shiftStart = QStringLiteral("08:00");
    settings.shiftEnd = QStringLiteral("17:00");
    settings.requireEarlyReason = true;
    settings.revision = 3;
    EXPECT_EQ(runTask(attendance.saveSettings(settings.toJson(), QStringLiteral("OP-4"))), settings);
    EXPECT_EQ(runTask(attendance.settings()), settings);
}

using RemoteBranchesTest = RemoteTest;

TEST_F(RemoteBranchesTest, BranchesGoWithTheirPublicIdAndComeBackAlike) {
    RemoteBranchesService service(client());
    const Branch osu = branch(QStringLiteral("BR-1A2B3C4D"));
    EXPECT_EQ(runTask(service.create(osu, QStringLiteral("OP-1"))), osu);
    Json expected = osu.toJson();
    expected["publicId"] = "BR-1A2B3C4D";
    EXPECT_EQ(server.requests().last().json(), expected);

    Branch renamed = osu;
    renamed.name = QStringLiteral("Osu Mall");
    EXPECT_EQ(runTask(service.update(renamed, QStringLiteral("OP-2"))), renamed);
    EXPECT_EQ(runTask(service.get(osu.id)), renamed);
    runTask(service.remove(osu.id, QStringLiteral("OP-3")));
    EXPECT_TRUE(runTask(service.list()).isEmpty());
}

TEST_F(RemoteBranchesTest, ShopProfileGoesUnderTheServersKeys) {
    RemoteShopService service(client());
    ShopProfile profile;
    profile.ownerName = QStringLiteral("Esi Owusu");
    profile.email = QStringLiteral("esi@example.com");
    profile.phone = QStringLiteral("0302000111");
    profile.shopName = QStringLiteral("Fresh Fold");
    profile.location = QStringLiteral("Accra");
    profile.businessType = QStringLiteral("Laundry");
    profile.registrationNumber = QStringLiteral("BN-1");
    profile.operatingHours = QStringLiteral("8-6");
    profile.taxRate = 0.15;

    EXPECT_EQ(runTask(service.update(profile)), profile);
    EXPECT_EQ(server.requests().last().body,
              QByteArray(R"({"shopName":"Fresh Fold","ownerName":"Esi Owusu","location":"Accra","businessType":)"
                         R"("Laundry","registrationNumber":"BN-1","operatingHours":"8-6","email":"esi@example.com",)"
                         R"("phoneNumber":"0302000111","taxRate":0.15})"));
    EXPECT_EQ(runTask(service.fetch()), profile);

    // An answer without a profile gives back the one sent.
    server.respondNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop"), 200, R"({"message": "Saved"})");
    ShopProfile other = profile;
    other.shopName = QStringLiteral("Other");
    EXPECT_EQ(runTask(service.update(other)), other);
}

} // namespace
