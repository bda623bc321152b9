#pragma once

#include "features/staff/models/staff_member.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace corvela::desk {

// What the staff dialog hands back: the member to save and the PIN typed for it
// (nothing when the box was left empty). The PIN is never part of the member.
struct StaffDialogResult {
    StaffMember member;
    std::optional<QString> pin;
};

// The first check the typed values fail, in the dialog's order, or an empty text. The
// values are taken as typed; the checks trim them.
QString staffInputError(const QString &name, const QString &phone, const QString &pin, const QString &email);

// Opens the add (no member) or edit dialog and yields its result, or nothing when
// cancelled. Saves nothing itself.
QCoro::Task<std::optional<StaffDialogResult>> showStaffDialog(QWidget *context,
                                                              std::optional<StaffMember> member = std::nullopt);

} // namespace corvela::desk
