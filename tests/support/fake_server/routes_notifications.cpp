/*
 * Lists the shop's notices and marks several as read at once. The mark looks up all the
 * identifiers before it writes, so a refused request changes nothing.
 */
#include "fake_routes.h"

#include <QDateTime>

namespace corvela::test::routes {

std::optional<Reply> notifications(const Call &call) {
    FakeShop &shop = call.shop;
    if (call.is("GET", {"notifications"})) return ok(page(shop.notifications, call, 100));
    if (call.is("POST", {"notifications", "read"})) {
        const Json body = call.request.json();
        if (!body.is_object() || !body.contains("ids") || !body["ids"].is_array())
            return validation("ids", QStringLiteral("A list of ids is required"));
        QList<int> found;
        for (const Json &id : body["ids"]) {
            // An entry that isn't a string counts as an unknown identifier and gives 404, not a
            // validation error.
            const int i = id.is_string() ? indexOf(shop.notifications, QString::fromStdString(id.get<std::string>())) : -1;
            // One unknown identifier refuses the whole mark, as the real server does.
            if (i < 0) return notFound();
            found << i;
        }
        const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
        for (int i : found) {
            Json &notice = shop.notifications[size_t(i)];
            // The first reading time stays: marking again, or naming a notice twice in one
            // request, doesn't move it.
            if (!notice.contains("readAt") || notice["readAt"].is_null()) notice["readAt"] = now;
        }
        return Reply{200, message(QStringLiteral("Marked read."))};
    }
    return std::nullopt;
}

} // namespace corvela::test::routes
