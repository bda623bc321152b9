/*
 * Checks the shop's shift hours and zone name, and derives local times, date labels and expected
 * shift ends from them. Each of those calculations resolves the zone through location(), which
 * accepts only names in a set built once per process, so each can throw for an unknown zone.
 * validate looks the zone up before it examines the hours. The zone list and its search draw on
 * the same set, so what they offer has passed the same name test, while parsing and formatting a
 * shift time need no zone.
 */
#include "core/json/json_read.h"
#include "features/staff/models/attendance_settings.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <array>
#include <cctype>

namespace corvela {

namespace {

const QString kShiftTimesMessage = QStringLiteral("Choose shift start and end times.");

// A name of the zone database's form ("Area/City", "Etc/GMT+5", "GMT"), not one of
// Qt's own offset names ("UTC+05:30").
bool isZoneDatabaseName(const QByteArray &id) {
    // Plain "UTC" passes, since only the forms with a sign are refused. The slash tests here and
    // below rule out empty parts such as "/Accra" or "Africa//Accra".
    if (id.isEmpty() || id.startsWith("UTC+") || id.startsWith("UTC-") || id.startsWith('/') || id.endsWith('/'))
        return false;
    // The cast is needed because isalnum is undefined for negative values, which bytes of
    // non-ASCII text can have where char is signed.
    for (const char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '+' || c == '-')) return false;
    return !id.contains("//");
}

// Every zone and link name of the installed zone data (tzdata.zi lists both).
QSet<QByteArray> installedZoneNames() {
    QSet<QByteArray> ids;
    QString dir = qEnvironmentVariable("TZDIR");
    if (dir.isEmpty()) dir = QStringLiteral("/usr/share/zoneinfo");
    QFile file(dir + QStringLiteral("/tzdata.zi"));
    // With no readable file the set stays empty, and zoneDatabase then rests on Qt's list alone.
    if (!file.open(QIODevice::ReadOnly)) return ids;
    while (!file.atEnd()) {
        // simplified() drops the line end and folds runs of blanks, so the fields split evenly. A
        // zone line has its name second; a link line has the target second and the link's own name
        // third, so "L Asia/Kolkata Asia/Calcutta" adds "Asia/Calcutta".
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == "Z") ids.insert(fields[1]);
        else if (fields.size() >= 3 && fields[0] == "L") ids.insert(fields[2]);
    }
    return ids;
}

// Loaded once per process on first use, then kept. Qt's own list leaves out links
// ("Asia/Calcutta") and the "Etc/" zones, so the installed data is read as well.
const QSet<QByteArray> &zoneDatabase() {
    // Initialisation of a local static runs once even if several threads arrive together. Zone
    // data installed later is not seen until the process restarts.
    static const QSet<QByteArray> ids = [] {
        QSet<QByteArray> names = installedZoneNames();
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds())
            if (isZoneDatabaseName(id)) names.insert(id);
        return names;
    }();
    return ids;
}

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Exactly "HH:MM" with 00-23 and 00-59, nothing before or after.
bool isShiftTime(const std::optional<QString> &text) {
    if (!text || text->size() != 5) return false;
    const QString &t = *text;
    if (!isDigit(t[0]) || !isDigit(t[1]) || t[2] != QLatin1Char(':') || !isDigit(t[3]) || !isDigit(t[4]))
        return false;
    const int hour = t.left(2).toInt();
    const int minute = t.mid(3, 2).toInt();
    // The digit tests have already excluded signs, so only the upper bounds remain: "23:59" passes
    // and "24:00" does not.
    return hour <= 23 && minute <= 59;
}

// Minutes since midnight: "22:30" gives 22 * 60 + 30 = 1350. The text must already have passed
// isShiftTime, as nothing is checked here.
int minutesOf(const QString &hhmm) { return hhmm.left(2).toInt() * 60 + hhmm.mid(3, 2).toInt(); }

} // namespace

Json AttendanceSettings::toJson() const {
    Json j = Json::object();
    j["shiftStart"] = json::optStr(shiftStart);
    j["shiftEnd"] = json::optStr(shiftEnd);
    j["timeZone"] = json::str(timeZone);
    j["requireEarlyReason"] = requireEarlyReason;
    j["revision"] = revision;
    return j;
}

AttendanceSettings AttendanceSettings::fromJson(const Json &map) {
    json::requireObject(map);
    AttendanceSettings s;
    s.shiftStart = json::readOptString(map, "shiftStart");
    s.shiftEnd = json::readOptString(map, "shiftEnd");
    s.timeZone = json::readString(map, "timeZone", QStringLiteral("Africa/Accra"));
    const Json *reason = json::find(map, "requireEarlyReason");
    s.requireEarlyReason = reason && reason->is_boolean() && reason->get<bool>();
    s.revision = json::readInt(map, "revision", 0);
    return s;
}

