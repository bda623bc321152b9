#pragma once

#include <QString>

#include <optional>

namespace corvela {

enum class StaffStatus { onShift, active, offShift };

QString staffStatusName(StaffStatus status);  // "onShift"
QString staffStatusLabel(StaffStatus status); // "On Shift"
// The status with this exact name, else active.
StaffStatus staffStatusFromName(const std::optional<QString> &name);

} // namespace corvela
