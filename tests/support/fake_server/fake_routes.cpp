/*
 * Common ground for the REST routes: matching a call's method and path, building answers, reading
 * identifiers, cutting lists into pages and shaping records as the server writes them. page() is
 * pageOver() with the records taken as they are, and both obey the shop's shapes, which can leave
 * out page fields or make the pages endless. CustomerFigures takes its numbers from the ledger of
 * the shop's orders. session() shows the pattern of a route: it answers its own call and returns
 * nothing otherwise.
 */
#include "fake_routes.h"

#include "core/db/position_index.h"
#include "core/json/json_read.h"

#include <QHash>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <limits>

namespace corvela::test::routes {

bool Call::is(const char *method, std::initializer_list<const char *> path) const {
    // Lengths are compared first, which keeps segments[i] in range below. {"shop", "orders", "*"}
    // matches shop/orders/A1 but not shop/orders.
    if (request.method != QLatin1String(method) || qsizetype(path.size()) != segments.size()) return false;
    int i = 0;
    for (const char *part : path) {
        // "*" stands for any one identifier.
        if (qstrcmp(part, "*") != 0 && segments[i] != QLatin1String(part)) return false;
        ++i;
    }
    return true;
}

QStringList decodedSegments(const QString &encodedPath) {
    static const QString kPrefix = QStringLiteral("/api/v1/");
    QStringList segments;
    if (!encodedPath.startsWith(kPrefix)) return segments;
    // Split before decoding, so an encoded slash stays inside its segment: orders/A%2F1 gives
    // "orders" and "A/1".
    for (const QString &part : encodedPath.mid(kPrefix.size()).split(QLatin1Char('/')))
        segments << QUrl::fromPercentEncoding(part.toUtf8());
    return segments;
}

Json message(const QString &text) {
    Json body = Json::object();
    body["message"] = text.toStdString();
    return body;
}

Reply ok(Json data, int status) {
    Json body = Json::object();
    body["data"] = std::move(data);
    return {status, std::move(body)};
}

Reply error(int status, const QString &text) { return {status, message(text)}; }

Reply notFound() { return error(404, QStringLiteral("Not found")); }

Reply validation(const char *field, const QString &text) {
    Json body = message(QStringLiteral("Validation failed"));
    body["data"] = Json::object();
    body["data"][field] = text.toStdString();
    return {422, std::move(body)};
}

QString text(const Json &object, const char *key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

QString idOf(const Json &record) {
    // An id that is not text reads as empty, just as a missing one does.
    const auto it = record.find("id");
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

int indexOf(const Json &records, const QString &id) {
    if (!records.is_array()) return -1;
    // A short list is walked: a list made anew where an old one lay could look alike.
    if (records.size() < 64) {
        // With duplicates the first record wins.
        for (size_t i = 0; i < records.size(); ++i)
            if (idOf(records[i]) == id) return int(i);
        return -1;
    }
    // Records found by key, as a shop of real size needs.
    thread_local QHash<const Json *, PositionIndex> lists;
    // Indexes are kept by the address of the list, per thread. Clearing them costs no more than
    // building them again on the next lookup.
    if (lists.size() > 256) lists.clear(); // lists of shops long gone
    return int(lists[&records].find(id, qsizetype(records.size()), [&](qsizetype i) { return idOf(records[size_t(i)]); }));
}

QString newId(const QString &prefix) {
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

int pageOf(const RecordedRequest &request) {
    // Text that is no number gives 0, and a negative page is raised to 0.
    return std::max(0, request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("0")).toInt());
}

int sizeOf(const RecordedRequest &request, int fallbackSize) {
    const int size = request.queryValue(QStringLiteral("size")).value_or(QString()).toInt();
    return size > 0 ? size : fallbackSize;
}

Json page(const Json &records, const Call &call, int fallbackSize) {
    return pageOver(qsizetype(records.size()), call, fallbackSize, [&records](qsizetype i) { return records[size_t(i)]; });
}

Json pageOver(qsizetype total, const Call &call, int fallbackSize, const std::function<Json(qsizetype)> &shaped) {
    const qsizetype pageNumber = pageOf(call.request);
    // The size divides the total below, so fallbackSize must be positive.
    const qsizetype size = sizeOf(call.request, fallbackSize);
    // Each page holds one record named after its number and says that more follow, whatever the
    // total; a client that trusts "last" would go on for ever.
    if (call.shop.shapes.endlessPages) {
        const std::string id = "ENDLESS-" + std::to_string(pageNumber);
        Json data = Json::object();
        data["content"] = Json::array({Json{{"id", id}, {"publicId", id}, {"title", id}, {"message", id}}});
        data["last"] = false;
        data["totalPages"] = std::numeric_limits<int>::max();
        return data;
    }
    Json content = Json::array();
    // With 45 records and size 20, page 2 holds records 40 to 44, "last" is 60 >= 45, true, and
    // "totalPages" is 64 / 20, 3. A page past the end is empty and still the last.
    for (qsizetype i = pageNumber * size; i < total && i < (pageNumber + 1) * size; ++i)
        content.push_back(shaped(i));
    Json data = Json::object();
    data["content"] = std::move(content);
    if (!call.shop.shapes.noLast) data["last"] = (pageNumber + 1) * size >= total;
    if (!call.shop.shapes.noTotalPages) data["totalPages"] = int((total + size - 1) / size);
    return data;
}

Json withServerId(const Json &record, FakeShop &shop) {
    Json shaped = record;
    const QString id = idOf(record);
    shaped["publicId"] = id.toStdString();
    if (shop.shapes.numericIds) {
        // A number is given out the first time an identifier is answered and kept in the shop, so
        // the same record shows the same number every time.
        auto serial = shop.serials.find(id);
        if (serial == shop.serials.end()) serial = shop.serials.insert(id, shop.nextSerial++);
        shaped["id"] = *serial;
    }
    return shaped;
}

QString customerIdOf(const Json &order) {
    const auto customer = order.find("customer");
    return customer != order.end() && customer->is_object() ? idOf(*customer) : QString();
}

Json customerRecord(Json customer) {
    if (!customer.is_object()) return customer;
    for (const char *key : {"outstandingBalance", "totalOrders", "lastOrderDate"}) customer.erase(key);
    return customer;
}

Json CustomerFigures::filled(Json customer) const {
    const QString id = idOf(customer);
    if (id.isEmpty()) return customer;
    customer["outstandingBalance"] = owedBy(id);
    customer["totalOrders"] = ordersOf(id);
    const std::optional<QString> last = ledger_.lastOrderOf(id);
    // A customer without a dated order gets an explicit null, not a missing key.
    customer["lastOrderDate"] = last ? Json(last->toStdString()) : Json(nullptr);
    return customer;
}

QList<Order> storedOrders(const FakeShop &shop) {
    QList<Order> orders;
    // The shop is const here, so the loop reads through the const begin() and the ledger stays
    // counted.
    for (const Json &record : shop.orders) {
        try {
            orders << Order::fromJson(record);
        } catch (const std::exception &) {
        }
    }
    return orders;
}

std::optional<Reply> session(const Call &call) {
    if (!call.is("GET", {"session"})) return std::nullopt;
    Json data = Json::object();
    data["id"] = call.user.id;
    data["branchId"] = call.user.branchId.toStdString();
    // An empty staff role marks the owner.
    data["role"] = (call.user.staffRole.isEmpty() ? QStringLiteral("owner") : call.user.staffRole).toStdString();
    if (!call.user.staffId.isEmpty()) data["staffId"] = call.user.staffId.toStdString();
    return ok(std::move(data));
}

} // namespace corvela::test::routes
