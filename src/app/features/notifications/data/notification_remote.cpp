/*
 * Walks the server's paged notification list one GET at a time and joins the pages into one list,
 * and posts read ids back as a single request. Both member functions pass a copy of the client to
 * a free coroutine, so a request that is still running uses its own client and not the member of
 * this object.
 */
#include "features/notifications/data/notification_remote.h"

#include "core/network/api_payload.h"

namespace corvela {

namespace {

const QString kNotifications = QStringLiteral("/api/v1/notifications");

QCoro::Task<QList<ShopNotice>> fetchAll(ApiClient api) {
    QList<ShopNotice> notices;
    api::PageGuard guard;
    for (std::int64_t page = 0;; ++page) {
        guard.beforePage(page);
        Json query = Json::object();
        query["page"] = page;
        query["size"] = NotificationRemote::kPageSize;
        RequestOptions options = api::queryOptions(std::move(query));
        const Json answer = co_await api.requestJson(QStringLiteral("GET"), kNotifications, std::move(options));
        const Json &data = api::dataObject(answer);
        const Json &content = api::pageContent(data);
        // Checked before the entries are added, so a page the guard reports as a repeat
        // contributes nothing and ends the walk with what was gathered.
        if (guard.repeats(content)) break;
        for (const Json &entry : content)
            if (entry.is_object()) notices << ShopNotice::fromJson(entry);
        if (api::isLastPage(data)) break;
        const Json *total = json::find(data, "totalPages");
        if (!total || !total->is_number())
            throw FormatError(QStringLiteral("The server's notification page gives no page count."));
        // Pages count from 0: with totalPages 3 the walk stops after page 2, and a total of 0
        // stops it after page 0.
        if (page + 1 >= json::toInt(*total)) break;
    }
    co_return notices;
}

QCoro::Task<void> postRead(ApiClient api, QStringList ids) {
    Json list = Json::array();
    for (const QString &id : ids) list.push_back(json::str(id));
    Json body = Json::object();
    body["ids"] = std::move(list);
    RequestOptions options = api::writeOptions(std::move(body), std::nullopt);
    co_await api.requestJson(QStringLiteral("POST"), kNotifications + QStringLiteral("/read"), std::move(options));
}

} // namespace

QCoro::Task<QList<ShopNotice>> NotificationRemote::fetch() { return fetchAll(client_); }

QCoro::Task<void> NotificationRemote::markRead(QStringList ids) { return postRead(client_, std::move(ids)); }

} // namespace corvela
