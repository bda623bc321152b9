/*
 * Fetches the analytics of one period and passes the payload on only after it has parsed as a
 * snapshot, so a malformed answer fails here and never reaches the caller's cache.
 */
#include "features/analytics/data/remote_analytics_service.h"

#include "core/network/api_error.h"
#include "core/network/api_payload.h"
#include "features/analytics/models/dashboard_snapshot.h"

namespace corvela {

const QString RemoteAnalyticsService::kSignInMessage = QStringLiteral("Sign in online to update dashboard totals.");

namespace {

QCoro::Task<Json> fetchAnalytics(ApiClient api, AnalyticsPeriod period) {
    // Thrown before a request is built; AnalyticsController shows the message of a 401 as it
    // stands.
    if (!co_await api.hasOnlineSession()) throw ApiError(401, RemoteAnalyticsService::kSignInMessage);
    Json query = Json::object();
    query["period"] = json::str(analyticsPeriodName(period));
    RequestOptions options = api::queryOptions(std::move(query));
    const Json answer =
        co_await api.requestJson(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"), std::move(options));
    Json data = api::dataObject(answer);
    // Only a check that the figures read; the caller keeps the raw payload.
    (void)DashboardSnapshot::fromJson(data);
    co_return data;
}

} // namespace

QCoro::Task<Json> RemoteAnalyticsService::fetch(AnalyticsPeriod period) { return fetchAnalytics(client_, period); }

} // namespace corvela