QTimeZone AttendanceSettings::location() const {
    const QByteArray id = timeZone.toUtf8();
    // QTimeZone can also be built from offset names such as "UTC+05:30", so its validity alone
    // would let through names that the database lacks.
    if (!isZoneDatabaseName(id) || !zoneDatabase().contains(id))
        throw TimeZoneNotFoundError(QStringLiteral("Time zone \"%1\" was not found.").arg(timeZone));
    // A name found in the installed data may still be one that Qt cannot load, hence the second
    // check.
    QTimeZone zone(id);
    if (!zone.isValid())
        throw TimeZoneNotFoundError(QStringLiteral("Time zone \"%1\" was not found.").arg(timeZone));
    return zone;
}

void AttendanceSettings::validate() const {
    (void)location();
    // Having no hours at all is allowed unless a reason is required, because leaving early can
    // only be judged against an end time. One time without the other fails below.
    if (!shiftStart && !shiftEnd && !requireEarlyReason) return;
    if (!isShiftTime(shiftStart) || !isShiftTime(shiftEnd)) throw ArgumentError(kShiftTimesMessage);
    // Both texts have the fixed five-character form by now, so comparing them as text compares the
    // times.
    if (*shiftStart == *shiftEnd) throw ArgumentError(QStringLiteral("Shift start and end must be different."));
}

QString AttendanceSettings::formatTime(const QDateTime &instant) const {
    const QTime t = instant.toTimeZone(location()).time();
    // Hours 0 and 12 both show as 12: 00:05 reads "12:05 AM" and 14:05 reads "2:05 PM".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString AttendanceSettings::dateLabel(const QDateTime &instant) const {
    static const std::array<const char *, 7> weekdays{"Monday", "Tuesday", "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};
    static const std::array<const char *, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The date is taken in the shop's zone, so one instant can carry different labels in different
    // zones. Qt counts weekdays from Monday as 1 and months from 1, hence the subtractions below.
    const QDate d = instant.toTimeZone(location()).date();
    return QStringLiteral("%1, %2 %3, %4")
        .arg(QLatin1String(weekdays[size_t(d.dayOfWeek() - 1)]),
             QLatin1String(months[size_t(d.month() - 1)]))
        .arg(d.day())
        .arg(d.year());
}

std::optional<QDateTime> AttendanceSettings::expectedEnd(const QDateTime &clockIn) const {
    // Returns before any check, so missing hours never raise an error here.
    if (!shiftStart || !shiftEnd) return std::nullopt;
    validate();
    const QTimeZone zone = location();
    const QDateTime wall = clockIn.toTimeZone(zone);
    const int start = minutesOf(*shiftStart);
    const int end = minutesOf(*shiftEnd);
    // validate has excluded equal times, so this means the end falls on the day after the start.
    const bool overnight = start >= end;

    QDate day = wall.date();
    if (overnight) {
        // With 22:00 to 06:00 the end is minute 360. A clock-in at 21:50 is minute 1310, so the
        // shift ends tomorrow at 06:00; one at 00:30 is minute 30 and ends today at 06:00.
        const int clockInMinutes = wall.time().hour() * 60 + wall.time().minute();
        // Before the end time, the shift began the evening before and ends today.
        if (clockInMinutes >= end) day = day.addDays(1);
    }
    // Built as wall time in the zone and only then converted, so the shift ends at the set clock
    // time even if daylight saving changes during it.
    return QDateTime(day, QTime(end / 60, end % 60), zone).toUTC();
}

QStringList AttendanceSettings::zones() {
    QStringList names;
    for (const QByteArray &id : zoneDatabase()) {
        if (id.contains('/') && !id.startsWith("Etc/")) names.append(QString::fromUtf8(id));
    }
    // Code-unit order, not locale order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
    });
    return names;
}

QStringList AttendanceSettings::searchZones(const QString &text) {
    const QString needle = text.toLower();
    QStringList found;
    // An empty text matches every zone. zones() builds and sorts its list anew for each search.
    for (const QString &zone : zones())
        if (zone.toLower().contains(needle)) found.append(zone);
    return found;
}

QTime AttendanceSettings::parseShiftTime(const QString &text, QTime fallback) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return fallback;
    bool hourOk = false, minuteOk = false;
    const int hour = parts[0].trimmed().toInt(&hourOk);
    const int minute = parts[1].trimmed().toInt(&minuteOk);
    const QTime time(hour, minute);
    // A failed toInt yields 0, a valid hour or minute, so the flags are needed: without them
    // "x:30" would read as 00:30. "8:5" is accepted here though isShiftTime refuses it.
    return hourOk && minuteOk && time.isValid() ? time : fallback;
}

QString AttendanceSettings::formatShiftTime(QTime time) { return time.toString(QStringLiteral("HH:mm")); }

} // namespace corvela
