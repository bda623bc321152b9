/*
 * Checks the reading and writing of ISO 8601 instants. One table lists accepted forms with the
 * expected QDateTime, another lists texts that must give nullopt, and the remaining tests write
 * instants and send them through the JSON of two models. Expected values come from local() for
 * text without a zone and from utc() for text with one. The writing test also relies on the
 * process running in the Asia/Kolkata zone.
 */
#include "core/json/iso_date_time.h"
#include "core/json/json_read.h"
#include "features/notifications/models/shop_notice.h"
#include "features/staff/models/attendance_log.h"
#include "iso_instant.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

// Builds the expected value in the zone of the process, so the table of accepted forms does not
// depend on which zone that is.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

TEST(IsoDateTime, AcceptsEveryForm) {
    struct Case {
        const char *text;
        QDateTime expected;
    };
    // Offsets are subtracted to reach UTC: 09:05 at -05:30 is 14:35, and 00:30 at +01:00 falls on
    // the day before, at 23:30. The time spec of each expected value also tells the loop below
    // whether the text carries a zone.
    const Case cases[] = {
        // Dates alone, with or without hyphens: local midnight.
        {"2025-03-04", local(2025, 3, 4)},
        {"20250304", local(2025, 3, 4)},
        {"2025-0304", local(2025, 3, 4)},
        // Times without a zone are local; minutes and seconds optional, colons optional.
        {"2025-03-04T09", local(2025, 3, 4, 9)},
        {"2025-03-04T09:05", local(2025, 3, 4, 9, 5)},
        {"2025-03-04 09:05", local(2025, 3, 4, 9, 5)},
        {"2025-03-04T0905", local(2025, 3, 4, 9, 5)},
        {"2025-03-04T09:05:07", local(2025, 3, 4, 9, 5, 7)},
        {"20250304T090507", local(2025, 3, 4, 9, 5, 7)},
        {"2025-03-04T09:05:07.5", local(2025, 3, 4, 9, 5, 7).addMSecs(500)},
        // Zones: Z in either case, optional blank before it, offsets with or without minutes.
        {"2025-03-04T09:05:00.000Z", utc("2025-03-04T09:05:00Z")},
        {"2025-03-04T09:05:00z", utc("2025-03-04T09:05:00Z")},
        {"2025-03-04T09:05:00 Z", utc("2025-03-04T09:05:00Z")},
        {"2025-03-04T09Z", utc("2025-03-04T09:00:00Z")},
        {"2025-03-04T09:05:00+01:00", utc("2025-03-04T08:05:00Z")},
        {"2025-03-04T09:05:00+0100", utc("2025-03-04T08:05:00Z")},
        {"2025-03-04T09:05:00+01", utc("2025-03-04T08:05:00Z")},
        {"2025-03-04T09:05:00 -05:30", utc("2025-03-04T14:35:00Z")},
        {"2025-03-04T00:30:00+01:00", utc("2025-03-03T23:30:00Z")},
        // Fractions after a point or a comma; digits past milliseconds are dropped.
        {"2025-03-04T09:05:07,25Z", utc("2025-03-04T09:05:07.250Z")},
        {"2025-03-04T09:05:07.123456Z", utc("2025-03-04T09:05:07.123Z")},
        {"2025-03-04T09:05:07.1239Z", utc("2025-03-04T09:05:07.123Z")},
        // Longer and signed years.
        {"+002025-03-04T09:05:00Z", utc("2025-03-04T09:05:00Z")},
        {"002025-03-04", local(2025, 3, 4)},
        {"12025-01-01T00:00:00Z", QDateTime(QDate(12025, 1, 1), QTime(0, 0), Qt::UTC)},
        // 24:00 is the end of the day.
        {"2025-03-04T24:00:00Z", utc("2025-03-05T00:00:00Z")},
        {"2024-02-29", local(2024, 2, 29)},
    };
    for (const Case &c : cases) {
        const std::optional<QDateTime> got = parseIsoDateTime(QString::fromLatin1(c.text));
        // ASSERT rather than EXPECT, because the next lines dereference the optional.
        ASSERT_TRUE(got.has_value()) << c.text;
        // QDateTime equality compares the instant and not the time spec, so the spec needs its own
        // check below.
        EXPECT_EQ(*got, c.expected) << c.text << " gave " << got->toString(Qt::ISODateWithMs).toStdString();
        // A zone designator gives an absolute instant, its absence local time.
        const bool zoned = c.expected.timeSpec() == Qt::UTC;
        EXPECT_EQ(got->timeSpec(), zoned ? Qt::UTC : Qt::LocalTime) << c.text;
    }
}

