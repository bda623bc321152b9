#pragma once

#include "core/json/json_fwd.h"
#include "features/branch/models/main_branch.h"
#include "features/branch/models/shop_profile.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QDebug;

namespace corvela {

enum class BranchStatus { active, pending };

inline constexpr std::array<BranchStatus, 2> kBranchStatuses{BranchStatus::active,
                                                             BranchStatus::pending};

QString branchStatusName(BranchStatus status);  // "pending"
QString branchStatusLabel(BranchStatus status); // "Pending Approval"
// Exact, case-sensitive match; active for anything else.
BranchStatus branchStatusFromName(const std::optional<QString> &name);
// "BranchStatus.pending"
QDebug operator<<(QDebug debug, BranchStatus status);

// One outlet of the shop.
struct Branch {
    QString id;
    QString name;
    QString address;
    QString phone;
    QString manager;
    BranchStatus status = BranchStatus::active;
    QString operatingHours;
    QString joinedDate; // free text
    std::int64_t capacity = 0;
    std::int64_t openOrders = 0;
    std::int64_t staffCount = 0;
    double revenueToday = 0;
    std::optional<std::int64_t> utilization;

    bool isMain() const { return id == kMainBranchId; }

    Json toJson() const;
    static Branch fromJson(const Json &map);

    // The main branch as the profile describes it, joined today (local date, Clock::now()).
    static Branch main(const ShopProfile &profile);

    bool operator==(const Branch &) const = default;
};

// "BR-" and 8 characters.
QString generateBranchId();

} // namespace corvela
