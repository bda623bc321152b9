/*
 * Gathers the lists cached behind the appdata facade into one JSON object and renders it as
 * indented text. text() only formats what snapshot() builds, so both carry the same fields.
 */
#include "features/settings/data/cached_data_export.h"

#include "core/data/app_data.h"
#include "core/json/iso_date_time.h"
#include "features/settings/data/appearance_repository.h"

namespace corvela {

namespace {

// Starts from an explicit array, so an empty list is exported as [] and not as null.
template <typename T> Json listOf(const QList<T> &items) {
    Json out = Json::array();
    for (const T &item : items) out.push_back(item.toJson());
    return out;
}

} // namespace

Json CachedDataExport::snapshot(const QDateTime &now) {
    Json out = Json::object();
    out["orders"] = listOf(appdata::orders());
    out["customers"] = listOf(appdata::customers());
    out["branches"] = listOf(appdata::branches());
    out["staff"] = listOf(appdata::staffMembers());
    out["attendance"] = listOf(appdata::shiftHistory());
    const std::optional<ShopProfile> &shop = appdata::currentShop();
    // With no shop loaded the key stays present with a null value, so readers can rely on it.
    out["shop"] = shop ? shop->toJson() : Json(nullptr);
    out["appearance"] = AppData::appearance().appearance()->toJson();
    out["formatVersion"] = 1;
    out["scope"] = "device-cache-export";
    out["restorable"] = false;
    out["exportedAt"] = formatIsoUtc(now).toStdString();
    return out;
}

QString CachedDataExport::text(const QDateTime &now) {
    return QString::fromStdString(snapshot(now).dump(2));
}

} // namespace corvela
