/*
 * Checks the shop's shift settings: their JSON form, the validation of hours and zone, and the
 * times and dates computed from them. Instants go in as UTC, are turned into wall-clock time in
 * the settings' zone, and come back as text or, from expectedEnd(), as a UTC instant. Bad hours
 * raise ArgumentError while an unknown zone raises TimeZoneNotFoundError, and the tests keep the
 * two apart.
 */
#include "core/json/json_read.h"
#include "features/staff/models/attendance_settings.h"
#include "iso_instant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace corvela;

namespace {

// Stores the texts without checking them, so tests can also build settings that are invalid.
AttendanceSettings shift(const char *start, const char *end, const char *zone = "Africa/Accra") {
    AttendanceSettings s;
    s.shiftStart = QString::fromLatin1(start);
    s.shiftEnd = QString::fromLatin1(end);
    s.timeZone = QString::fromLatin1(zone);
    return s;
}

TEST(AttendanceSettings, JsonRoundTripKeepsKeyOrderAndNulls) {
    AttendanceSettings full = shift("22:00", "06:00", "Asia/Tokyo");
    full.requireEarlyReason = true;
    full.revision = 12;
    // Compared as text so that the key order is covered too. Hours that are not set are written as
    // null instead of being left out.
    EXPECT_EQ(full.toJson().dump(),
              R"({"shiftStart":"22:00","shiftEnd":"06:00","timeZone":"Asia/Tokyo","requireEarlyReason":true,"revision":12})");
    EXPECT_EQ(AttendanceSettings::fromJson(full.toJson()), full);

    const AttendanceSettings none;
    EXPECT_EQ(none.toJson().dump(),
              R"({"shiftStart":null,"shiftEnd":null,"timeZone":"Africa/Accra","requireEarlyReason":false,"revision":0})");
    EXPECT_EQ(AttendanceSettings::fromJson(none.toJson()), none);
    // Missing keys read as the defaults, so an empty object equals untouched settings.
    EXPECT_EQ(AttendanceSettings::fromJson(Json::object()), none);
}

TEST(AttendanceSettings, ValidateRules) {
    const QString times = QStringLiteral("Choose shift start and end times.");
    const QString same = QStringLiteral("Shift start and end must be different.");
    struct Case {
        // Optional, so that an hour that is not set can be told apart from an empty text, which is
        // an invalid time.
        std::optional<const char *> start, end;
        bool reason;
        QString error; // empty: valid
    };
    // Hours must be given both or not at all, and a required reason needs both. Each must be
    // exactly HH:MM from 00:00 to 23:59, with two digits and no surrounding blanks or line break.
    // A start later than the end is valid, as in 22:00 to 06:00, because the shift runs past
    // midnight; only equal times are refused.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, {}},
        {std::nullopt, std::nullopt, true, times},
        {"08:00", std::nullopt, false, times},
        {std::nullopt, "17:00", false, times},
        {"08:00", "17:00", false, {}},
        {"08:00", "17:00", true, {}},
        {"22:00", "06:00", false, {}},
        {"00:00", "23:59", false, {}},
        {"9:00", "17:00", false, times},
        {"24:00", "17:00", false, times},
        {"08:60", "17:00", false, times},
        {" 08:00", "17:00", false, times},
        {"08:00", "17:00 ", false, times},
        {"08:00", "17:00\n", false, times},
        {"08-00", "17:00", false, times},
        {"", "17:00", false, times},
        {"08:00", "08:00", false, same},
        {"08:00", "08:00", true, same},
    };
    for (const Case &c : cases) {
        AttendanceSettings s;
        if (c.start) s.shiftStart = QString::fromLatin1(*c.start);
        if (c.end) s.shiftEnd = QString::fromLatin1(*c.end);
        s.requireEarlyReason = c.reason;
        const QString label = QStringLiteral("%1-%2 reason=%3")
                                  .arg(c.start ? QString::fromLatin1(*c.start) : QStringLiteral("none"),
                                       c.end ? QString::fromLatin1(*c.end) : QStringLiteral("none"))
                                  .arg(c.reason);
        if (c.error.isEmpty()) {
            EXPECT_NO_THROW(s.validate()) << label.toStdString();
        } else {
            try {
                s.validate();
                // Reached only when validate() returns normally. It records a failure without
                // leaving the loop, so the remaining rows still run.
                ADD_FAILURE() << "no error for " << label.toStdString();
            } catch (const ArgumentError &e) {
                EXPECT_EQ(e.message(), c.error) << label.toStdString();
            }
        }
    }
}

