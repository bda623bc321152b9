#include "remote_fixture.h"

#include "features/analytics/data/remote_analytics_service.h"
#include "features/branch/data/remote_branches_service.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/notifications/data/notification_remote.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/staff/data/remote_attendance_service.h"
#include "features/staff/data/remote_staff_service.h"

#include <functional>

using namespace corvela;
using namespace corvela::test;

namespace {

using RemoteWritesTest = RemoteTest;

struct Step {
    const char *what;
    std::function<void()> run;
};

TEST_F(RemoteWritesTest, EveryWriteCarriesItsKeyExceptTheShopAndTheReadMarks) {
    shop().notifications.push_back(notice(QStringLiteral("N-1")));
    shop().notifications.push_back(notice(QStringLiteral("N-2")));
    const QString orderId = QStringLiteral("TR-1A2B3C4D");
    const QString recordId = QStringLiteral("AT-1A2B3C4D");
    const Json settings = AttendanceSettings{QStringLiteral("08:00"), QStringLiteral("17:00")}.toJson();
    const Json shift = record(recordId, QStringLiteral("ST-1A2B3C4D")).toJson();
    auto orders = [this] { return RemoteOrdersService(client()); };
    auto customers = [this] { return RemoteCustomersService(client()); };
    auto staff = [this] { return RemoteStaffService(client()); };
    auto attendance = [this] { return RemoteAttendanceService(client()); };
    auto branches = [this] { return RemoteBranchesService(client()); };

    const QList<std::pair<const char *, std::function<void(QString)>>> keyed = {
        {"order create", [&](QString k) { runTask(orders().create(order(orderId), k)); }},
        {"order update", [&](QString k) { runTask(orders().update(order(orderId, 50), k)); }},
        {"order payment", [&](QString k) { runTask(orders().recordPayment(orderId, k, 10)); }},
        {"order delete", [&](QString k) { runTask(orders().remove(order(orderId), k)); }},
        {"customer create", [&](QString k) { runTask(customers().create(customer(QStringLiteral("CUS-A")), k)); }},
        {"customer update", [&](QString k) { runTask(customers().update(customer(QStringLiteral("CUS-A")), k)); }},
        {"customer delete", [&](QString k) { runTask(customers().remove(QStringLiteral("CUS-A"), k)); }},
        {"staff create", [&](QString k) { runTask(staff().create(member(QStringLiteral("ST-A")), k)); }},
        {"staff update", [&](QString k) { runTask(staff().update(member(QStringLiteral("ST-A")), k)); }},
        {"staff delete", [&](QString k) { runTask(staff().remove(QStringLiteral("ST-A"), k)); }},
        {"staff attendance", [&](QString k) { runTask(staff().logAttendance(shift, k)); }},
        {"settings save", [&](QString k) { runTask(attendance().saveSettings(settings, k)); }},
        {"clock-in", [&](QString k) { runTask(attendance().clockIn(record(QStringLiteral("AT-B"), "ST-A").toJson(), k)); }},
        {"clock-out", [&](QString k) { runTask(attendance().clockOut(QStringLiteral("AT-B"), shift, k)); }},
        {"branch create", [&](QString k) { runTask(branches().create(branch(QStringLiteral("BR-A")), k)); }},
        {"branch update", [&](QString k) { runTask(branches().update(branch(QStringLiteral("BR-A")), k)); }},
        {"branch delete", [&](QString k) { runTask(branches().remove(QStringLiteral("BR-A"), k)); }},
    };
    int n = 0;
    for (const auto &[what, write] : keyed) {
        SCOPED_TRACE(what);
        const QString key = QStringLiteral("OP-%1").arg(++n);
        write(key);
        EXPECT_EQ(server.requests().last().header("Idempotency-Key"), key.toUtf8());
    }

    const Step unkeyed[] = {
        {"shop update", [&] { runTask(RemoteShopService(client()).update(ShopProfile{})); }},
        {"read marks", [&] { runTask(NotificationRemote(client()).markRead({QStringLiteral("N-1"), QStringLiteral("N-2")})); }},
        {"order read", [&] { runTask(orders().list()); }},
        {"customer search", [&] { runTask(customers().search(QString())); }},
        {"staff list", [&] { runTask(staff().listAll()); }},
        {"history", [&] { runTask(attendance().history()); }},
        {"settings", [&] { runTask(attendance().settings()); }},
        {"branches", [&] { runTask(branches().list()); }},
        {"shop", [&] { runTask(RemoteShopService(client()).fetch()); }},
        {"notifications", [&] { runTask(NotificationRemote(client()).fetch()); }},
        {"analytics", [&] { runTask(RemoteAnalyticsService(client()).fetch(AnalyticsPeriod::allTime)); }},
    };
    for (const Step &step : unkeyed) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_FALSE(server.requests().last().header("Idempotency-Key"));
    }
    const Json marks = Json::parse(R"({"ids": ["N-1", "N-2"]})");
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/notifications/read")).last().json(),
              marks);
    EXPECT_FALSE(shop().notifications[1]["readAt"].is_null());
}

