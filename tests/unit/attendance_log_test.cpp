/*
 * Checks the life of an attendance record: start() opens it under the shift settings, finish()
 * returns a closed copy, and toJson() and fromJson() carry it to and from storage. Most tests
 * begin with openShift(), a shift from 08:05 to 17:00 in Accra, where local time equals UTC, so
 * expected texts can be read straight from the instants. The tests also fix which errors are
 * raised, how worked time is rounded, and how incomplete or odd server records are read.
 */
#include "core/json/json_read.h"
#include "features/staff/models/attendance_log.h"
#include "iso_instant.h"

#include <gtest/gtest.h>

#include <optional>

using namespace corvela;

namespace {

// The zone is left at its default, Africa/Accra, which the expected JSON of the first test relies
// on.
AttendanceSettings dayShift(bool requireReason) {
    AttendanceSettings s;
    s.shiftStart = QStringLiteral("08:00");
    s.shiftEnd = QStringLiteral("17:00");
    s.requireEarlyReason = requireReason;
    return s;
}

// Clocked in 08:05 Accra time, expected end 17:00.
AttendanceLog openShift(bool requireReason = true) {
    return AttendanceLog::start(utc("2025-03-03T08:05:00Z"), QStringLiteral("AT-1A2B3C4D"), dayShift(requireReason),
                                QStringLiteral("ST-00000001"), QStringLiteral("Ama Owusu"));
}

// Gives the message of an ArgumentError, or an empty string when nothing is thrown, so comparing
// with a non-empty message also fails if the call succeeds. Other exception types pass through,
// which is why zone errors are checked with EXPECT_THROW instead.
QString messageOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const ArgumentError &e) {
        return e.message();
    }
    return {};
}

TEST(AttendanceLog, StartOpensAShiftUnderTheSettings) {
    const AttendanceLog log = openShift();
    // Comparing the dumped text fixes the key order as well as the values. An open record writes
    // checkOut as null but has no clockOutAt key at all.
    EXPECT_EQ(log.toJson().dump(),
              R"({"id":"AT-1A2B3C4D","staffName":"Ama Owusu","clockInAt":"2025-03-03T08:05:00.000Z",)"
              R"("expectedEndAt":"2025-03-03T17:00:00.000Z","timeZone":"Africa/Accra","reasonRequired":true,)"
              R"("staffId":"ST-00000001","dateLabel":"Monday, Mar 3, 2025","shiftType":"Shift","status":"active",)"
              R"("checkIn":"8:05 AM","checkOut":null,"totalHours":"0.0 hrs","overtime":"0.0 hrs"})");
    // QDateTime equality compares instants and ignores how they are expressed, so the UTC form
    // needs its own check.
    EXPECT_EQ(log.clockInAt->timeSpec(), Qt::UTC);

    // Without shift hours there is no expected end, and the zone's texts are used.
    AttendanceSettings tokyo;
    tokyo.timeZone = QStringLiteral("Asia/Tokyo");
    // Tokyo is nine hours ahead, so 20:00 UTC on Monday 3 March becomes 5:00 AM on Tuesday 4
    // March, and both the time and the date label must move.
    const AttendanceLog free = AttendanceLog::start(utc("2025-03-03T20:00:00Z"), {}, tokyo, std::nullopt, std::nullopt);
    EXPECT_EQ(free.expectedEndAt, std::nullopt);
    EXPECT_EQ(free.checkIn, QStringLiteral("5:00 AM"));
    EXPECT_EQ(free.dateLabel, QStringLiteral("Tuesday, Mar 4, 2025"));
    EXPECT_EQ(free.timeZone, QStringLiteral("Asia/Tokyo"));
    EXPECT_FALSE(free.toJson().contains("id"));
    EXPECT_FALSE(free.toJson().contains("staffId"));
}

