#include "remote_fixture.h"

#include "features/branch/data/remote_branches_service.h"
#include "features/notifications/data/notification_remote.h"
#include "features/staff/data/remote_attendance_service.h"
#include "features/staff/data/remote_staff_service.h"

using namespace corvela;
using namespace corvela::test;

namespace {

enum class Loop { staff, history, branches, notifications };

using RemotePagingTest = RemoteTest;

TEST_F(RemotePagingTest, PageLoopsStopByTheirRules) {
    struct Case {
        const char *what;
        Loop loop;
        int records;
        bool noLast;
        bool noTotalPages;
        QList<int> pages; // the pages asked for
        int read;         // -1: the loop fails with a FormatError
    };
    const Case cases[] = {
        {"staff: last on the third page", Loop::staff, 250, false, false, {0, 1, 2}, 250},
        {"staff: totalPages 3, last never true", Loop::staff, 250, true, false, {0, 1, 2}, 250},
        {"staff: last false and no totalPages, one page only", Loop::staff, 250, false, true, {0}, 100},
        {"staff: neither, one page only", Loop::staff, 250, true, true, {0}, 100},
        {"staff: empty", Loop::staff, 0, false, false, {0}, 0},
        {"history: totalPages 2", Loop::history, 150, true, false, {0, 1}, 150},
        {"history: neither, one page only", Loop::history, 150, true, true, {0}, 100},
        {"branches: last on the third page", Loop::branches, 45, false, false, {0, 1, 2}, 45},
        {"branches: totalPages 2 ends after two full pages", Loop::branches, 40, true, false, {0, 1}, 40},
        {"branches: neither, full pages read on to an empty one", Loop::branches, 40, true, true, {0, 1, 2}, 40},
        {"branches: neither, a page of 19 ends it", Loop::branches, 39, true, true, {0, 1}, 39},
        {"branches: an empty first page", Loop::branches, 0, true, true, {0}, 0},
        {"notifications: last on the third page", Loop::notifications, 250, false, false, {0, 1, 2}, 250},
        {"notifications: totalPages 3 without last", Loop::notifications, 250, true, false, {0, 1, 2}, 250},
        {"notifications: one page with last and no totalPages", Loop::notifications, 50, false, true, {0}, 50},
        {"notifications: neither is a format error", Loop::notifications, 250, true, true, {0}, -1},
    };
    const QString staffId = QStringLiteral("ST-1A2B3C4D");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeShop &s = shop();
        s = FakeShop{s.tenant, s.profile, s.users};
        s.shapes.noLast = c.noLast;
        s.shapes.noTotalPages = c.noTotalPages;
        server.clearRequests();

        QString path;
        int pageSize = 100;
        std::function<int()> run;
        switch (c.loop) {
        case Loop::staff:
            seed(s.staff, c.records, [](int i) { return member(QStringLiteral("ST-%1").arg(i)).toJson(); });
            path = QStringLiteral("/api/v1/shop/staff");
            run = [this] { return int(runTask(RemoteStaffService(client()).listAll()).size()); };
            break;
        case Loop::history:
            seed(s.attendance, c.records, [&](int i) { return record(QStringLiteral("AT-%1").arg(i), staffId).toJson(); });
            s.attendance.push_back(record(QStringLiteral("AT-OTHER"), QStringLiteral("ST-OTHER")).toJson());
            path = QStringLiteral("/api/v1/shop/attendance/history");
            run = [&] { return int(runTask(RemoteAttendanceService(client()).history(staffId)).size()); };
            break;
        case Loop::branches:
            seed(s.branches, c.records, [](int i) { return branch(QStringLiteral("BR-%1").arg(i)).toJson(); });
            path = QStringLiteral("/api/v1/shop/branches");
            pageSize = 20;
            run = [this] { return int(runTask(RemoteBranchesService(client()).list()).size()); };
            break;
        case Loop::notifications:
            seed(s.notifications, c.records, [](int i) { return notice(QStringLiteral("N-%1").arg(i)); });
            path = QStringLiteral("/api/v1/notifications");
            run = [this] { return int(runTask(NotificationRemote(client()).fetch()).size()); };
            break;
        }

        if (c.read < 0)
            EXPECT_THROW(run(), FormatError);
        else
            EXPECT_EQ(run(), c.read);
        QList<int> pages;
        for (const RecordedRequest &r : server.requestsTo(QStringLiteral("GET"), path)) {
            pages << r.queryValue(QStringLiteral("page")).value_or(QString()).toInt();
            EXPECT_EQ(r.queryValue(QStringLiteral("size")), QString::number(pageSize));
            if (c.loop == Loop::history) {
                EXPECT_EQ(r.queryValue(QStringLiteral("staffId")), staffId);
            }
        }
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(RemotePagingTest, StaffListReadsTheFirstTwentyWithoutAPage) {
    seed(shop().staff, 30, [](int i) { return member(QStringLiteral("ST-%1").arg(i)).toJson(); });
    EXPECT_EQ(runTask(RemoteStaffService(client()).list()).size(), 20);
    const QList<QPair<QString, QString>> query{{"size", "20"}};
    EXPECT_EQ(server.requests().last().query, query);
}

TEST_F(RemotePagingTest, EntriesThatAreNotObjectsAreSkipped) {
    server.respondNext(QStringLiteral("GET"), QStringLiteral("/api/v1/notifications"), 200,
                       R"({"data": {"content": [1, {"id": "N-1", "title": "T", "message": "M"}, null], "last": true}})");
    const QList<ShopNotice> notices = runTask(NotificationRemote(client()).fetch());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].id, QStringLiteral("N-1"));
}

} // namespace