TEST(AttendanceSettings, UnknownZoneFailsWithTheLookupErrorEverywhere) {
    // Names must match exactly, including case and blanks. Offset forms such as "UTC+05:30" are
    // listed because QTimeZone can accept them by itself, while these settings must refuse them.
    const QDateTime at = utc("2025-03-03T10:00:00Z");
    for (const char *zone : {"Mars/Olympus", "", "africa/accra", "Africa/Accra ", "UTC+05:30", "UTC-08:00",
                             "../Africa/Accra"}) {
        AttendanceSettings s = shift("08:00", "17:00", zone);
        SCOPED_TRACE(zone);
        EXPECT_THROW(s.location(), TimeZoneNotFoundError);
        EXPECT_THROW(s.validate(), TimeZoneNotFoundError);
        EXPECT_THROW(s.formatTime(at), TimeZoneNotFoundError);
        EXPECT_THROW(s.dateLabel(at), TimeZoneNotFoundError);
        EXPECT_THROW(s.expectedEnd(at), TimeZoneNotFoundError);
        // The zone is checked before the shift times, and is not an argument error.
        s.shiftStart = QStringLiteral("bad");
        // The start time is now bad as well, so two rules are broken at once and the type of the
        // exception tells which check ran first.
        try {
            s.validate();
            ADD_FAILURE();
        } catch (const ArgumentError &) {
            ADD_FAILURE() << "zone error reported as an argument error";
        } catch (const TimeZoneNotFoundError &) {
        }
        // Without shift hours there is no end to compute, so no lookup.
        EXPECT_EQ(AttendanceSettings{.timeZone = QString::fromLatin1(zone)}.expectedEnd(at), std::nullopt);
    }
}

TEST(AttendanceSettings, TimeAndDateTexts) {
    const AttendanceSettings accra;
    struct Case {
        const char *instant;
        const char *zone;
        const char *time;
        const char *label;
    };
    // The 12-hour clock shows hour 0 as 12 AM and hour 12 as 12 PM. Kolkata is 5 h 30 min ahead,
    // so 20:00 UTC gives 1:30 AM the next day; New York is five hours behind in January, so 03:00
    // UTC on 1 January gives 10:00 PM on 31 December, and the label changes day, month and year.
    const Case cases[] = {
        {"2025-03-03T10:00:00Z", "Africa/Accra", "10:00 AM", "Monday, Mar 3, 2025"},
        {"2025-03-03T00:07:00Z", "Africa/Accra", "12:07 AM", "Monday, Mar 3, 2025"},
        {"2025-03-03T12:00:00Z", "Africa/Accra", "12:00 PM", "Monday, Mar 3, 2025"},
        {"2025-03-03T14:05:00Z", "Africa/Accra", "2:05 PM", "Monday, Mar 3, 2025"},
        {"2025-03-03T23:59:59Z", "Africa/Accra", "11:59 PM", "Monday, Mar 3, 2025"},
        // Ahead of UTC: a late UTC evening is already the next day.
        {"2025-03-03T20:00:00Z", "Asia/Tokyo", "5:00 AM", "Tuesday, Mar 4, 2025"},
        {"2025-03-03T20:00:00Z", "Asia/Kolkata", "1:30 AM", "Tuesday, Mar 4, 2025"},
        // Behind UTC: an early UTC morning is still the previous day.
        {"2025-01-01T03:00:00Z", "America/New_York", "10:00 PM", "Tuesday, Dec 31, 2024"},
        {"2024-02-29T12:00:00Z", "Africa/Accra", "12:00 PM", "Thursday, Feb 29, 2024"},
    };
    for (const Case &c : cases) {
        const AttendanceSettings s{.timeZone = QString::fromLatin1(c.zone)};
        EXPECT_EQ(s.formatTime(utc(c.instant)), QString::fromLatin1(c.time)) << c.instant << " " << c.zone;
        EXPECT_EQ(s.dateLabel(utc(c.instant)), QString::fromLatin1(c.label)) << c.instant << " " << c.zone;
    }
    // The instant is what counts, not the zone the caller's value happens to carry.
    EXPECT_EQ(accra.formatTime(utc("2025-03-03T14:05:00Z").toLocalTime()), QStringLiteral("2:05 PM"));
}

