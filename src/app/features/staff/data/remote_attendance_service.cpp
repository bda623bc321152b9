/*
 * Turns attendance calls into requests under one base path and reads the data object of each
 * answer as settings or records. The public methods are plain functions that copy the client into
 * a coroutine in the unnamed namespace and return its task, so a running request does not depend
 * on the service object staying alive. Both clock operations end in the same POST helper, while
 * history gathers its pages into a single list.
 */
#include "features/staff/data/remote_attendance_service.h"

#include "core/network/api_path.h"
#include "core/network/api_payload.h"

namespace corvela {

namespace {

const QString kAttendance = QStringLiteral("/api/v1/shop/attendance");

QCoro::Task<AttendanceSettings> getSettings(ApiClient api) {
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), kAttendance + QStringLiteral("/settings"));
    co_return AttendanceSettings::fromJson(api::dataObject(answer));
}

// The returned settings come from the answer, not from the body that was sent, so the caller sees
// what the server reported.
QCoro::Task<AttendanceSettings> putSettings(ApiClient api, Json body, std::optional<QString> idempotencyKey) {
    RequestOptions options = api::writeOptions(std::move(body), std::move(idempotencyKey));
    const Json answer =
        co_await api.requestJson(QStringLiteral("PUT"), kAttendance + QStringLiteral("/settings"), std::move(options));
    co_return AttendanceSettings::fromJson(api::dataObject(answer));
}

QCoro::Task<AttendanceLog> postRecord(ApiClient api, QString path, Json body, std::optional<QString> idempotencyKey) {
    RequestOptions options = api::writeOptions(std::move(body), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(QStringLiteral("POST"), path, std::move(options));
    co_return AttendanceLog::fromJson(api::dataObject(answer));
}

// The identifier passes through pathId before it joins the path; if that leaves a1 unchanged, the
// request goes to /api/v1/shop/attendance/a1/clock-out.
QCoro::Task<AttendanceLog> postClockOut(ApiClient api, QString id, Json body, std::optional<QString> idempotencyKey) {
    QString path = kAttendance + QLatin1Char('/') + pathId(id) + QStringLiteral("/clock-out");
    co_return co_await postRecord(std::move(api), std::move(path), std::move(body), std::move(idempotencyKey));
}

QCoro::Task<QList<AttendanceLog>> historyPages(ApiClient api, std::optional<QString> staffId) {
    QList<AttendanceLog> records;
    api::PageGuard guard;
    // Pages count from 0 and the loop has no bound of its own: it ends through the guard,
    // endOfPages or an exception.
    for (std::int64_t page = 0;; ++page) {
        guard.beforePage(page);
        Json query = Json::object();
        query["page"] = page;
        query["size"] = RemoteAttendanceService::kPageSize;
        if (staffId) query["staffId"] = json::str(*staffId);
        RequestOptions options = api::queryOptions(std::move(query));
        const Json answer =
            co_await api.requestJson(QStringLiteral("GET"), kAttendance + QStringLiteral("/history"), std::move(options));
        const Json &data = api::dataObject(answer);
        const Json &content = api::pageContent(data);
        // A page the guard reports as repeated ends the loop before its entries are appended, so
        // they do not enter the list again.
        if (guard.repeats(content)) break;
        for (const Json &entry : content)
            if (entry.is_object()) records << AttendanceLog::fromJson(entry);
        // The second argument is the number of pages read so far: after page 0 it is 1.
        if (api::endOfPages(data, page + 1)) break;
    }
    co_return records;
}

} // namespace

QCoro::Task<AttendanceSettings> RemoteAttendanceService::settings() { return getSettings(client_); }

QCoro::Task<AttendanceSettings> RemoteAttendanceService::saveSettings(Json body,
                                                                      std::optional<QString> idempotencyKey) {
    return putSettings(client_, std::move(body), std::move(idempotencyKey));
}

QCoro::Task<AttendanceLog> RemoteAttendanceService::clockIn(Json body, std::optional<QString> idempotencyKey) {
    return postRecord(client_, kAttendance + QStringLiteral("/clock-in"), std::move(body), std::move(idempotencyKey));
}

QCoro::Task<AttendanceLog> RemoteAttendanceService::clockOut(QString id, Json body,
                                                             std::optional<QString> idempotencyKey) {
    return postClockOut(client_, std::move(id), std::move(body), std::move(idempotencyKey));
}

QCoro::Task<QList<AttendanceLog>> RemoteAttendanceService::history(std::optional<QString> staffId) {
    return historyPages(client_, std::move(staffId));
}

} // namespace corvela