TEST_F(RemoteWritesTest, TokenBoundReadsFailWithoutSendingWhenNoTokenIsUsable) {
    struct Case {
        const char *what;
        std::function<QCoro::Task<void>()> run;
        QString message;
    };
    auto branches = [this]() -> QCoro::Task<void> { co_await RemoteBranchesService(client()).list(); };
    auto analytics = [this]() -> QCoro::Task<void> {
        co_await RemoteAnalyticsService(client()).fetch(AnalyticsPeriod::thisMonth);
    };
    const Case cases[] = {
        {"branches", branches, QStringLiteral("Sign in online to update branches.")},
        {"analytics", analytics, QStringLiteral("Sign in online to update dashboard totals.")},
    };
    const std::pair<const char *, std::function<void()>> sessions[] = {
        {"no token", [] { runTask(AuthTokenStore().clear()); }},
        {"expired token",
         [this] { runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner, std::chrono::seconds(-60)))); }},
    };
    for (const auto &[session, prepare] : sessions) {
        prepare();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(session) + ", " + c.what);
            server.clearRequests();
            const ApiError error = apiErrorOf(c.run());
            EXPECT_EQ(error.code(), 401);
            EXPECT_EQ(error.message(), c.message);
            EXPECT_TRUE(error.data().empty());
            EXPECT_TRUE(server.requests().isEmpty());
        }
    }
}

