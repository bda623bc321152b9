#pragma once

#include "features/branch/models/branch.h"
#include "features/orders/models/order.h"
#include "features/staff/models/staff_member.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace corvela::desk {

inline const QString kDefaultOpeningHours = QStringLiteral("08:00 \u2013 20:00");

// Orders of the branch that are not Delivered, counted on this computer.
qsizetype openAt(const QString &branchId, const QList<Order> &orders);
// Staff of the branch who are not deactivated; identifiers compare exactly.
qsizetype staffAt(const QString &branchId, const QList<StaffMember> &staff);

// "<n> location" with "s" unless n is 1.
QString branchesSubtitle(qsizetype count);

// "Dec 14, 2026"
QString joinedDateText(const QDate &date);

struct BranchInput {
    QString name;
    QString address;
    QString phone;
    QString manager;
    QString hours;
};

// The dialog's check: the error text, or the branch to save. `edited` is the branch
// being edited, none for a new one (made pending, joined `today`).
std::variant<QString, Branch> checkBranchInput(const BranchInput &input, const std::optional<Branch> &edited,
                                               const QDate &today);

} // namespace corvela::desk
