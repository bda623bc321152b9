/*
 * Carries staff members to and from the server, with one pair of conversions shared by the
 * requests that handle members: toBackend shapes what is sent and fromBackend reads what comes
 * back. The public methods start coroutines that own a copy of the client and their arguments, so
 * a pending task does not need the service object. Attendance bodies and answers pass through as
 * plain JSON, without either conversion.
 */
#include "features/staff/data/remote_staff_service.h"

#include "core/network/api_path.h"
#include "core/network/api_payload.h"

namespace corvela {

namespace {

const QString kStaff = QStringLiteral("/api/v1/shop/staff");

// Both listings append through here. Entries that are not objects are skipped before they reach
// the object check in fromBackend; a page of 100 entries with 2 of those adds 98 members.
void appendMembers(QList<StaffMember> &members, const Json &data) {
    for (const Json &entry : api::pageContent(data))
        if (entry.is_object()) members << RemoteStaffService::fromBackend(entry);
}

// The query holds a size of 20 and no page number, and no second request follows, however many
// members the shop has.
QCoro::Task<QList<StaffMember>> listFirstPage(ApiClient api) {
    Json query = Json::object();
    query["size"] = RemoteStaffService::kListSize;
    RequestOptions options = api::queryOptions(std::move(query));
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), kStaff, std::move(options));
    QList<StaffMember> members;
    appendMembers(members, api::dataObject(answer));
    co_return members;
}

QCoro::Task<QList<StaffMember>> listAllPages(ApiClient api) {
    QList<StaffMember> members;
    api::PageGuard guard;
    for (std::int64_t page = 0;; ++page) {
        guard.beforePage(page);
        Json query = Json::object();
        query["page"] = page;
        query["size"] = RemoteStaffService::kPageSize;
        RequestOptions options = api::queryOptions(std::move(query));
        const Json answer = co_await api.requestJson(QStringLiteral("GET"), kStaff, std::move(options));
        const Json &data = api::dataObject(answer);
        // The guard sees the raw page, before entries that are not objects are filtered out, and
        // it must run before appendMembers so that a repeated page adds nothing.
        if (guard.repeats(api::pageContent(data))) break;
        appendMembers(members, data);
        if (api::endOfPages(data, page + 1)) break;
    }
    co_return members;
}

QCoro::Task<StaffMember> getMember(ApiClient api, QString id) {
    const QString path = kStaff + QLatin1Char('/') + pathId(id);
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), path);
    co_return RemoteStaffService::fromBackend(api::dataObject(answer));
}

// Create and update share this: toItself false addresses the collection, true the member's own
// path, which needs member.id. The result is read from the answer, so it can differ from the
// member passed in.
QCoro::Task<StaffMember> sendMember(ApiClient api, QString method, bool toItself, StaffMember member,
                                    std::optional<QString> idempotencyKey, std::optional<QString> tempPin) {
    const QString path = toItself ? kStaff + QLatin1Char('/') + pathId(member.id) : kStaff;
    RequestOptions options =
        api::writeOptions(RemoteStaffService::toBackend(member, tempPin), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(std::move(method), path, std::move(options));
    co_return RemoteStaffService::fromBackend(api::dataObject(answer));
}

QCoro::Task<Json> postAttendance(ApiClient api, Json body, std::optional<QString> idempotencyKey) {
    RequestOptions options = api::writeOptions(std::move(body), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(QStringLiteral("POST"), kStaff + QStringLiteral("/attendance"),
                                                 std::move(options));
    // The task's result is a Json value of its own, so it remains valid after answer is destroyed
    // with this coroutine.
    co_return api::dataObject(answer);
}

} // namespace

QCoro::Task<QList<StaffMember>> RemoteStaffService::list() { return listFirstPage(client_); }

QCoro::Task<QList<StaffMember>> RemoteStaffService::listAll() { return listAllPages(client_); }

QCoro::Task<StaffMember> RemoteStaffService::get(QString id) { return getMember(client_, std::move(id)); }

QCoro::Task<StaffMember> RemoteStaffService::create(StaffMember member, std::optional<QString> idempotencyKey,
                                                    std::optional<QString> tempPin) {
    return sendMember(client_, QStringLiteral("POST"), false, std::move(member), std::move(idempotencyKey),
                      std::move(tempPin));
}

QCoro::Task<StaffMember> RemoteStaffService::update(StaffMember member, std::optional<QString> idempotencyKey,
                                                    std::optional<QString> tempPin) {
    return sendMember(client_, QStringLiteral("PUT"), true, std::move(member), std::move(idempotencyKey),
                      std::move(tempPin));
}

QCoro::Task<void> RemoteStaffService::remove(QString id, std::optional<QString> idempotencyKey) {
    return api::deleteById(client_, kStaff, std::move(id), std::move(idempotencyKey));
}

QCoro::Task<Json> RemoteStaffService::logAttendance(Json body, std::optional<QString> idempotencyKey) {
    return postAttendance(client_, std::move(body), std::move(idempotencyKey));
}

// publicId is set from member.id on top of whatever toJson wrote. An absent or empty PIN adds no
// tempPin key, instead of sending an empty value.
Json RemoteStaffService::toBackend(const StaffMember &member, const std::optional<QString> &tempPin) {
    Json json = member.toJson();
    json["publicId"] = json::str(member.id);
    if (tempPin && !tempPin->isEmpty()) json["tempPin"] = json::str(*tempPin);
    return json;
}

StaffMember RemoteStaffService::fromBackend(const Json &json) {
    json::requireObject(json, "staff member");
    Json copy = json;
    // publicId is looked up ahead of id, and anyToText makes text of a number: without a publicId,
    // an id of 42 becomes "42". This replaces the id in the copy before StaffMember reads it.
    copy["id"] = json::str(json::anyToText(json::firstOf(json, {"publicId", "id"})));
    copy.erase("pinHash");
    return StaffMember::fromJson(copy);
}

} // namespace corvela
