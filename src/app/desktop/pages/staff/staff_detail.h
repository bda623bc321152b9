#pragma once

#include "features/staff/models/staff_member.h"

#include <QList>
#include <QString>

#include <functional>

namespace corvela::desk {

class DetailPane;

// What the pane's controls ask the page for; the pane offers the owner's actions only
// when they are set.
struct StaffDetailActions {
    std::function<void()> close;
    std::function<void()> edit;
    std::function<void()> toggleActive;
    std::function<void()> remove;
};

// The branch a member works at as the staff screens show it: the branch's name, else
// the member's stored work location.
QString staffBranchText(const StaffMember &member);
// "Deactivated", else the status label.
QString staffStatusText(const StaffMember &member);
// The member's newest shifts (at most eight) as "9:00 AM – 5:00 PM · 8.0 hrs" lines,
// each with its date label.
QList<std::pair<QString, QString>> recentShiftLines(const QString &staffId);

DetailPane *buildStaffDetail(const StaffMember &member, const StaffDetailActions &actions);

} // namespace corvela::desk
