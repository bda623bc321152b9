/*
 * Pure static conversions between stored rows and models, where a branch goes both ways and a shop
 * profile is only read.
 */
#pragma once

#include "core/db/records.h"
#include "features/branch/models/branch.h"
#include "features/branch/models/shop_profile.h"

namespace corvela {

struct BranchRowMapper {
    static Branch toModel(const BranchRow &row);
    static BranchesCompanion toCompanion(const Branch &branch, const QString &uuid, const QDateTime &now);
};

struct ShopProfileRowMapper {
    static ShopProfile toModel(const ShopProfileRow &row);
};

} // namespace corvela
