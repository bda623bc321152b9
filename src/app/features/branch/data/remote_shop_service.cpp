/*
 * Reads and writes the shop's profile at a single server path, with GET to fetch and PUT to
 * update. Both methods pass a copy of the client to a free coroutine, so a running request does
 * not depend on the service object. The two converters are not exact mirrors, since reading
 * accepts more field names than writing uses.
 */
#include "features/branch/data/remote_shop_service.h"

#include "core/network/api_payload.h"

namespace corvela {

namespace {

const QString kShopPath = QStringLiteral("/api/v1/shop");

QCoro::Task<ShopProfile> fetchShop(ApiClient api) {
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), kShopPath);
    co_return RemoteShopService::fromBackend(api::dataObject(answer));
}

QCoro::Task<ShopProfile> putShop(ApiClient api, ShopProfile profile) {
    // The profile is read here and not moved from, because it may still be the result below.
    RequestOptions options = api::writeOptions(RemoteShopService::toBackend(profile), std::nullopt);
    const Json answer = co_await api.requestJson(QStringLiteral("PUT"), kShopPath, std::move(options));
    const Json *data = json::find(answer, "data");
    // A "data" that is absent, null or a list counts as no profile and is not treated as a
    // failure.
    if (data && data->is_object()) co_return RemoteShopService::fromBackend(*data);
    co_return profile;
}

// The order of the keys is their precedence.
QString textOf(const Json &json, std::initializer_list<std::string_view> keys) {
    return json::anyToText(json::firstOf(json, keys));
}

} // namespace

QCoro::Task<ShopProfile> RemoteShopService::fetch() { return fetchShop(client_); }

QCoro::Task<ShopProfile> RemoteShopService::update(ShopProfile profile) {
    return putShop(client_, std::move(profile));
}

Json RemoteShopService::toBackend(const ShopProfile &profile) {
    Json json = Json::object();
    json["shopName"] = json::str(profile.shopName);
    json["ownerName"] = json::str(profile.ownerName);
    json["location"] = json::str(profile.location);
    json["businessType"] = json::str(profile.businessType);
    json["registrationNumber"] = json::str(profile.registrationNumber);
    json["operatingHours"] = json::str(profile.operatingHours);
    json["email"] = json::str(profile.email);
    json["phoneNumber"] = json::str(profile.phone);
    json["taxRate"] = profile.taxRate;
    return json;
}

ShopProfile RemoteShopService::fromBackend(const Json &json) {
    json::requireObject(json, "shop");
    ShopProfile profile;
    profile.ownerName = textOf(json, {"ownerName"});
    profile.email = textOf(json, {"email"});
    profile.phone = textOf(json, {"phoneNumber", "phone"});
    // Here "name" wins: an answer with "name" Alpha and "shopName" Beta gives Alpha, although
    // toBackend sends the value as "shopName".
    profile.shopName = textOf(json, {"name", "shopName"});
    profile.location = textOf(json, {"location"});
    profile.businessType = textOf(json, {"businessType"});
    profile.registrationNumber = textOf(json, {"registrationNumber"});
    profile.operatingHours = textOf(json, {"operatingHours"});
    profile.taxRate = json::readDouble(json, "taxRate");
    return profile;
}

} // namespace corvela
