/*
 * Checks how a StaffMember travels to JSON and back with its nested attendance records, and also
 * covers role and status names, the profile line and generated ids. sampleMember() gives each
 * written field a value other than its default, so a field lost on either side breaks the round
 * trip. Reading fills in defaults for missing or null keys and for unknown role and status names,
 * but throws TypeError when attendance is not a list.
 */
#include "core/json/json_read.h"
#include "features/staff/models/staff_member.h"
#include "iso_instant.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace corvela;

namespace {

// Holds three kinds of attendance record: one finished, one still open, and one with neither id
// nor clock-in. The shift runs from 22:00 to 06:00, so it crosses midnight.
StaffMember sampleMember() {
    AttendanceSettings settings;
    settings.shiftStart = QStringLiteral("22:00");
    settings.shiftEnd = QStringLiteral("06:00");
    settings.requireEarlyReason = true;
    const AttendanceLog open = AttendanceLog::start(utc("2025-03-03T22:01:00Z"), QStringLiteral("AT-00000002"), settings,
                                                    QStringLiteral("ST-1A2B3C4D"), QStringLiteral("Kofi Mensah"));
    // Lasts seven hours, from 22:00Z on 2 March to 05:00Z on 3 March. In a zone at UTC+0 such as
    // Africa/Accra that ends one hour before shiftEnd, and since requireEarlyReason is set,
    // finish() is given a reason.
    const AttendanceLog done =
        AttendanceLog::start(utc("2025-03-02T22:00:00Z"), QStringLiteral("AT-00000001"), settings,
                             QStringLiteral("ST-1A2B3C4D"), QStringLiteral("Kofi Mensah"))
            .finish(utc("2025-03-03T05:00:00Z"), QStringLiteral("Fever"));
    // Shows that a status survives the round trip without a clock-in. timeZone and reasonRequired
    // are left alone because reading resets both on such a record, and the comparison in RoundTrip
    // would then fail.
    AttendanceLog unidentified;
    unidentified.status = AttendanceStatus::late;

    StaffMember m;
    m.id = QStringLiteral("ST-1A2B3C4D");
    m.name = QStringLiteral("Kofi Mensah");
    m.role = StaffRole::manager;
    m.status = StaffStatus::onShift;
    m.email = QStringLiteral("kofi@example.com");
    m.phone = QStringLiteral("+233201234567");
    m.workLocation = QStringLiteral("Osu counter");
    m.branchPublicId = QStringLiteral("BR-7F00AA12");
    m.joinedDate = QStringLiteral("Jan 2024");
    m.shiftNote = QStringLiteral("Night desk");
    m.performanceRating = 4.6;
    m.shiftReliability = 97;
    m.reliabilityLabel = QStringLiteral("Reliability");
    m.reliabilityNote = QStringLiteral("Last 30 days");
    m.metric1Label = QStringLiteral("Orders");
    m.metric1Value = QStringLiteral("128");
    m.metric2Label = QStringLiteral("Rating");
    m.metric2Value = QStringLiteral("4.6");
    m.attendance = {done, open, unidentified};
    m.deactivated = true;
    return m;
}

TEST(StaffMember, JsonHasTwentyKeysInOrder) {
    const Json j = sampleMember().toJson();
    std::vector<std::string> keys;
    // The expected order is not alphabetical (email follows status), so this also relies on a Json
    // type that keeps keys in the order they were inserted.
    for (const auto &item : j.items()) keys.push_back(item.key());
    const std::vector<std::string> expected{
        "id", "name", "role", "status", "email", "phone", "workLocation", "branchPublicId", "joinedDate",
        "shiftNote", "performanceRating", "shiftReliability", "reliabilityLabel", "reliabilityNote",
        "metric1Label", "metric1Value", "metric2Label", "metric2Value", "attendance", "deactivated"};
    EXPECT_EQ(keys, expected); // and so never a PIN
    EXPECT_EQ(j["role"], "manager");
    EXPECT_EQ(j["status"], "onShift");
    // The kind of number is checked apart from its value, because 97 and 97.0 compare equal in
    // JSON.
    EXPECT_TRUE(j["performanceRating"].is_number_float());
    EXPECT_TRUE(j["shiftReliability"].is_number_integer());
    EXPECT_EQ(j["attendance"].size(), 3u);
    EXPECT_EQ(j["attendance"][0]["id"], "AT-00000001");

    // Empty texts are still written.
    const Json empty = StaffMember{}.toJson();
    EXPECT_EQ(empty.size(), 20u);
    EXPECT_EQ(empty["email"], "");
    // Comparing the dumped text tells 0.0 from 0, which comparing the values would not.
    EXPECT_EQ(empty["performanceRating"].dump(), "0.0");
}

TEST(StaffMember, RoundTrip) {
    const StaffMember m = sampleMember();
    EXPECT_EQ(StaffMember::fromJson(m.toJson()), m);
    EXPECT_EQ(StaffMember::fromJson(StaffMember{}.toJson()), StaffMember{});
    // A record without a clock-in comes back in the default zone with no reason rule.
    StaffMember odd;
    odd.attendance.append(AttendanceLog{});
    odd.attendance.front().timeZone = QStringLiteral("Asia/Tokyo");
    odd.attendance.front().reasonRequired = true;
    const StaffMember back = StaffMember::fromJson(odd.toJson());
    EXPECT_EQ(back.attendance.front().timeZone, QStringLiteral("Africa/Accra"));
    EXPECT_FALSE(back.attendance.front().reasonRequired);
}

TEST(StaffMember, EmptyMapGivesDefaults) {
    const StaffMember m = StaffMember::fromJson(Json::object());
    // Ties the reader's defaults to those of the struct, so changing one alone fails here; the
    // lines below then fix the values themselves.
    EXPECT_EQ(m, StaffMember{});
    EXPECT_EQ(m.branchPublicId, QStringLiteral("BR-MAIN"));
    EXPECT_EQ(m.role, StaffRole::sales);
    EXPECT_EQ(m.status, StaffStatus::active);
    EXPECT_EQ(m.performanceRating, 0.0);
    EXPECT_EQ(m.shiftReliability, 0);
    EXPECT_TRUE(m.attendance.isEmpty());
    EXPECT_FALSE(m.deactivated);
    EXPECT_TRUE(m.name.isEmpty() && m.id.isEmpty() && m.metric2Value.isEmpty());
}

TEST(StaffMember, RoleNames) {
    struct Case {
        // Without a value it stands for a missing name, which is a different input from the empty
        // string, though both give sales.
        std::optional<const char *> name;
        StaffRole role;
    };
    // Names match exactly, so "Manager" and "MANAGER" fall back to sales. shiftManager is the one
    // other name that gives manager; leadOperator, washer and the rest end up as sales.
    const Case cases[] = {
        {"manager", StaffRole::manager},       {"sales", StaffRole::sales},
        {"auditing", StaffRole::auditing},     {"Manager", StaffRole::sales},
        {"MANAGER", StaffRole::sales},         {"shiftManager", StaffRole::manager},
        {"leadOperator", StaffRole::sales},    {"frontDesk", StaffRole::sales},
        {"logistics", StaffRole::sales},       {"qualityControl", StaffRole::sales},
        {"maintenance", StaffRole::sales},     {"washer", StaffRole::sales},
        {"driver", StaffRole::sales},          {"counter", StaffRole::sales},
        {"", StaffRole::sales},                {std::nullopt, StaffRole::sales},
    };
    for (const Case &c : cases) {
        const std::optional<QString> name = c.name ? std::optional(QString::fromLatin1(*c.name)) : std::nullopt;
        EXPECT_EQ(staffRoleFromName(name), c.role) << (c.name ? *c.name : "(none)");
    }
    EXPECT_EQ(staffRoleLabel(StaffRole::auditing), QStringLiteral("Auditing"));
}

TEST(StaffMember, StatusNames) {
    EXPECT_EQ(staffStatusFromName(QStringLiteral("onShift")), StaffStatus::onShift);
    EXPECT_EQ(staffStatusFromName(QStringLiteral("offShift")), StaffStatus::offShift);
    EXPECT_EQ(staffStatusFromName(QStringLiteral("OnShift")), StaffStatus::active);
    // "On Shift" is the label from staffStatusLabel(), not the stored name onShift, so the label
    // cannot be read back as that status.
    EXPECT_EQ(staffStatusFromName(QStringLiteral("On Shift")), StaffStatus::active);
    EXPECT_EQ(staffStatusFromName(std::nullopt), StaffStatus::active);
    EXPECT_EQ(staffStatusLabel(StaffStatus::offShift), QStringLiteral("Off Shift"));
    EXPECT_EQ(staffStatusLabel(StaffStatus::onShift), QStringLiteral("On Shift"));
}

TEST(StaffMember, AttendanceListReading) {
    // Entries that are not objects are skipped without an error: of the five here the text, the
    // number and the null drop out, and AT-1 and AT-2 move up to positions 0 and 1 in their old
    // order.
    const StaffMember m = StaffMember::fromJson(
        Json::parse(R"({"attendance": ["text", 3, null, {"id": "AT-1", "status": "late"}, {"id": "AT-2"}]})"));
    ASSERT_EQ(m.attendance.size(), 2);
    EXPECT_EQ(m.attendance[0].id, QStringLiteral("AT-1"));
    EXPECT_EQ(m.attendance[0].status, AttendanceStatus::late);
    EXPECT_EQ(m.attendance[1].id, QStringLiteral("AT-2"));
    EXPECT_THROW(StaffMember::fromJson(Json::parse(R"({"attendance": "AT-1"})")), TypeError);
    // A single record is not taken as a list of one; only null or a missing key stands for no
    // attendance.
    EXPECT_THROW(StaffMember::fromJson(Json::parse(R"({"attendance": {"id": "AT-1"}})")), TypeError);
    EXPECT_TRUE(StaffMember::fromJson(Json::parse(R"({"attendance": null})")).attendance.isEmpty());
    // An entry of the wrong shape inside a record still fails.
    EXPECT_THROW(StaffMember::fromJson(Json::parse(R"({"attendance": [{"staffName": 5}]})")), TypeError);
}

TEST(StaffMember, ProfileLine) {
    StaffMember m;
    m.role = StaffRole::manager;
    EXPECT_EQ(m.profileLine(), QStringLiteral("Manager"));
    m.shiftNote = QStringLiteral("Night desk");
    // The bullet separator appears only once there is a note, so a member without one shows the
    // bare role label.
    EXPECT_EQ(m.profileLine(), QStringLiteral("Manager \u2022 Night desk"));
}

TEST(StaffMember, GeneratedIds) {
    // The anchors allow nothing around the id: ST- and exactly eight uppercase hex digits, which
    // leaves room for 16^8 = 4294967296 ids.
    static const QRegularExpression shape(QStringLiteral("^ST-[0-9A-F]{8}$"));
    const QString a = generateStaffId();
    const QString b = generateStaffId();
    EXPECT_TRUE(shape.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

} // namespace
