/*
 * Counts, words and checks branch data from the values passed in, without touching widgets. Each
 * count scans the full list for a single branch, so a caller that counts for every branch pays for
 * one scan per branch.
 */
#include "desktop/pages/branches/branch_rules.h"

#include "core/formatters/typed_input.h"

#include <QLocale>

namespace corvela::desk {

qsizetype openAt(const QString &branchId, const QList<Order> &orders) {
    qsizetype n = 0;
    for (const Order &o : orders)
        if (o.branchId == branchId && o.status != OrderStatus::Delivered) ++n;
    return n;
}

qsizetype staffAt(const QString &branchId, const QList<StaffMember> &staff) {
    qsizetype n = 0;
    for (const StaffMember &m : staff)
        if (m.branchPublicId == branchId && !m.deactivated) ++n;
    return n;
}

QString branchesSubtitle(qsizetype count) {
    return QString::number(count) + QStringLiteral(" location") + (count == 1 ? QString() : QStringLiteral("s"));
}

// The fixed locale keeps month names in English whatever the computer's language, and `d` adds no
// leading zero: 5 March 2026 gives "Mar 5, 2026".
QString joinedDateText(const QDate &date) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMM d, yyyy"));
}

std::variant<QString, Branch> checkBranchInput(const BranchInput &input, const std::optional<Branch> &edited,
                                               const QDate &today) {
    const QString name = input.name.trimmed();
    if (name.isEmpty()) return QStringLiteral("Enter a branch name.");
    if (nameTooLong(name)) return nameTooLongSentence();
    // Blank hours become the default, so a branch saved from here has opening hours.
    const QString hours = input.hours.trimmed().isEmpty() ? kDefaultOpeningHours : input.hours.trimmed();
    Branch out;
    if (edited) {
        // Starting from the whole edited branch keeps what the form does not offer, such as its
        // identifier, status and joined date.
        out = *edited;
    } else {
        out.id = generateBranchId();
        out.status = BranchStatus::pending;
        out.joinedDate = joinedDateText(today);
        out.capacity = 0;
        out.openOrders = 0;
        out.staffCount = 0;
        out.revenueToday = 0.0;
        out.utilization = 0;
    }
    out.name = name;
    out.address = input.address.trimmed();
    out.phone = input.phone.trimmed();
    out.manager = input.manager.trimmed();
    out.operatingHours = hours;
    return out;
}

} // namespace corvela::desk