TEST_F(RemoteWritesTest, IdentifiersInPathsArePercentEncoded) {
    // The order's customer is kept under its own identifier, beside the customer of its phone.
    server.setKeepOrderCustomerIds(true);
    struct Id {
        QString id;
        QString sent;
    };
    const Id ids[] = {
        {QStringLiteral("TR-1A2B3C4D"), QStringLiteral("TR-1A2B3C4D")},
        {QStringLiteral("a/b"), QStringLiteral("a%2Fb")},
        {QStringLiteral("a?b=1"), QStringLiteral("a%3Fb%3D1")},
        {QStringLiteral("a#b"), QStringLiteral("a%23b")},
        {QStringLiteral("../x"), QStringLiteral("..%2Fx")},
        {QStringLiteral("x y%"), QStringLiteral("x%20y%25")},
        {QStringLiteral("it's_(1)*!~"), QStringLiteral("it's_(1)*!~")},
    };
    struct Call {
        const char *what;
        QString path; // %1 is the identifier as sent
        std::function<void(const QString &)> run;
    };
    // A fresh key per write: a repeated one would get the first answer replayed.
    int serial = 0;
    QString key;
    const Call calls[] = {
        {"order get", "/api/v1/shop/orders/%1", [&](const QString &id) { runTask(RemoteOrdersService(client()).get(id)); }},
        {"order update", "/api/v1/shop/orders/mobile/%1",
         [&](const QString &id) { runTask(RemoteOrdersService(client()).update(order(id), key)); }},
        {"order payment", "/api/v1/shop/orders/%1/payments",
         [&](const QString &id) { runTask(RemoteOrdersService(client()).recordPayment(id, key, 5)); }},
        {"customer get", "/api/v1/shop/customers/%1",
         [&](const QString &id) { runTask(RemoteCustomersService(client()).get(id)); }},
        {"customer update", "/api/v1/shop/customers/%1",
         [&](const QString &id) { runTask(RemoteCustomersService(client()).update(customer(id), key)); }},
        {"staff get", "/api/v1/shop/staff/%1", [&](const QString &id) { runTask(RemoteStaffService(client()).get(id)); }},
        {"staff update", "/api/v1/shop/staff/%1",
         [&](const QString &id) { runTask(RemoteStaffService(client()).update(member(id), key)); }},
        {"branch get", "/api/v1/shop/branches/%1",
         [&](const QString &id) { runTask(RemoteBranchesService(client()).get(id)); }},
        {"branch update", "/api/v1/shop/branches/%1",
         [&](const QString &id) { runTask(RemoteBranchesService(client()).update(branch(id), key)); }},
        {"clock-out", "/api/v1/shop/attendance/%1/clock-out",
         [&](const QString &id) { runTask(RemoteAttendanceService(client()).clockOut(id, record(id, "ST-A").toJson(), key)); }},
        {"order delete", "/api/v1/shop/orders/%1",
         [&](const QString &id) { runTask(RemoteOrdersService(client()).remove(order(id), key)); }},
        {"customer delete", "/api/v1/shop/customers/%1",
         [&](const QString &id) { runTask(RemoteCustomersService(client()).remove(id, key)); }},
        {"staff delete", "/api/v1/shop/staff/%1", [&](const QString &id) { runTask(RemoteStaffService(client()).remove(id, key)); }},
        {"branch delete", "/api/v1/shop/branches/%1",
         [&](const QString &id) { runTask(RemoteBranchesService(client()).remove(id, key)); }},
    };
    for (const Id &id : ids) {
        // The fake server finds each record only when its identifier arrives as one segment.
        FakeShop &s = shop();
        s.orders.push_back(order(id.id).toJson());
        s.orders.back()["customer"]["id"] = "CUS-OTHER";
        s.customers.push_back(customer(id.id).toJson());
        s.staff.push_back(member(id.id).toJson());
        s.branches.push_back(branch(id.id).toJson());
        s.attendance.push_back(record(id.id, QStringLiteral("ST-A")).toJson());
        for (const Call &call : calls) {
            SCOPED_TRACE(id.id.toStdString() + " " + call.what);
            key = QStringLiteral("OP-%1").arg(++serial);
            call.run(id.id);
            EXPECT_EQ(server.requests().last().path, QString(call.path).arg(id.sent));
        }
        EXPECT_TRUE(s.orders.empty());
        EXPECT_EQ(s.customers.size(), 1u); // the one adopted from the order's customer
        s.customers.clear();
    }
}

TEST_F(RemoteWritesTest, IdentifiersThatCannotNameOneSegmentAreRefusedUnsent) {
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        const ApiError errors[] = {
            apiErrorOf(RemoteOrdersService(client()).get(id)),
            apiErrorOf(RemoteOrdersService(client()).recordPayment(id, QStringLiteral("OP-1"), 5)),
            apiErrorOf(RemoteCustomersService(client()).remove(id, QStringLiteral("OP-2"))),
            apiErrorOf(RemoteStaffService(client()).update(member(id), QStringLiteral("OP-3"))),
            apiErrorOf(RemoteBranchesService(client()).get(id)),
            apiErrorOf(RemoteAttendanceService(client()).clockOut(id, Json::object(), QStringLiteral("OP-4"))),
        };
        for (const ApiError &e : errors) EXPECT_EQ(e.code(), 400);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
