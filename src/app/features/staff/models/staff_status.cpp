/*
 * Maps staff statuses to names and labels and back. staffStatusFromName searches by calling
 * staffStatusName, so both directions share one spelling, and active is the fallback in all three
 * functions.
 */
#include "features/staff/models/staff_status.h"

namespace corvela {

QString staffStatusName(StaffStatus status) {
    switch (status) {
    case StaffStatus::onShift: return QStringLiteral("onShift");
    case StaffStatus::active: return QStringLiteral("active");
    case StaffStatus::offShift: return QStringLiteral("offShift");
    }
    return QStringLiteral("active");
}

QString staffStatusLabel(StaffStatus status) {
    switch (status) {
    case StaffStatus::onShift: return QStringLiteral("On Shift");
    case StaffStatus::active: return QStringLiteral("Active");
    case StaffStatus::offShift: return QStringLiteral("Off Shift");
    }
    return QStringLiteral("Active");
}

// The comparison is case-sensitive: "offShift" gives offShift, while "OffShift" or no name gives
// active.
StaffStatus staffStatusFromName(const std::optional<QString> &name) {
    if (name) {
        for (StaffStatus s : {StaffStatus::onShift, StaffStatus::active, StaffStatus::offShift})
            if (*name == staffStatusName(s)) return s;
    }
    return StaffStatus::active;
}

} // namespace corvela
