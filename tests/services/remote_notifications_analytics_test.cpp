/*
 * Checks the analytics and notification clients against the fake server. The analytics tests seed
 * orders or queue an answer, then look at the payload, the period sent and the errors. The
 * notification test marks notices read and checks the shop's own list as well as the next fetch.
 */
#include "remote_fixture.h"

#include "features/analytics/data/remote_analytics_service.h"
#include "features/notifications/data/notification_remote.h"

using namespace corvela;
using namespace corvela::test;

namespace {

// Queued answers are matched by path, so this has to equal the path the analytics service
// requests.
const QString kAnalytics = QStringLiteral("/api/v1/shop/analytics");

using RemoteAnalyticsTest = RemoteTest;

TEST_F(RemoteAnalyticsTest, FetchReturnsTheRawPayloadOfThePeriod) {
    // Both orders count in the total of 2, but revenue is 80 and not 120: the second order, of 40,
    // is still being washed.
    Order delivered = order(QStringLiteral("TR-1A2B3C4D"), 80);
    setOrderStatus(delivered, OrderStatus::Delivered);
    shop().orders.push_back(delivered.toJson());
    shop().orders.push_back(order(QStringLiteral("TR-2B3C4D5E")).toJson());

    const Json data = runTask(RemoteAnalyticsService(client()).fetch(AnalyticsPeriod::allTime));
    EXPECT_EQ(server.requests().last().queryValue(QStringLiteral("period")), QStringLiteral("allTime"));
    EXPECT_EQ(data["orderStats"]["total"], 2);
    EXPECT_EQ(data["totalRevenue"], 80.0);
    EXPECT_EQ(data["recentOrders"].size(), 2u);

    runTask(RemoteAnalyticsService(client()).fetch(AnalyticsPeriod::thisMonth));
    EXPECT_EQ(server.requests().last().queryValue(QStringLiteral("period")), QStringLiteral("thisMonth"));
}

TEST_F(RemoteAnalyticsTest, APayloadThatDoesNotReadFailsTheFetch) {
    RemoteAnalyticsService service(client());
    // These go out with status 200, so the error must come from reading the payload.
    const QByteArray bodies[] = {
        R"({"data": {"totalRevenue": 10}})",                       // no orderStats
        R"({"data": {"orderStats": {}, "totalRevenue": "ten"}})", // a figure of the wrong type
        R"({"data": [1]})",
    };
    for (const QByteArray &body : bodies) {
        server.respondNext(QStringLiteral("GET"), kAnalytics, 200, body);
        EXPECT_TRUE(errorOf<AppError>(service.fetch(AnalyticsPeriod::allTime))) << body.constData();
    }
    server.failNext(QStringLiteral("GET"), kAnalytics, 403, Json::parse(R"({"message": "Forbidden"})"));
    EXPECT_EQ(apiErrorOf(service.fetch(AnalyticsPeriod::allTime)).code(), 403);
}

using NotificationRemoteTest = RemoteTest;

TEST_F(NotificationRemoteTest, ReadMarksOfUnknownNoticesAreRefusedAsAWhole) {
    shop().notifications.push_back(notice(QStringLiteral("N-1")));
    NotificationRemote remote(client());
    // One known and one unknown notice in a single call. The 404 must leave N-1 unmarked too, so a
    // caller never has to work out which half was applied.
    const QStringList ids{QStringLiteral("N-1"), QStringLiteral("N-GONE")};
    EXPECT_EQ(apiErrorOf(remote.markRead(ids)).code(), 404);
    EXPECT_FALSE(shop().notifications[0].contains("readAt"));
    runTask(remote.markRead({QStringLiteral("N-1")}));
    const QList<ShopNotice> notices = runTask(remote.fetch());
    // Stops the test on a wrong count, before the first element is used.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].readAt);
}

} // namespace
