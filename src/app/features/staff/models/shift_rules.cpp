/*
 * Derives who is on shift, how shifts are counted and what the clock screens may offer from the
 * member and attendance lists passed in. isOpenShift is the one test of a running shift that the
 * others build on, so a change to it moves the counts, shown statuses and choices together.
 * Nothing is cached: results reflect the lists at the time of the call.
 */
#include "features/staff/models/shift_rules.h"

#include "core/formatters/formatters.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace corvela {

QString shiftDurationText(qint64 seconds) {
    const qint64 s = std::max<qint64>(0, seconds);
    // For example, 3725 seconds gives 1, 62 % 60 = 2 and 5, so "01:02:05".
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool isOpenShift(const AttendanceLog &log) { return log.clockInAt && !log.clockOutAt; }

QSet<QString> onShiftNow(const QList<StaffMember> &members, const QList<AttendanceLog> &logs) {
    QSet<QString> open;
    for (const AttendanceLog &log : logs)
        if (log.staffId && isOpenShift(log)) open.insert(*log.staffId);
    QSet<QString> on;
    // Going through the members drops open shifts whose staff identifier matches nobody in the
    // list. Several open shifts of one person count once here, whereas openShiftCount counts each
    // record.
    for (const StaffMember &m : members)
        if (open.contains(m.id)) on.insert(m.id);
    return on;
}

qsizetype openShiftCount(const QList<AttendanceLog> &logs) {
    return std::count_if(logs.begin(), logs.end(), isOpenShift);
}

StaffStatus shownStaffStatus(const StaffMember &member, const QSet<QString> &onShift) {
    if (onShift.contains(member.id)) return StaffStatus::onShift;
    // A stored onShift is not believed without an open shift; other stored statuses pass through.
    return member.status == StaffStatus::onShift ? StaffStatus::active : member.status;
}

QList<StaffMember> clockableMembers(const QList<StaffMember> &members, const QList<AttendanceLog> &logs) {
    const QSet<QString> onShift = onShiftNow(members, logs);
    QList<StaffMember> out;
    // Keeps the order of the members list.
    for (const StaffMember &m : members)
        if (!m.deactivated || onShift.contains(m.id)) out << m;
    return out;
}

std::optional<QString> onShiftDeactivationNote(const StaffMember &member, const QList<AttendanceLog> &logs) {
    if (!openShiftOf(logs, member.id)) return std::nullopt;
    return member.name + QStringLiteral(" is on shift now. Their shift stays open, and counts as on shift, until "
                                        "they are clocked out.");
}

std::optional<AttendanceLog> openShiftOf(const QList<AttendanceLog> &logs, const std::optional<QString> &staffId) {
    // Two empty optionals compare equal, so without this check a missing identifier would match an
    // open shift that has no staff identifier.
    if (!staffId) return std::nullopt;
    for (const AttendanceLog &log : logs)
        if (log.staffId == staffId && isOpenShift(log)) return log;
    return std::nullopt;
}

bool needsEarlyLeaveReason(const AttendanceLog &open, const QDateTime &at) {
    // A closed record gives false, whatever its times.
    return isOpenShift(open) && open.reasonRequired && open.isEarly(at);
}

QString joinedDateText(const QDateTime &at) {
    return QLocale(QLocale::English).toString(at.toLocalTime().date(), QStringLiteral("MMMM d, yyyy"));
}

StaffMember newStaffMember(const QDateTime &at) {
    StaffMember m;
    m.id = generateStaffId();
    m.status = StaffStatus::active;
    m.joinedDate = joinedDateText(at);
    m.performanceRating = 5.0;
    m.shiftReliability = 100;
    m.reliabilityLabel = QStringLiteral("New Hire");
    m.reliabilityNote = QStringLiteral("Just onboarded");
    m.metric1Label = QStringLiteral("Efficiency");
    m.metric1Value = QStringLiteral("\u2014");
    m.metric2Label = QStringLiteral("Hours");
    m.metric2Value = QStringLiteral("0h");
    m.branchPublicId = QStringLiteral("BR-MAIN");
    return m;
}

QString totalHoursLabel(const QList<AttendanceLog> &logs) {
    // Anchored at the start, so "7.5 hrs" yields 7.5 and a text that does not begin with a digit
    // adds nothing.
    static const QRegularExpression leading(QStringLiteral("^[0-9]+(\\.[0-9]+)?"));
    double sum = 0;
    for (const AttendanceLog &log : logs) {
        // Adds the rounded figures the rows show, not the instants, so the total agrees with them:
        // 7.5 and 8.0 give "15.5 hrs".
        const QRegularExpressionMatch m = leading.match(log.totalHours);
        if (m.hasMatch()) sum += m.captured(0).toDouble();
    }
    return toFixedHalfAway(sum, 1) + QStringLiteral(" hrs");
}

} // namespace corvela
