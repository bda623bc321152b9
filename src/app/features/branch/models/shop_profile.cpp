/*
 * Turns a ShopProfile into a JSON object and back under the same nine keys, so a field added to
 * the struct needs a line in both toJson and fromJson to survive the round trip.
 */
#include "core/json/json_read.h"
#include "features/branch/models/shop_profile.h"

namespace corvela {

Json ShopProfile::toJson() const {
    Json json = Json::object();
    json["ownerName"] = json::str(ownerName);
    json["email"] = json::str(email);
    json["phone"] = json::str(phone);
    json["shopName"] = json::str(shopName);
    json["location"] = json::str(location);
    json["businessType"] = json::str(businessType);
    json["registrationNumber"] = json::str(registrationNumber);
    json["operatingHours"] = json::str(operatingHours);
    // Written as a number in the same unit as the field, so 15 % goes out as 0.15, not 15.
    json["taxRate"] = taxRate;
    return json;
}

ShopProfile ShopProfile::fromJson(const Json &map) {
    // Checked before any key is read, since the reads below treat map as an object.
    json::requireObject(map, "ShopProfile");
    ShopProfile p;
    p.ownerName = json::readString(map, "ownerName");
    p.email = json::readString(map, "email");
    p.phone = json::readString(map, "phone");
    p.shopName = json::readString(map, "shopName");
    p.location = json::readString(map, "location");
    p.businessType = json::readString(map, "businessType");
    p.registrationNumber = json::readString(map, "registrationNumber");
    p.operatingHours = json::readString(map, "operatingHours");
    p.taxRate = json::readDouble(map, "taxRate");
    return p;
}

} // namespace corvela