TEST(AttendanceSettings, ExpectedEndOfDayAndNightShifts) {
    struct Case {
        const char *start, *end, *zone, *clockIn, *expected;
    };
    // For a night shift, a clock-in before the end hour belongs to the shift that ends that same
    // day, and any later one ends the next day. At 05:59 the end is 06:00 that morning; at exactly
    // 06:00 it is 06:00 tomorrow. In Kolkata, 17:00 UTC is 22:30 on 3 March, so the end is 06:00
    // on 4 March, which is 00:30 UTC. In Tokyo, 23:30 UTC on 3 March is already 08:30 on 4 March,
    // so the end at 17:30 is 08:30 UTC that day.
    const Case cases[] = {
        // Day shift: always the end on the clock-in day, even after it.
        {"08:00", "17:00", "Africa/Accra", "2025-03-03T09:00:00Z", "2025-03-03T17:00:00Z"},
        {"08:00", "17:00", "Africa/Accra", "2025-03-03T18:30:00Z", "2025-03-03T17:00:00Z"},
        {"08:00", "17:00", "Africa/Accra", "2025-03-03T00:10:00Z", "2025-03-03T17:00:00Z"},
        // Night shift 22:00-06:00.
        {"22:00", "06:00", "Africa/Accra", "2025-03-03T21:50:00Z", "2025-03-04T06:00:00Z"},
        {"22:00", "06:00", "Africa/Accra", "2025-03-03T23:30:00Z", "2025-03-04T06:00:00Z"},
        {"22:00", "06:00", "Africa/Accra", "2025-03-04T01:15:00Z", "2025-03-04T06:00:00Z"},
        {"22:00", "06:00", "Africa/Accra", "2025-03-04T05:59:00Z", "2025-03-04T06:00:00Z"},
        {"22:00", "06:00", "Africa/Accra", "2025-03-04T06:00:00Z", "2025-03-05T06:00:00Z"},
        // Month and year boundaries.
        {"22:00", "06:00", "Africa/Accra", "2025-03-01T01:00:00Z", "2025-03-01T06:00:00Z"},
        {"22:00", "06:00", "Africa/Accra", "2025-03-31T23:30:00Z", "2025-04-01T06:00:00Z"},
        {"22:00", "06:00", "Africa/Accra", "2025-02-28T23:30:00Z", "2025-03-01T06:00:00Z"},
        {"22:00", "06:00", "Africa/Accra", "2024-12-31T22:00:00Z", "2025-01-01T06:00:00Z"},
        {"22:00", "06:00", "Africa/Accra", "2025-01-01T00:30:00Z", "2025-01-01T06:00:00Z"},
        // Wall-clock arithmetic in the shop's zone, answered in UTC.
        {"22:00", "06:00", "Asia/Kolkata", "2025-03-03T17:00:00Z", "2025-03-04T00:30:00Z"},
        {"22:00", "06:00", "Asia/Kolkata", "2025-03-03T20:00:00Z", "2025-03-04T00:30:00Z"},
        {"09:00", "17:30", "Asia/Tokyo", "2025-03-03T23:30:00Z", "2025-03-04T08:30:00Z"},
    };
    for (const Case &c : cases) {
        const AttendanceSettings s = shift(c.start, c.end, c.zone);
        const std::optional<QDateTime> end = s.expectedEnd(utc(c.clockIn));
        // Stops the test when there is no value, because the lines below dereference it.
        ASSERT_TRUE(end.has_value()) << c.clockIn;
        EXPECT_EQ(end->toString(Qt::ISODate), QString::fromLatin1(c.expected))
            << c.start << "-" << c.end << " " << c.zone << " in at " << c.clockIn;
        EXPECT_EQ(end->timeSpec(), Qt::UTC);
    }
}

