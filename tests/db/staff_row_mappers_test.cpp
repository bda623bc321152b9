/*
 * Checks how the row mappers turn database rows into models. Each test fills a row struct in
 * memory, calls toModel() and compares the result, so no database is opened. An attendance record
 * is built from two sources, the row's columns and its stored JSON, and the tests settle which one
 * wins. The staff, branch and shop tests cover plain copying, unknown names and unset values.
 */
#include "core/db/branch_row_mappers.h"
#include "core/db/staff_row_mappers.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

// The fixed columns describe a finished shift, so a test can pass JSON that disagrees with them
// and see which side is used.
AttendanceLogRow attendanceRow(const QString &sessionJson) {
    AttendanceLogRow row;
    row.uuid = QStringLiteral("row-key-1");
    row.sessionJson = sessionJson;
    row.staffUuid = QStringLiteral("staff-key");
    row.dateLabel = QStringLiteral("Monday, Mar 3, 2025");
    row.shiftType = QStringLiteral("Shift");
    row.status = QStringLiteral("completed");
    row.checkIn = QStringLiteral("8:00 AM");
    row.checkOut = QStringLiteral("5:00 PM");
    row.totalHours = QStringLiteral("9.0 hrs");
    row.overtime = QStringLiteral("1.0 hrs");
    return row;
}

TEST(StaffRowMappers, AttendanceColumnsWinOverTheStoredRecord) {
    // The JSON contradicts the columns on purpose: active against completed, 7:00 AM against 8:00
    // AM, and a null check-out against 5:00 PM.
    const AttendanceLogRow row = attendanceRow(QStringLiteral(
        R"({"id":"AT-1","staffId":"ST-JSON","status":"active","checkIn":"7:00 AM","checkOut":null,)"
        R"("clockInAt":"2025-03-03T08:00:00Z","timeZone":"Africa/Accra","earlyClockOutReason":"Clinic"})"));
    const AttendanceLog log = AttendanceLogRowMapper::toModel(row);
    EXPECT_EQ(log.id, QStringLiteral("AT-1"));
    EXPECT_EQ(log.staffId, QStringLiteral("ST-JSON")) << "without a caller's staff id the JSON's stays";
    EXPECT_EQ(log.status, AttendanceStatus::completed);
    EXPECT_EQ(log.checkIn, QStringLiteral("8:00 AM"));
    EXPECT_EQ(log.checkOut, QStringLiteral("5:00 PM"));
    EXPECT_EQ(log.totalHours, QStringLiteral("9.0 hrs"));
    EXPECT_EQ(log.overtime, QStringLiteral("1.0 hrs"));
    // The reason and the clock-in instant are given in the JSON alone, so they show that fields
    // without a column value still come through.
    EXPECT_EQ(log.earlyClockOutReason, QStringLiteral("Clinic"));
    EXPECT_EQ(log.clockInAt, QDateTime(QDate(2025, 3, 3), QTime(8, 0), Qt::UTC));

    // The staff id has its own order: one passed by the caller beats the JSON, and the JSON's is
    // the fallback.
    EXPECT_EQ(AttendanceLogRowMapper::toModel(row, QStringLiteral("ST-ROW")).staffId, QStringLiteral("ST-ROW"));
}

TEST(StaffRowMappers, AttendanceWithoutAnIdTakesTheRowKey) {
    // A missing id and a null id must behave alike, both falling back to the row's uuid.
    for (const char *json : {"{}", R"({"id":null})"}) {
        SCOPED_TRACE(json);
        AttendanceLogRow row = attendanceRow(QString::fromLatin1(json));
        // With no check-out in the column or in the JSON, the model's value stays unset instead of
        // becoming empty text.
        row.checkOut.reset();
        const AttendanceLog log = AttendanceLogRowMapper::toModel(row, QStringLiteral("ST-1"));
        EXPECT_EQ(log.id, QStringLiteral("row-key-1"));
        EXPECT_EQ(log.staffId, QStringLiteral("ST-1"));
        EXPECT_EQ(log.dateLabel, QStringLiteral("Monday, Mar 3, 2025"));
        EXPECT_FALSE(log.checkOut.has_value());
        EXPECT_FALSE(log.clockInAt.has_value());
    }
}

TEST(StaffRowMappers, AttendanceFailsOnStoredTextThatIsNoObject) {
    // Text that cannot be parsed is a FormatError. Valid JSON of the wrong shape, such as an array
    // or a number where a name belongs, is a TypeError, so callers can tell the two apart.
    EXPECT_THROW(AttendanceLogRowMapper::toModel(attendanceRow(QStringLiteral("{not json"))), FormatError);
    EXPECT_THROW(AttendanceLogRowMapper::toModel(attendanceRow(QStringLiteral("[1,2]"))), TypeError);
    EXPECT_THROW(AttendanceLogRowMapper::toModel(attendanceRow(QStringLiteral(R"({"staffName":5})"))), TypeError);
}