TEST(AttendanceLog, StartPassesSettingsErrorsOn) {
    const QDateTime at = utc("2025-03-03T08:00:00Z");
    // Asking for an early reason without shift hours is an error, because nothing would define
    // what early means.
    AttendanceSettings reasonOnly;
    reasonOnly.requireEarlyReason = true;
    EXPECT_EQ(messageOf([&] { AttendanceLog::start(at, {}, reasonOnly, {}, {}); }),
              QStringLiteral("Choose shift start and end times."));
    AttendanceSettings same = dayShift(false);
    same.shiftEnd = QStringLiteral("08:00");
    EXPECT_EQ(messageOf([&] { AttendanceLog::start(at, {}, same, {}, {}); }),
              QStringLiteral("Shift start and end must be different."));
    AttendanceSettings badZone = dayShift(false);
    badZone.timeZone = QStringLiteral("Nowhere/Town");
    EXPECT_THROW(AttendanceLog::start(at, {}, badZone, {}, {}), TimeZoneNotFoundError);
}

TEST(AttendanceLog, FinishRules) {
    const QString beforeIn = QStringLiteral("Clock-out cannot be before clock-in.");
    const QString needReason = QStringLiteral("Provide a reason for clocking out early.");
    const QString tooLong = QStringLiteral("Reason must be 500 characters or fewer.");
    const QString r500(500, QLatin1Char('x'));
    const QString r501(501, QLatin1Char('x'));
    struct Case {
        const char *name;
        bool reasonRequired;
        const char *at;
        std::optional<QString> reason;
        QString error;                       // empty: accepted
        bool early;                          // when accepted
        std::optional<QString> storedReason; // when accepted
    };
    // The clock-in instant itself is an allowed end; one second before it is not. A reason is
    // trimmed before it is measured, so a blank plus 500 characters passes, and the limit of 500
    // holds even when nobody left early. A blank reason counts as missing when one is required,
    // but on a late finish it is stored as an empty string, which differs from no reason at all.
    const Case cases[] = {
        {"before clock-in", true, "2025-03-03T08:04:59Z", QStringLiteral("x"), beforeIn, false, {}},
        {"at clock-in, early, reason", true, "2025-03-03T08:05:00Z", QStringLiteral("sick"), {}, true, QStringLiteral("sick")},
        {"early without reason", true, "2025-03-03T12:00:00Z", std::nullopt, needReason, false, {}},
        {"early with blank reason", true, "2025-03-03T12:00:00Z", QStringLiteral("  \t "), needReason, false, {}},
        {"early, reason trimmed", true, "2025-03-03T12:00:00Z", QStringLiteral("  sick child \n"), {}, true, QStringLiteral("sick child")},
        {"early, no reason needed", false, "2025-03-03T12:00:00Z", std::nullopt, {}, true, std::nullopt},
        {"at expected end is not early", true, "2025-03-03T17:00:00Z", std::nullopt, {}, false, std::nullopt},
        {"late, blank reason kept empty", true, "2025-03-03T18:00:00Z", QStringLiteral("   "), {}, false, QString()},
        {"late, reason kept", false, "2025-03-03T18:00:00Z", QStringLiteral("stock count"), {}, false, QStringLiteral("stock count")},
        {"500 characters pass", true, "2025-03-03T12:00:00Z", r500, {}, true, r500},
        {"501 characters fail, early", true, "2025-03-03T12:00:00Z", r501, tooLong, false, {}},
        {"501 characters fail, not early", false, "2025-03-03T18:00:00Z", r501, tooLong, false, {}},
        {"501 with blanks trimmed to 500", true, "2025-03-03T18:00:00Z", QLatin1Char(' ') + r500, {}, false, r500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AttendanceLog open = openShift(c.reasonRequired);
        // A copy taken before finish() lets the test show that closing a shift leaves the open
        // record as it was.
        const AttendanceLog before = open;
        if (!c.error.isEmpty()) {
            EXPECT_EQ(messageOf([&] { (void)open.finish(utc(c.at), c.reason); }), c.error);
            continue;
        }
        const AttendanceLog closed = open.finish(utc(c.at), c.reason);
        EXPECT_EQ(open, before); // the record itself is untouched
        EXPECT_EQ(closed.status, AttendanceStatus::completed);
        EXPECT_EQ(closed.clockOutAt, utc(c.at));
        EXPECT_EQ(closed.earlyClockOut, c.early);
        EXPECT_EQ(closed.earlyClockOutReason, c.storedReason);
        // Everything else is carried over.
        AttendanceLog rest = closed;
        rest.status = open.status;
        rest.clockOutAt = open.clockOutAt;
        rest.checkOut = open.checkOut;
        rest.totalHours = open.totalHours;
        rest.earlyClockOut = open.earlyClockOut;
        rest.earlyClockOutReason = open.earlyClockOutReason;
        EXPECT_EQ(rest, open);
    }
}

TEST(AttendanceLog, FinishWithoutClockInFails) {
    // A default record has no clock-in time, and finish() answers with the same message as for an
    // end that is too early.
    AttendanceLog log;
    EXPECT_EQ(messageOf([&] { (void)log.finish(utc("2025-03-03T12:00:00Z"), std::nullopt); }),
              QStringLiteral("Clock-out cannot be before clock-in."));
}

TEST(AttendanceLog, WorkedTimeText) {
    struct Case {
        qint64 msecs;
        const char *text;
    };
    // Time is cut to whole seconds, turned into hours and rounded to one decimal, with halves
    // going up. 3,599 s is 0.9997 h and gives 1.0, 179 s is 0.0497 h and gives 0.0, and 900 s is
    // exactly 0.25 h and gives 0.3, where rounding to even would give 0.2.
    const Case cases[] = {
        {0, "0.0 hrs"},          {27'000'000, "7.5 hrs"}, {3'599'000, "1.0 hrs"},
        {179'999, "0.0 hrs"},    {180'000, "0.1 hrs"},    // 0.05 h
        {900'000, "0.3 hrs"},    {1'999, "0.0 hrs"},      {36'000'000, "10.0 hrs"},
        {269'999, "0.1 hrs"},    // 269.999 s truncates to 269 s
    };
    const AttendanceLog open = openShift(false);
    for (const Case &c : cases) {
        const AttendanceLog closed = open.finish(open.clockInAt->addMSecs(c.msecs), std::nullopt);
        EXPECT_EQ(closed.totalHours, QString::fromLatin1(c.text)) << c.msecs;
    }
}

TEST(AttendanceLog, CheckOutUsesTheRecordsOwnZone) {
    AttendanceLog log = openShift(false);
    const QDateTime at = utc("2025-03-03T14:05:00Z");
    EXPECT_EQ(log.finish(at, std::nullopt).checkOut, QStringLiteral("2:05 PM"));
    // finish() looks the zone up from the record, not from the settings the shift began with.
    // 14:05 UTC is 23:05 in Tokyo, hence 11:05 PM, and an unknown zone makes finish() throw.
    log.timeZone = QStringLiteral("Asia/Tokyo");
    EXPECT_EQ(log.finish(at, std::nullopt).checkOut, QStringLiteral("11:05 PM"));
    log.timeZone = QStringLiteral("Not/AZone");
    EXPECT_THROW(log.finish(at, std::nullopt), TimeZoneNotFoundError);
}

TEST(AttendanceLog, NeverEarlyWithoutExpectedEnd) {
    AttendanceLog log = openShift(true);
    // Without an expected end nothing is early, so finish() accepts a missing reason although the
    // record requires one.
    log.expectedEndAt.reset();
    EXPECT_FALSE(log.isEarly(*log.clockInAt));
    const AttendanceLog closed = log.finish(*log.clockInAt, std::nullopt);
    EXPECT_FALSE(closed.earlyClockOut);
    // The key is left out rather than written as false.
    EXPECT_FALSE(closed.toJson().contains("earlyClockOut"));
    // The limit is exact to the millisecond: one before the expected end is early, the end itself
    // is not.
    EXPECT_TRUE(openShift().isEarly(utc("2025-03-03T16:59:59.999Z")));
    EXPECT_FALSE(openShift().isEarly(utc("2025-03-03T17:00:00Z")));
}

TEST(AttendanceLog, RoundTrips) {
    const AttendanceLog open = openShift();
    const AttendanceLog closed = open.finish(utc("2025-03-03T12:00:00.250Z"), QStringLiteral("dentist"));
    AttendanceLog server;
    server.id = QStringLiteral("917");
    server.status = AttendanceStatus::late;
    server.overtime = QStringLiteral("1.5 hrs");
    server.dateLabel = QStringLiteral("Monday, Mar 3, 2025");
    // Copied from the open shift because zone and reasonRequired are written only together with a
    // clock-in time; on a record without one, these values would be lost and the round trip would
    // fail.
    AttendanceLog tokyo = open;
    tokyo.timeZone = QStringLiteral("Asia/Tokyo");
    tokyo.reasonRequired = false;
    for (const AttendanceLog &log : {open, closed, server, tokyo, AttendanceLog{}})
        EXPECT_EQ(AttendanceLog::fromJson(log.toJson()), log) << log.toJson().dump();

    const Json closedJson = closed.toJson();
    EXPECT_EQ(closedJson["clockOutAt"], "2025-03-03T12:00:00.250Z");
    EXPECT_EQ(closedJson["earlyClockOut"], true);
    EXPECT_EQ(closedJson["earlyClockOutReason"], "dentist");
    EXPECT_EQ(closedJson["checkOut"], "12:00 PM");
    // From 08:05 to 12:00 is 3 h 55 min, or 3.917 h, which rounds to 3.9.
    EXPECT_EQ(closedJson["totalHours"], "3.9 hrs");
    EXPECT_EQ(closedJson["status"], "completed");
}

TEST(AttendanceLog, RecordWithoutClockInLeavesZoneAndReasonOut) {
    AttendanceLog log;
    log.timeZone = QStringLiteral("Asia/Tokyo");
    log.reasonRequired = true;
    const Json j = log.toJson();
    EXPECT_EQ(j.dump(), R"({"dateLabel":"","shiftType":"","status":"active","checkIn":"","checkOut":null,)"
                        R"("totalHours":"","overtime":"0.0 hrs"})");
    // Reading the shortened record gives the defaults back, so this round trip does not preserve
    // the two values set above.
    const AttendanceLog back = AttendanceLog::fromJson(j);
    EXPECT_EQ(back.timeZone, QStringLiteral("Africa/Accra"));
    EXPECT_FALSE(back.reasonRequired);
}

TEST(AttendanceLog, ReadingServerRecords) {
    // Reading is lenient about shape but strict about meaning. A numeric id becomes text and a
    // time with an offset becomes its UTC instant, while unreadable dates and dates of the wrong
    // type become no value. Only a real JSON true counts as true, so "true" and 1 read as false.
    // Status names are case-sensitive, and an unknown one falls back to active.
    const AttendanceLog log = AttendanceLog::fromJson(Json::parse(R"({
        "id": 42, "clockInAt": "2025-03-03T09:00:00+01:00", "clockOutAt": "not a date",
        "expectedEndAt": 12, "reasonRequired": "true", "earlyClockOut": 1,
        "status": "Completed", "checkOut": "5:00 PM"})"));
    EXPECT_EQ(log.id, QStringLiteral("42"));
    EXPECT_EQ(log.clockInAt, utc("2025-03-03T08:00:00Z"));
    EXPECT_EQ(log.clockOutAt, std::nullopt);
    EXPECT_EQ(log.expectedEndAt, std::nullopt);
    EXPECT_FALSE(log.reasonRequired);
    EXPECT_FALSE(log.earlyClockOut);
    EXPECT_EQ(log.status, AttendanceStatus::active);
    EXPECT_EQ(log.checkOut, QStringLiteral("5:00 PM"));
    EXPECT_EQ(log.overtime, QStringLiteral("0.0 hrs"));

    // A time without a zone is local time (the tests run in Asia/Kolkata).
    const AttendanceLog local = AttendanceLog::fromJson(Json::parse(R"({"clockInAt": "2025-03-03T13:30:00"})"));
    // Kolkata is 5 h 30 min ahead of UTC, so 13:30 local time is 08:00 UTC. The result depends on
    // the zone of the test process.
    EXPECT_EQ(local.clockInAt, utc("2025-03-03T08:00:00Z"));
    EXPECT_EQ(local.toJson()["clockInAt"], "2025-03-03T08:00:00.000Z");

    for (const char *name : {"active", "completed", "late"})
        EXPECT_EQ(attendanceStatusName(attendanceStatusFromName(QString::fromLatin1(name))), QString::fromLatin1(name));
    EXPECT_EQ(attendanceStatusFromName(std::nullopt), AttendanceStatus::active);
    EXPECT_EQ(attendanceStatusLabel(AttendanceStatus::late), QStringLiteral("Late"));
}

} // namespace