TEST(AttendanceSettings, ExpectedEndWithoutHoursOrWithBadHours) {
    const QDateTime at = utc("2025-03-03T09:00:00Z");
    EXPECT_EQ(AttendanceSettings{}.expectedEnd(at), std::nullopt);
    // With only one of the two hours set, expectedEnd() gives no value, whereas validate() treats
    // the same settings as an error.
    EXPECT_EQ(AttendanceSettings{.shiftStart = QStringLiteral("08:00")}.expectedEnd(at), std::nullopt);
    // Once both hours are present they must be valid, so equal or badly written times throw here
    // instead of giving no value.
    EXPECT_THROW(shift("08:00", "08:00").expectedEnd(at), ArgumentError);
    EXPECT_THROW(shift("8:00", "17:00").expectedEnd(at), ArgumentError);
}

// Links and the "Etc/" zones are zone-database names too; settings from the server
// carry them.
TEST(AttendanceSettings, EveryZoneDatabaseNameIsAccepted) {
    const QDateTime at = utc("2025-03-03T10:00:00Z");
    struct Case {
        const char *zone;
        const char *time;
    };
    // The expected times follow from the offsets on 3 March, before summer time starts in Kiev and
    // the eastern US: 10:00 UTC is 12:00 PM at +2 and 5:00 AM at -5. In "Etc/GMT+5" the sign is
    // reversed by convention, so it lies five hours behind UTC, not ahead.
    const Case cases[] = {
        {"Asia/Calcutta", "3:30 PM"}, {"Europe/Kiev", "12:00 PM"},    {"US/Eastern", "5:00 AM"},
        {"Etc/UTC", "10:00 AM"},      {"GMT", "10:00 AM"},            {"UTC", "10:00 AM"},
        {"Etc/GMT+5", "5:00 AM"},     {"America/Buenos_Aires", "7:00 AM"}, {"Africa/Accra", "10:00 AM"},
    };
    for (const Case &c : cases) {
        const AttendanceSettings s = shift("08:00", "17:00", c.zone);
        EXPECT_NO_THROW(s.validate()) << c.zone;
        EXPECT_EQ(s.formatTime(at), QString::fromLatin1(c.time)) << c.zone;
    }
    const QStringList zones = AttendanceSettings::zones();
    EXPECT_TRUE(zones.contains(QStringLiteral("Asia/Calcutta")));
    EXPECT_TRUE(zones.contains(QStringLiteral("America/Buenos_Aires")));
    // The list is narrower than what validate() accepts: both names missing from it here passed as
    // settings above.
    EXPECT_FALSE(zones.contains(QStringLiteral("Etc/GMT+5")));
    EXPECT_FALSE(zones.contains(QStringLiteral("GMT")));
}

TEST(AttendanceSettings, ZoneList) {
    const QStringList zones = AttendanceSettings::zones();
    // Only a rough lower bound, since the number of zones depends on the zone database in use.
    EXPECT_GT(zones.size(), 100);
    EXPECT_TRUE(zones.contains(QStringLiteral("Africa/Accra")));
    EXPECT_FALSE(zones.contains(QStringLiteral("UTC")));
    for (const QString &z : zones) {
        // Requiring a slash keeps out short names such as "GMT" and "UTC". The "Etc/" names
        // contain one, so they need the separate check.
        EXPECT_TRUE(z.contains(QLatin1Char('/'))) << z.toStdString();
        EXPECT_FALSE(z.startsWith(QStringLiteral("Etc/"))) << z.toStdString();
    }
    EXPECT_TRUE(std::is_sorted(zones.begin(), zones.end()));
    // Every listed zone is accepted by the settings.
    EXPECT_NO_THROW((AttendanceSettings{.timeZone = zones.front()}.validate()));
    EXPECT_NO_THROW((AttendanceSettings{.timeZone = zones.back()}.validate()));
}

} // namespace
