/*
 * Translates branches and shop profiles between their stored rows and the application's models.
 * Reading copies each column into a fresh model. Writing goes the other way for branches, filling
 * a companion whose row key and update time come from the caller, because toModel leaves both out
 * of the model.
 */
#include "core/db/branch_row_mappers.h"

#include "core/db/db_repository.h"

namespace corvela {

Branch BranchRowMapper::toModel(const BranchRow &row) {
    Branch b;
    // A row whose public id is NULL gives the model an empty id.
    b.id = row.publicId.value_or(QString());
    b.name = row.name;
    b.address = row.address;
    b.phone = row.phone;
    b.manager = row.manager;
    b.status = branchStatusFromName(row.status);
    b.operatingHours = row.operatingHours;
    b.joinedDate = row.joinedDate;
    b.capacity = row.capacity;
    b.openOrders = row.openOrders;
    b.staffCount = row.staffCount;
    b.revenueToday = row.revenueToday;
    b.utilization = row.utilization;
    return b;
}

ShopProfile ShopProfileRowMapper::toModel(const ShopProfileRow &row) {
    ShopProfile p;
    p.ownerName = row.ownerName;
    p.email = row.email;
    p.phone = row.phone;
    p.shopName = row.shopName;
    p.location = row.location;
    p.businessType = row.businessType;
    p.registrationNumber = row.registrationNumber;
    p.operatingHours = row.operatingHours;
    p.taxRate = row.taxRate;
    return p;
}

BranchesCompanion BranchRowMapper::toCompanion(const Branch &b, const QString &uuid, const QDateTime &now) {
    BranchesCompanion row;
    row.uuid = uuid;
    row.publicId = nullIfEmpty(b.id);
    row.name = b.name;
    row.address = b.address;
    row.phone = b.phone;
    row.manager = b.manager;
    row.status = branchStatusName(b.status);
    row.operatingHours = b.operatingHours;
    row.joinedDate = b.joinedDate;
    row.capacity = qint64(b.capacity);
    row.openOrders = qint64(b.openOrders);
    row.staffCount = qint64(b.staffCount);
    row.revenueToday = b.revenueToday;
    // An unset utilization is handed over as an empty optional, which a ColumnValue holds as a
    // present null: the write stores NULL instead of leaving the old number.
    row.utilization = b.utilization ? std::optional<qint64>(qint64(*b.utilization)) : std::nullopt;
    row.updatedAt = now;
    return row;
}


} // namespace corvela