// The entries cover cut-off dates, fields with too few digits, a seven-digit year, blanks in the
// wrong place, bad zones and impossible dates or times. 24:00 is accepted only as the exact end of
// the day, so 24:00:01 and 24:00:00.5 are refused. The last entry is not ASCII, hence fromUtf8 in
// the loop.
TEST(IsoDateTime, RejectsEverythingElseWithoutThrowing) {
    for (const char *text : {"", "not a date", "12", "2025", "2025-03", "2025-3-4", "25-03-04", "2025/03/04",
                             "1234567-01-01", " 2025-03-04", "2025-03-04 ", "2025-03-04T", "2025-03-04t09:05",
                             "2025-03-04T9:05", "2025-03-04T09:5", "2025-03-04T09:05:07.Z", "2025-03-04T09.5",
                             "2025-03-04T09:05+1", "2025-03-04T09:05:00+01:0", "2025-03-04T09:05:00  Z",
                             "2025-03-04T09:05:00Z trailing", "2025-03-04T09:05:00 UTC", "2025-03-04T09:05:00+01:00:00",
                             "2025-13-01", "2025-00-10", "2025-02-29", "2025-04-31", "2025-03-00",
                             "2025-03-04T25:00", "2025-03-04T09:60", "2025-03-04T09:05:60", "2025-03-04T24:00:01",
                             "2025-03-04T24:00:00.5Z", "\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa5-03-04"}) {
        // Declared outside the macro so that it stays empty if the call throws; the failure is
        // then reported once, by EXPECT_NO_THROW.
        std::optional<QDateTime> got;
        EXPECT_NO_THROW(got = parseIsoDateTime(QString::fromUtf8(text))) << text;
        EXPECT_EQ(got, std::nullopt) << text << " gave " << (got ? got->toString(Qt::ISODateWithMs).toStdString() : "");
    }
}

// The fraction has three digits even when it is zero. The fixed text for local time holds only at
// +05:30, where 09:05 is 03:35 UTC.
TEST(IsoDateTime, WritesUtcWithMilliseconds) {
    EXPECT_EQ(formatIsoUtc(utc("2025-03-04T09:05:00Z")), QStringLiteral("2025-03-04T09:05:00.000Z"));
    EXPECT_EQ(formatIsoUtc(utc("2025-03-04T09:05:00.042Z")), QStringLiteral("2025-03-04T09:05:00.042Z"));
    // Local time (Asia/Kolkata in tests) is converted.
    EXPECT_EQ(formatIsoUtc(local(2025, 3, 4, 9, 5)), QStringLiteral("2025-03-04T03:35:00.000Z"));
    const QDateTime t = local(2025, 3, 4, 9, 5, 7).addMSecs(9);
    // The parsed value is in UTC and t is in local time; they compare equal because they are the
    // same instant.
    EXPECT_EQ(parseIsoDateTime(formatIsoUtc(t)), t);
}

// The server's instants come back as the same text: the microseconds past the
// millisecond travel beside the QDateTime.
TEST(IsoDateTime, ServerInstantsKeepTheirMicroseconds) {
    // The first two need six fraction digits, the second with zero milliseconds. The last two are
    // whole milliseconds and must come back with three digits, not padded to six.
    const char *instants[] = {"2025-03-04T09:05:00.123456Z", "2025-03-04T09:05:00.000001Z",
                              "2025-03-04T09:05:00.120Z", "2025-03-04T09:05:00.000Z"};
    for (const char *text : instants) {
        const QString iso = QString::fromLatin1(text);
        Json log = Json::object();
        log["id"] = "AT-1";
        log["clockInAt"] = text;
        log["clockOutAt"] = text;
        log["expectedEndAt"] = text;
        const Json written = AttendanceLog::fromJson(log).toJson();
        EXPECT_EQ(written["clockInAt"], text);
        EXPECT_EQ(written["clockOutAt"], text);
        EXPECT_EQ(written["expectedEndAt"], text);

        Json notice = Json::object();
        notice["id"] = "N-1";
        notice["title"] = "t";
        notice["message"] = "m";
        notice["createdAt"] = text;
        notice["readAt"] = text;
        const Json back = ShopNotice::fromJson(notice).toJson();
        EXPECT_EQ(back["createdAt"], text);
        EXPECT_EQ(back["readAt"], text);
        // The same trip without a model: .123456 splits into 123 ms inside the QDateTime and a
        // remainder of 456 µs, which formatIsoUtc joins again.
        EXPECT_EQ(formatIsoUtc(*parseIsoDateTime(iso), parseIsoMicros(iso)), iso);
    }
    // A seventh digit is beyond what the server writes; it is dropped.
    EXPECT_EQ(parseIsoMicros(QStringLiteral("2025-03-04T09:05:00.1234567Z")), 456);
    // Missing digits count as zeros on the right: .12345 is 123450 µs, so the remainder is 450 and
    // not 45.
    EXPECT_EQ(parseIsoMicros(QStringLiteral("2025-03-04T09:05:00.12345Z")), 450);
}

} // namespace
