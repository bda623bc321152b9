/*
 * Serves the shop's profile and its appearance. A profile update is merged key by key into what is
 * stored, while an appearance update replaces the whole palette under a new revision.
 */
#include "fake_routes.h"

#include <algorithm>

namespace corvela::test::routes {

namespace {

// The profile is kept in the update's form ("shopName", "phoneNumber").
Json shapedProfile(const Json &profile, const FakeShop &shop) {
    // The switch works the other way round from customers: when set, the profile answers "phone"
    // and "name" in place of "phoneNumber" and "shopName", with null for a missing value.
    if (!shop.shapes.phoneNumber) return profile;
    Json shaped = profile;
    shaped["name"] = profile.contains("shopName") ? profile["shopName"] : Json(nullptr);
    shaped.erase("shopName");
    shaped["phone"] = profile.contains("phoneNumber") ? profile["phoneNumber"] : Json(nullptr);
    shaped.erase("phoneNumber");
    return shaped;
}

} // namespace

std::optional<Reply> shopProfile(const Call &call) {
    FakeShop &shop = call.shop;
    if (call.is("GET", {"shop"})) return ok(shapedProfile(shop.profile, shop));
    if (call.is("GET", {"shop", "appearance"})) return ok(shop.appearance);
    if (call.is("PUT", {"shop", "appearance"})) {
        const Json body = call.request.json();
        if (!body.is_object()) return validation("appearance", QStringLiteral("A palette is required"));
        // The server counts the revisions of the palette it accepts.
        Json stored = body;
        const auto sent = body.contains("revision") && body["revision"].is_number_integer() ? body["revision"].get<qint64>() : 0;
        // The result is above both numbers: stored 4 and sent 7 give 8, stored 4 and sent 2 give
        // 5. A missing or non-integer revision counts as 0.
        stored["revision"] = std::max<qint64>(shop.appearance.value("revision", qint64(0)), sent) + 1;
        shop.appearance = stored;
        return ok(stored);
    }
    if (call.is("PUT", {"shop"})) {
        const Json body = call.request.json();
        if (!body.is_object()) return validation("shop", QStringLiteral("A profile is required"));
        if (body.contains("taxRate") && !body["taxRate"].is_number())
            return validation("taxRate", QStringLiteral("Tax rate must be a number"));
        // Keys the body leaves out keep their values. The checks come first, so a refused update
        // changes nothing.
        for (const auto &[key, value] : body.items()) shop.profile[key] = value;
        return ok(shapedProfile(shop.profile, shop));
    }
    return std::nullopt;
}

} // namespace corvela::test::routes
