// "All Orders" and the dashboard both take the server's newest orders into the list,
// each awaiting the database between orders: under any schedule of the worker and the
// server, an order comes in once and neither refresh fails on it.

#include "home_fixture.h"

#include "features/orders/views/all_orders_view.h"
#include "worker_load.h"

#include <algorithm>
#include <random>

using namespace corvela;
using namespace corvela::test;

namespace {

class RefreshOverlapTest : public HomeTest {
protected:
    static qsizetype listed(const QString &id) {
        const QList<Order> &orders = AppData::orders().orders();
        return std::count_if(orders.cbegin(), orders.cend(), [&id](const Order &o) { return o.id == id; });
    }
};

TEST_F(RefreshOverlapTest, NewOrdersComeInOnceWhicheverRefreshListsThemFirst) {
    openHome(kPhoneSmall);
    ASSERT_TRUE(homeLoaded());
    AnalyticsController *dashboard = homeView()->controller();
    const QString kOrdersPath = QStringLiteral("/api/v1/shop/orders");
    const QString kAnalytics = QStringLiteral("/api/v1/shop/analytics");
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto upTo = [&random](int most) { return std::chrono::milliseconds(std::uniform_int_distribution<int>(0, most)(random)); };
        // A full first page of orders the device has never seen; the dashboard's recent
        // orders are its first five.
        shop().orders = Json::array();
        QStringList fresh;
        for (int i = 0; i < 20; ++i) {
            fresh << QStringLiteral("TR-S%1N%2").arg(seed, 2, 10, QChar('0')).arg(i, 2, 10, QChar('0'));
            addServerOrder(makeOrder(fresh.last(), OrderStatus::Pending, 10 + i));
        }
        server.delayNext(QStringLiteral("GET"), kOrdersPath, upTo(80));
        server.delayNext(QStringLiteral("GET"), kAnalytics, upTo(80));
        {
            WorkerLoad load(seed, std::chrono::milliseconds(4));
            nav()->open(RouteRequests::allOrders());
            auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
            ASSERT_TRUE(all);
            EXPECT_NO_THROW(runTask(dashboard->refresh()));
            ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
        }
        EXPECT_NO_THROW(flush());
        for (const QString &id : fresh) EXPECT_EQ(listed(id), 1) << id.toStdString();
        nav()->pop();
        settle();
    }
}

} // namespace
