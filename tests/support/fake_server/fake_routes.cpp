#include "fake_routes.h"

#include <QHash>
#include <QUrl>
#include <QUuid>

#include <limits>

namespace corvela::test::routes {

bool Call::is(const char *method, std::initializer_list<const char *> path) const {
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
    const auto it = record.find("id");
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

namespace {

// Records found by key: a position map per list, kept while the list only grows at
// either end (its length and end identifiers tell); a position is checked before use,
// and any other change maps the list afresh. A record's index is its value plus `shift`,
// so a record put first moves the others by one step of `shift`.
struct Positions {
    size_t size = 0;
    QString first;
    QString last;
    qsizetype shift = 0;
    QHash<QString, qsizetype> byId;
};

void mapAfresh(Positions &p, const Json &records) {
    p.byId.clear();
    p.shift = 0;
    for (size_t i = records.size(); i-- > 0;) p.byId.insert(idOf(records[i]), qsizetype(i)); // the first of equals wins
}

void follow(Positions &p, const Json &records) {
    const size_t n = records.size();
    const bool grewByOne = n == p.size + 1 && p.size > 0;
    if (n == p.size && (n == 0 || (idOf(records.front()) == p.first && idOf(records.back()) == p.last))) return;
    if (grewByOne && idOf(records[1]) == p.first && idOf(records.back()) == p.last) {
        ++p.shift;
        p.byId.insert(idOf(records.front()), -p.shift);
    } else if (grewByOne && idOf(records.front()) == p.first && idOf(records[n - 2]) == p.last) {
        const QString id = idOf(records.back());
        if (!p.byId.contains(id)) p.byId.insert(id, qsizetype(n - 1) - p.shift);
    } else {
        mapAfresh(p, records);
    }
    p.size = n;
    p.first = n == 0 ? QString() : idOf(records.front());
    p.last = n == 0 ? QString() : idOf(records.back());
}

} // namespace

int indexOf(const Json &records, const QString &id) {
    if (!records.is_array()) return -1;
    thread_local QHash<const Json *, Positions> lists;
    if (lists.size() > 256) lists.clear(); // lists of shops long gone
    Positions &p = lists[&records];
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) follow(p, records);
        else mapAfresh(p, records);
        const auto it = p.byId.constFind(id);
        if (it == p.byId.cend()) return -1;
        const qsizetype i = *it + p.shift;
        if (i >= 0 && size_t(i) < records.size() && idOf(records[size_t(i)]) == id) return int(i);
    }
    return -1;
}

QString newId(const QString &prefix) {
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

int pageOf(const RecordedRequest &request) {
    return std::max(0, request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("0")).toInt());
}

int sizeOf(const RecordedRequest &request, int fallbackSize) {
    const int size = request.queryValue(QStringLiteral("size")).value_or(QString()).toInt();
    return size > 0 ? size : fallbackSize;
}

Json page(const Json &records, const Call &call, int fallbackSize) {
    const qsizetype pageNumber = pageOf(call.request);
    const qsizetype size = sizeOf(call.request, fallbackSize);
    const auto total = qsizetype(records.size());
    if (call.shop.shapes.endlessPages) {
        const std::string id = "ENDLESS-" + std::to_string(pageNumber);
        Json data = Json::object();
        data["content"] = Json::array({Json{{"id", id}, {"publicId", id}, {"title", id}, {"message", id}}});
        data["last"] = false;
        data["totalPages"] = std::numeric_limits<int>::max();
        return data;
    }
    Json content = Json::array();
    for (qsizetype i = pageNumber * size; i < total && i < (pageNumber + 1) * size; ++i)
        content.push_back(records[size_t(i)]);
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
        auto serial = shop.serials.find(id);
        if (serial == shop.serials.end()) serial = shop.serials.insert(id, shop.nextSerial++);
        shaped["id"] = *serial;
    }
    return shaped;
}

std::optional<Reply> session(const Call &call) {
    if (!call.is("GET", {"session"})) return std::nullopt;
    Json data = Json::object();
    data["id"] = call.user.id;
    data["branchId"] = call.user.branchId.toStdString();
    data["role"] = (call.user.staffRole.isEmpty() ? QStringLiteral("owner") : call.user.staffRole).toStdString();
    if (!call.user.staffId.isEmpty()) data["staffId"] = call.user.staffId.toStdString();
    return ok(std::move(data));
}

} // namespace corvela::test::routes
