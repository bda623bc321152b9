/*
 * Answers the attendance requests of a shop: its settings, clocking in and out, and the history.
 * Each branch matches one method and path, works directly on the JSON records in the shop, and a
 * request that matches none yields nullopt.
 */
#include "fake_routes.h"

namespace corvela::test::routes {

std::optional<Reply> attendance(const Call &call) {
    FakeShop &shop = call.shop;
    const RecordedRequest &request = call.request;

    if (call.is("GET", {"shop", "attendance", "settings"})) return ok(shop.attendanceSettings);
    if (call.is("PUT", {"shop", "attendance", "settings"})) {
        const Json body = request.json();
        if (!body.is_object()) return validation("settings", QStringLiteral("Settings are required"));
        shop.attendanceSettings = body;
        return ok(body);
    }
    if (call.is("POST", {"shop", "attendance", "clock-in"})) {
        Json record = request.json();
        if (!record.is_object()) return validation("attendance", QStringLiteral("A record is required"));
        QString id = text(record, "id");
        // An id sent by the client is kept; one is made up only when it is empty.
        if (id.isEmpty()) id = newId(QStringLiteral("AT"));
        if (indexOf(shop.attendance, id) >= 0) return error(409, QStringLiteral("This shift is already recorded."));
        record["id"] = id.toStdString();
        // Goes in at the front, so the history lists the latest clock-in first.
        shop.attendance.insert(shop.attendance.begin(), record);
        return ok(record, 201);
    }
    if (call.is("POST", {"shop", "attendance", "*", "clock-out"})) {
        const int i = indexOf(shop.attendance, call.at(2));
        if (i < 0) return notFound();
        Json record = request.json();
        if (!record.is_object()) return validation("attendance", QStringLiteral("A record is required"));
        // The id in the path overrides the one in the body, so the record stays findable under it.
        record["id"] = call.at(2).toStdString();
        // Replaces the record outright: fields from the clock-in that the body leaves out are
        // gone.
        shop.attendance[size_t(i)] = record;
        return ok(record);
    }
    if (call.is("GET", {"shop", "attendance", "history"})) {
        const std::optional<QString> staffId = request.queryValue(QStringLiteral("staffId"));
        Json found = Json::array();
        // Without a staffId in the query, records of the whole shop are listed.
        for (const Json &record : shop.attendance)
            if (!staffId || text(record, "staffId") == *staffId) found.push_back(record);
        return ok(page(found, call, 100));
    }
    return std::nullopt;
}

} // namespace corvela::test::routes