TEST(StaffRowMappers, StaffMemberFromEveryColumn) {
    StaffMemberRow row;
    row.uuid = QStringLiteral("k");
    row.name = QStringLiteral("Kofi");
    // An unknown role name must not throw. The expected value below is what staffRoleFromName()
    // gives for no name at all.
    row.role = QStringLiteral("no-such-role");
    row.status = QStringLiteral("onShift");
    row.email = QStringLiteral("k@example.com");
    row.phone = QStringLiteral("020");
    row.workLocation = QStringLiteral("Front desk");
    row.branchPublicId = QStringLiteral("BR-2");
    row.joinedDate = QStringLiteral("2024-01-02");
    row.shiftNote = QStringLiteral("Mornings");
    row.performanceRating = 4.5;
    row.shiftReliability = 93;
    row.reliabilityLabel = QStringLiteral("Reliable");
    row.reliabilityNote = QStringLiteral("On time");
    row.metric1Label = QStringLiteral("Orders");
    row.metric1Value = QStringLiteral("120");
    row.metric2Label = QStringLiteral("Returns");
    row.metric2Value = QStringLiteral("2");
    row.deactivated = true;
    AttendanceLog shift;
    shift.id = QStringLiteral("AT-9");
    const StaffMember m = StaffMemberRowMapper::toModel(row, {shift});

    StaffMember expected;
    // Without a public id the member's id stays empty. It does not fall back to the row's uuid
    // "k", unlike an attendance record.
    expected.id = QString();
    expected.name = row.name;
    expected.role = staffRoleFromName(std::nullopt);
    expected.status = StaffStatus::onShift;
    expected.email = row.email;
    expected.phone = row.phone;
    expected.workLocation = row.workLocation;
    expected.branchPublicId = row.branchPublicId;
    expected.joinedDate = row.joinedDate;
    expected.shiftNote = row.shiftNote;
    expected.performanceRating = 4.5;
    expected.shiftReliability = 93;
    expected.reliabilityLabel = row.reliabilityLabel;
    expected.reliabilityNote = row.reliabilityNote;
    expected.metric1Label = row.metric1Label;
    expected.metric1Value = row.metric1Value;
    expected.metric2Label = row.metric2Label;
    expected.metric2Value = row.metric2Value;
    // The shifts are not part of the row. The caller passes them in and the mapper attaches them.
    expected.attendance = {shift};
    expected.deactivated = true;
    // Compares the whole member, so a column that is mixed up with its neighbour fails here; the
    // label and value texts all differ for that reason.
    EXPECT_EQ(m, expected);

    row.publicId = QStringLiteral("ST-1");
    EXPECT_EQ(StaffMemberRowMapper::toModel(row, {}).id, QStringLiteral("ST-1"));
}

TEST(StaffRowMappers, BranchAndShopProfile) {
    BranchRow row;
    row.uuid = QStringLiteral("k");
    row.name = QStringLiteral("Osu");
    // Status names are matched with their case, so "PENDING" is unknown and falls back to active,
    // while "pending" further down is recognised.
    row.status = QStringLiteral("PENDING");
    row.capacity = 30;
    row.revenueToday = 12.5;
    Branch b = BranchRowMapper::toModel(row);
    EXPECT_EQ(b.id, QString());
    EXPECT_EQ(b.status, BranchStatus::active) << "an unknown status name";
    EXPECT_EQ(b.capacity, 30);
    EXPECT_EQ(b.revenueToday, 12.5);
    // A utilization that was never set stays unset, which keeps "not known" apart from 0.
    EXPECT_FALSE(b.utilization.has_value());
    row.publicId = QStringLiteral("BR-1");
    row.status = QStringLiteral("pending");
    row.utilization = 70;
    b = BranchRowMapper::toModel(row);
    EXPECT_EQ(b.id, QStringLiteral("BR-1"));
    EXPECT_EQ(b.status, BranchStatus::pending);
    EXPECT_EQ(b.utilization, 70);

    ShopProfileRow shop;
    shop.id = 1;
    shop.shopName = QStringLiteral("Fresh Fold");
    shop.registrationNumber = QStringLiteral("R-1");
    shop.taxRate = 0.15;
    const ShopProfile p = ShopProfileRowMapper::toModel(shop);
    EXPECT_EQ(p.shopName, QStringLiteral("Fresh Fold"));
    EXPECT_EQ(p.registrationNumber, QStringLiteral("R-1"));
    // Exact comparison works for this floating-point value because the mapper passes it on without
    // any arithmetic.
    EXPECT_EQ(p.taxRate, 0.15);
}

} // namespace
