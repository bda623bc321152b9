#pragma once

#include "core/db/records.h"
#include "features/branch/models/branch.h"
#include "features/branch/models/shop_profile.h"

namespace corvela {

struct BranchRowMapper {
    static Branch toModel(const BranchRow &row);
};

struct ShopProfileRowMapper {
    static ShopProfile toModel(const ShopProfileRow &row);
};

} // namespace corvela
