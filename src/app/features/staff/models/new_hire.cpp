/*
 * Builds the starting record of a new staff member, with a generated identifier and the joining
 * date as text.
 */
#include "features/staff/models/new_hire.h"

#include <QLocale>

namespace corvela {

StaffMember newHire(const QDateTime &now) {
    StaffMember m;
    m.id = generateStaffId();
    m.status = StaffStatus::active;
    m.branchPublicId = QStringLiteral("BR-MAIN");
    m.joinedDate = joinedDateText(now);
    m.performanceRating = 5.0;
    m.shiftReliability = 100;
    m.reliabilityLabel = QStringLiteral("New Hire");
    m.reliabilityNote = QStringLiteral("Just onboarded");
    m.metric1Label = QStringLiteral("Efficiency");
    m.metric1Value = QStringLiteral("\u2014");
    m.metric2Label = QStringLiteral("Hours");
    m.metric2Value = QStringLiteral("0h");
    m.deactivated = false;
    return m;
}

QString joinedDateText(const QDateTime &at) {
    // The fixed English locale keeps the month name independent of the system language. The local
    // date can differ from the UTC date near midnight.
    return QLocale(QLocale::English).toString(at.toLocalTime().date(), QStringLiteral("MMMM d, yyyy"));
}

} // namespace corvela
