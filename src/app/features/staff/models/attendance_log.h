#pragma once

#include "core/json/json_fwd.h"
#include "features/staff/models/attendance_settings.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvela {

// The application sets only active and completed; late comes from the server.
enum class AttendanceStatus { active, completed, late };

QString attendanceStatusName(AttendanceStatus status);  // "completed"
QString attendanceStatusLabel(AttendanceStatus status); // "Completed"
// The status with this exact name, else active.
AttendanceStatus attendanceStatusFromName(const std::optional<QString> &name);

// One shift record of one staff member. Open while clockInAt is set and clockOutAt is not.
struct AttendanceLog {
    QString id;
    std::optional<QString> staffName;
    std::optional<QDateTime> clockInAt;     // UTC
    std::optional<QDateTime> clockOutAt;    // UTC
    std::optional<QDateTime> expectedEndAt; // UTC; none without shift hours
    QString timeZone = QStringLiteral("Africa/Accra");
    bool reasonRequired = false;
    bool earlyClockOut = false;
    std::optional<QString> earlyClockOutReason;
    std::optional<QString> staffId;
    QString dateLabel;
    QString shiftType;
    AttendanceStatus status = AttendanceStatus::active;
    QString checkIn;
    std::optional<QString> checkOut;
    QString totalHours;
    QString overtime = QStringLiteral("0.0 hrs");
    // Microseconds past the millisecond of clockInAt, clockOutAt and expectedEndAt, as
    // the server wrote them: they come back in toJson unchanged.
    int clockInMicros = 0;
    int clockOutMicros = 0;
    int expectedEndMicros = 0;

    Json toJson() const;
    static AttendanceLog fromJson(const Json &map);

    bool isEarly(const QDateTime &at) const;

    // Opens a shift at `at` under the shop's settings (validated first).
    static AttendanceLog start(const QDateTime &at, const QString &id, const AttendanceSettings &settings,
                               const std::optional<QString> &staffId,
                               const std::optional<QString> &staffName);

    // The closed copy of this record; ArgumentError with the user's message when the
    // clock-out is not acceptable. This record is left unchanged.
    AttendanceLog finish(const QDateTime &at, const std::optional<QString> &reason) const;

    bool operator==(const AttendanceLog &) const = default;
};

} // namespace corvela
