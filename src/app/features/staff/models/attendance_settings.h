#pragma once

#include "core/errors.h"
#include "core/json/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace corvela {

// A zone name that the time-zone database lacks. Deliberately not an ArgumentError:
// screens that want their own wording for it catch it themselves.
class TimeZoneNotFoundError : public AppError {
public:
    using AppError::AppError;
};

// The shop's attendance rules and every calculation that depends on its time zone.
struct AttendanceSettings {
    std::optional<QString> shiftStart; // "HH:MM", 24-hour clock
    std::optional<QString> shiftEnd;   // earlier than the start: the shift ends next day
    QString timeZone = QStringLiteral("Africa/Accra");
    bool requireEarlyReason = false;
    std::int64_t revision = 0;

    Json toJson() const;
    static AttendanceSettings fromJson(const Json &map);

    // The zone named by timeZone; TimeZoneNotFoundError when the database lacks it.
    QTimeZone location() const;

    // Throws on the first failure: the zone lookup, then ArgumentError with the
    // message the screens show.
    void validate() const;

    QString formatTime(const QDateTime &instant) const; // "2:05 PM"
    QString dateLabel(const QDateTime &instant) const;  // "Monday, Mar 3, 2025"

    // When a shift that began at clockIn should end, in UTC; nullopt without shift hours.
    std::optional<QDateTime> expectedEnd(const QDateTime &clockIn) const;

    // Region/City zone names, sorted; no "Etc/" names and none without "/".
    static QStringList zones();
    // The zones whose name holds `text` in any case, in zones() order.
    static QStringList searchZones(const QString &text);

    // "HH:MM" read as a time of day; an unreadable text gives `fallback`.
    static QTime parseShiftTime(const QString &text, QTime fallback);
    // The 24-hour, zero-padded "HH:MM" of a time.
    static QString formatShiftTime(QTime time);

    bool operator==(const AttendanceSettings &) const = default;
};

} // namespace corvela
