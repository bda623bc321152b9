#pragma once

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "features/analytics/models/analytics_period.h"

#include <QCoro/QCoroTask>

namespace corvela {

// The server's dashboard figures for one period.
class RemoteAnalyticsService {
public:
    static const QString kSignInMessage; // "Sign in online to update dashboard totals."

    explicit RemoteAnalyticsService(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    // The raw "data" object, once it has read as a dashboard snapshot. Without a usable
    // token: ApiError 401 with kSignInMessage, nothing sent.
    QCoro::Task<Json> fetch(AnalyticsPeriod period);

private:
    ApiClient client_;
};

} // namespace corvela
