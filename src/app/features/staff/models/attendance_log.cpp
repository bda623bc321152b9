/*
 * Converts shift records to and from JSON, opens a record at clock-in and closes it at clock-out.
 * start validates the settings, then copies the zone and the reason rule into the record, so
 * finish judges the clock-out by what held when the shift began, even if the shop's settings
 * change meanwhile. Instants are kept beside ready-made display texts, and their sub-millisecond
 * part travels from fromJson to toJson in separate integers. finish checks everything before it
 * builds the closed copy, so a refused clock-out has no effect.
 */
#include "features/staff/models/attendance_log.h"

#include "core/errors.h"
#include "core/formatters/formatters.h"
#include "core/json/iso_date_time.h"
#include "core/json/json_read.h"

namespace corvela {

namespace {

// Counted in UTF-16 units, as QString::size gives, after trimming; exactly 500 passes. The message
// in finish spells the number out, so the two must change together.
constexpr qsizetype kMaxReasonLength = 500;

// micros is written only when the text parses, so a missing or unreadable instant leaves the
// caller's value as it was, 0 in fromJson. The text is parsed a second time for it because a
// QDateTime holds nothing finer than milliseconds.
std::optional<QDateTime> readInstant(const Json &map, std::string_view key, int &micros) {
    const Json *v = json::find(map, key);
    if (!v) return std::nullopt;
    const QString text = json::anyToText(*v);
    auto at = parseIsoDateTime(text);
    if (at) micros = parseIsoMicros(text);
    return at;
}

// Only the JSON boolean true counts: a missing key, the text "true" or the number 1 all read as
// false.
bool readTrueOnly(const Json &map, std::string_view key) {
    const Json *v = json::find(map, key);
    return v && v->is_boolean() && v->get<bool>();
}

// For example, 27,040,900 ms becomes 27,040 whole seconds, then 7.51 hours, and reads "7.5 hrs".
QString workedHours(const QDateTime &from, const QDateTime &to) {
    const qint64 seconds = from.msecsTo(to) / 1000; // whole seconds, toward zero
    return toFixedHalfAway(double(seconds) / 3600.0, 1) + QStringLiteral(" hrs");
}

} // namespace

// These names are what toJson stores and attendanceStatusFromName matches, so changing one makes
// existing records with that status read as active.
QString attendanceStatusName(AttendanceStatus status) {
    switch (status) {
    case AttendanceStatus::active: return QStringLiteral("active");
    case AttendanceStatus::completed: return QStringLiteral("completed");
    case AttendanceStatus::late: return QStringLiteral("late");
    }
    // Reached only for a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new status is not handled.
    return QStringLiteral("active");
}

QString attendanceStatusLabel(AttendanceStatus status) {
    switch (status) {
    case AttendanceStatus::active: return QStringLiteral("Active");
    case AttendanceStatus::completed: return QStringLiteral("Completed");
    case AttendanceStatus::late: return QStringLiteral("Late");
    }
    return QStringLiteral("Active");
}

AttendanceStatus attendanceStatusFromName(const std::optional<QString> &name) {
    if (name) {
        // Matching goes through attendanceStatusName, so each name is spelled once. A new status
        // must join this list too, or its stored name reads back as active. Case matters:
        // "Completed" gives active.
        for (AttendanceStatus s : {AttendanceStatus::active, AttendanceStatus::completed, AttendanceStatus::late})
            if (*name == attendanceStatusName(s)) return s;
    }
    return AttendanceStatus::active;
}

Json AttendanceLog::toJson() const {
    Json j = Json::object();
    if (!id.isEmpty()) j["id"] = json::str(id);
    if (staffName) j["staffName"] = json::str(*staffName);
    if (clockInAt) j["clockInAt"] = json::str(formatIsoUtc(*clockInAt, clockInMicros));
    if (clockOutAt) j["clockOutAt"] = json::str(formatIsoUtc(*clockOutAt, clockOutMicros));
    if (expectedEndAt) j["expectedEndAt"] = json::str(formatIsoUtc(*expectedEndAt, expectedEndMicros));
    // Without a clock-in these two keys are left out, and fromJson then falls back to the default
    // zone and to false.
    if (clockInAt) {
        j["timeZone"] = json::str(timeZone);
        j["reasonRequired"] = reasonRequired;
    }
    // Written only when true; readTrueOnly turns the absent key back into false, so the round trip
    // holds.
    if (earlyClockOut) j["earlyClockOut"] = true;
    if (earlyClockOutReason) j["earlyClockOutReason"] = json::str(*earlyClockOutReason);
    if (staffId) j["staffId"] = json::str(*staffId);
    j["dateLabel"] = json::str(dateLabel);
    j["shiftType"] = json::str(shiftType);
    j["status"] = json::str(attendanceStatusName(status));
    j["checkIn"] = json::str(checkIn);
    // Unlike the other optional fields, this key is present even when there is no check-out.
    j["checkOut"] = json::optStr(checkOut);
    j["totalHours"] = json::str(totalHours);
    j["overtime"] = json::str(overtime);
    return j;
}

AttendanceLog AttendanceLog::fromJson(const Json &map) {
    json::requireObject(map);
    AttendanceLog log;
    if (const Json *v = json::find(map, "id")) log.id = json::anyToText(*v);
    log.staffName = json::readOptString(map, "staffName");
    log.clockInAt = readInstant(map, "clockInAt", log.clockInMicros);
    log.clockOutAt = readInstant(map, "clockOutAt", log.clockOutMicros);
    log.expectedEndAt = readInstant(map, "expectedEndAt", log.expectedEndMicros);
    log.timeZone = json::readString(map, "timeZone", QStringLiteral("Africa/Accra"));
    log.reasonRequired = readTrueOnly(map, "reasonRequired");
    log.earlyClockOut = readTrueOnly(map, "earlyClockOut");
    log.earlyClockOutReason = json::readOptString(map, "earlyClockOutReason");
    log.staffId = json::readOptString(map, "staffId");
    log.dateLabel = json::readString(map, "dateLabel");
    log.shiftType = json::readString(map, "shiftType");
    log.status = attendanceStatusFromName(json::readOptString(map, "status"));
    log.checkIn = json::readString(map, "checkIn");
    log.checkOut = json::readOptString(map, "checkOut");
    log.totalHours = json::readString(map, "totalHours");
    log.overtime = json::readString(map, "overtime", QStringLiteral("0.0 hrs"));
    return log;
}

// Strictly before: leaving at the exact expected end is not early, and a shift without an expected
// end is never early.
bool AttendanceLog::isEarly(const QDateTime &at) const { return expectedEndAt && at < *expectedEndAt; }

AttendanceLog AttendanceLog::start(const QDateTime &at, const QString &id, const AttendanceSettings &settings,
                                   const std::optional<QString> &staffId,
                                   const std::optional<QString> &staffName) {
    // Comes first so that an unknown zone or unusable shift hours stop the clock-in before a
    // record exists.
    settings.validate();
    AttendanceLog log;
    log.id = id;
    log.staffName = staffName;
    log.staffId = staffId;
    log.clockInAt = at.toUTC();
    log.expectedEndAt = settings.expectedEnd(at);
    log.timeZone = settings.timeZone;
    log.reasonRequired = settings.requireEarlyReason;
    log.dateLabel = settings.dateLabel(at);
    log.shiftType = QStringLiteral("Shift");
    log.status = AttendanceStatus::active;
    log.checkIn = settings.formatTime(at);
    log.totalHours = QStringLiteral("0.0 hrs");
    log.overtime = QStringLiteral("0.0 hrs");
    return log;
}

AttendanceLog AttendanceLog::finish(const QDateTime &at, const std::optional<QString> &reason) const {
    // A record without a clock-in is refused with the same message. Clocking out at the very
    // instant of clock-in is accepted and gives zero hours.
    if (!clockInAt || at < *clockInAt) throw ArgumentError(QStringLiteral("Clock-out cannot be before clock-in."));
    std::optional<QString> trimmed;
    if (reason) trimmed = reason->trimmed();
    const bool early = isEarly(at);
    // The test uses the trimmed text, so a reason of spaces only counts as missing.
    if (early && reasonRequired && (!trimmed || trimmed->isEmpty()))
        throw ArgumentError(QStringLiteral("Provide a reason for clocking out early."));
    // The length limit holds for any reason given, including one for a clock-out that is not
    // early.
    if (trimmed && trimmed->size() > kMaxReasonLength)
        throw ArgumentError(QStringLiteral("Reason must be 500 characters or fewer."));

    // The check-out text uses the zone the shift was opened in, not the shop's current one.
    AttendanceSettings zoneOnly;
    zoneOnly.timeZone = timeZone;
    AttendanceLog closed = *this;
    closed.status = AttendanceStatus::completed;
    closed.clockOutAt = at.toUTC();
    // The microseconds belong to the instant they were read with; a value left over from the
    // copied record would be written by toJson as part of the new time.
    closed.clockOutMicros = 0;
    closed.checkOut = zoneOnly.formatTime(at);
    closed.totalHours = workedHours(*clockInAt, at);
    closed.earlyClockOut = early;
    closed.earlyClockOutReason = trimmed;
    return closed;
}

} // namespace corvela
