/*
 * Converts notices between JSON and the in-memory form, and the same format serves both server
 * answers and the saved inbox. Reading is lenient about the category, where anything unknown
 * becomes system, but requires an id, a title and a message. Times travel as a date plus a
 * separate microsecond value, and the two must be kept together for a notice to be written back
 * unchanged.
 */
#include "features/notifications/models/shop_notice.h"

#include "core/json/iso_date_time.h"
#include "core/json/json_read.h"

namespace corvela {

namespace {

// Name lookup walks this list, so a kind missing here would be written under its name but read
// back as system.
constexpr ShopNoticeKind kAllKinds[] = {ShopNoticeKind::order, ShopNoticeKind::payment, ShopNoticeKind::branch,
                                        ShopNoticeKind::sync, ShopNoticeKind::system};

// An absent key or text that does not parse gives no time, and micros then keeps the value it had.
std::optional<QDateTime> readDate(const Json &map, std::string_view key, int &micros) {
    const Json *v = json::find(map, key);
    if (!v) return std::nullopt;
    const QString text = json::anyToText(*v);
    auto at = parseIsoDateTime(text);
    if (at) micros = parseIsoMicros(text);
    return at;
}

// A missing time is written as an explicit null, so the key is present either way.
Json writeDate(const std::optional<QDateTime> &at, int micros) {
    return at ? json::str(formatIsoUtc(*at, micros)) : Json(nullptr);
}

} // namespace

QString shopNoticeKindName(ShopNoticeKind kind) {
    switch (kind) {
    case ShopNoticeKind::order: return QStringLiteral("order");
    case ShopNoticeKind::payment: return QStringLiteral("payment");
    case ShopNoticeKind::branch: return QStringLiteral("branch");
    case ShopNoticeKind::sync: return QStringLiteral("sync");
    case ShopNoticeKind::system: return QStringLiteral("system");
    }
    return QStringLiteral("system");
}

ShopNoticeKind shopNoticeKindFromName(const std::optional<QString> &name) {
    if (name) {
        for (ShopNoticeKind kind : kAllKinds)
            if (*name == shopNoticeKindName(kind)) return kind;
    }
    // Reached for no name as well as for an unknown one; the comparison is exact, so "Order" also
    // ends up here.
    return ShopNoticeKind::system;
}

ShopNotice ShopNotice::fromJson(const Json &map) {
    json::requireObject(map);
    ShopNotice n;
    n.id = json::requireString(map, "id");
    // A category of any other kind of value is tolerated like an unknown name.
    const Json *category = json::find(map, "category");
    n.kind = category && category->is_string() ? shopNoticeKindFromName(json::toString(*category))
                                               : ShopNoticeKind::system;
    n.type = json::readString(map, "type");
    n.title = json::requireString(map, "title");
    n.message = json::requireString(map, "message");
    n.entityId = json::readOptString(map, "entityId");
    n.createdAt = readDate(map, "createdAt", n.createdAtMicros);
    n.readAt = readDate(map, "readAt", n.readAtMicros);
    n.revision = json::readInt(map, "revision", 1);
    return n;
}

Json ShopNotice::toJson() const {
    Json j = Json::object();
    j["id"] = json::str(id);
    j["category"] = json::str(shopNoticeKindName(kind));
    j["type"] = json::str(type);
    j["title"] = json::str(title);
    j["message"] = json::str(message);
    j["entityId"] = json::optStr(entityId);
    j["createdAt"] = writeDate(createdAt, createdAtMicros);
    j["readAt"] = writeDate(readAt, readAtMicros);
    j["revision"] = revision;
    return j;
}

// Returns a changed copy and leaves this notice alone. An existing read time is kept, so marking a
// notice twice does not move it.
ShopNotice ShopNotice::read(const QDateTime &at) const {
    ShopNotice n = *this;
    if (!n.readAt) n.readAt = at;
    return n;
}

} // namespace corvela
