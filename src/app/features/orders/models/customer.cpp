/*
 * Converts a customer to and from JSON under one set of keys, and tells whether it is identified
 * or a guest. fromJson reads the keys that toJson writes, with absent optional values written as
 * null.
 */
#include "core/json/json_read.h"
#include "features/orders/models/customer.h"

namespace corvela {

namespace {

// Unlike every other count of the models, this one must arrive as a JSON integer:
// 3.0 is refused rather than truncated.
std::optional<std::int64_t> readStrictOptInt(const Json &map, std::string_view key) {
    const Json *value = json::find(map, key);
    // A value that is not found is no error; only one of the wrong type throws.
    if (!value) return std::nullopt;
    if (!value->is_number_integer())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'int' for key '%2'")
                            .arg(QString::fromUtf8(value->type_name()),
                                 QString::fromUtf8(key.data(), qsizetype(key.size()))));
    return json::toInt(*value, key);
}

} // namespace

// One non-blank field of the three is enough. guest() passes too, through its name, so isGuest is
// needed to tell a guest apart.
bool Customer::hasIdentity() const {
    return !id.trimmed().isEmpty() || !name.trimmed().isEmpty() || !phone.trimmed().isEmpty();
}

Json Customer::toJson() const {
    Json json = json::objectFor(8);
    json["id"] = json::str(id);
    json["name"] = json::str(name);
    json["phone"] = json::str(phone);
    json["tier"] = json::optStr(tier);
    json["address"] = json::optStr(address);
    json["outstandingBalance"] = outstandingBalance ? Json(*outstandingBalance) : Json(nullptr);
    json["totalOrders"] = totalOrders ? Json(*totalOrders) : Json(nullptr);
    json["lastOrderDate"] = json::optStr(lastOrderDate);
    return json;
}

Customer Customer::fromJson(const Json &map) {
    json::requireObject(map, "Customer");
    Customer c;
    c.id = json::readString(map, "id");
    c.name = json::readString(map, "name");
    c.phone = json::readString(map, "phone");
    c.tier = json::readOptString(map, "tier");
    c.address = json::readOptString(map, "address");
    c.outstandingBalance = json::readOptDouble(map, "outstandingBalance");
    c.totalOrders = readStrictOptInt(map, "totalOrders");
    c.lastOrderDate = json::readOptString(map, "lastOrderDate");
    return c;
}

Customer Customer::guest() {
    Customer c;
    c.name = QStringLiteral("Guest");
    return c;
}

// The name must match exactly, while a phone of spaces counts as none. The identifier is not
// looked at: a customer with one, named "Guest" and without a phone, is still a guest.
bool Customer::isGuest() const { return name == guest().name && phone.trimmed().isEmpty(); }

} // namespace corvela
