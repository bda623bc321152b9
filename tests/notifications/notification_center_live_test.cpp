/*
 * Pushes frames through the fake broker at a started notification centre and checks how live
 * notices, fetches and database saves combine in one inbox. The tests that push first wait until
 * the channel is subscribed and no fetch is scheduled or running, so that what they see next comes
 * from their own frame or refresh. The poll is an hour apart and adds no fetch during a test.
 * Timing is forced where it matters: the server holds an answer back, or the database worker is
 * slowed.
 */
#include "center_fixture.h"

#include "core/async/fire_and_forget.h"
#include "core/db/worker_delay.h"
#include "features/notifications/data/notification_repository.h"

#include <QCoreApplication>
#include <QTest>

#include <random>

namespace corvela::test {
namespace {

class CenterLiveTest : public CenterTest {
protected:
    // One subscriber is not enough to start from: the catch-up fetch may still be scheduled or
    // running and would disturb fetch counts and inbox checks. The ASSERT returns from this helper
    // only.
    void waitSubscribed() {
        ASSERT_TRUE(waitUntil(
            [&] { return broker().subscribers(tenant) == 1 && !center->refreshScheduled() && !center->loading(); }));
    }
    // Gives 0 when the inbox has no notice with this id, so a result of 1 also proves that the
    // notice is there.
    static int revisionOf(const NotificationCenter &c, const QString &id) {
        for (const ShopNotice &n : c.items())
            if (n.id == id) return int(n.revision);
        return 0;
    }
};

TEST_F(CenterLiveTest, APushedNoticeReachesTheInboxInTheTurnItArrivesAndItsReadMarkIsQueued) {
    NotificationCenter &c = startCenter();
    waitSubscribed();
    StompClient *client = c.live()->client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(c.unreadCount(), 0);

    // The handshake has already produced frames, so arrival is measured as growth from this count.
    const qint64 framesBefore = client->framesReceived();
    ASSERT_EQ(broker().pushNotice(tenant, notice(QStringLiteral("LIVE-1"))), 1);
    bool arrived = false;
    // The event loop is turned by hand, one pass at a time, so the inbox can be checked in the
    // very pass that raised the frame count. A general wait could let more passes go by and hide a
    // late update. The bound ends the loop if no frame comes.
    for (int turn = 0; turn < 100000 && !arrived; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (client->framesReceived() > framesBefore) {
            arrived = true;
            EXPECT_EQ(c.unreadCount(), 1) << "in the same turn as the frame";
            EXPECT_EQ(ids(c.items()), QStringList{"LIVE-1"});
        }
    }
    ASSERT_TRUE(arrived);

    // Stored too: a fresh load of the saved inbox has it.
    runTask(AppData::flush());
    EXPECT_EQ(runTask(AppData::notifications().load(userId)).size(), 1u);

    runTask(c.markRead({QStringLiteral("LIVE-1")}));
    EXPECT_EQ(c.unreadCount(), 0);
    // A row is domain, verb, public id and payload joined by bars; the user id stands both as the
    // public id and inside the payload.
    EXPECT_EQ(readOps(),
              (QStringList{QStringLiteral("notifications|read|%1|{\"userId\":\"%1\",\"ids\":[\"LIVE-1\"]}").arg(userId)}));
    EXPECT_EQ(drains, 1);
}

// Notices pushed one after another while the database worker is slow by random amounts:
// a notice once shown never leaves the inbox again, and the newest stays at the top.
TEST_F(CenterLiveTest, PushedNoticesStayShownWhileTheirSavesFinishLate) {
    NotificationCenter &c = startCenter();
    waitSubscribed();
    // The seed fixes the random sequence and also goes into the ids and failure messages, so a
    // failing round can be told from the others.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        auto rng = std::make_shared<std::mt19937>(seed);
        // Each worker job is delayed by 0 to 39.999 ms while pushes are at most 14 ms apart, so
        // later notices often arrive before earlier saves have finished.
        setWorkerJobDelayForTesting([rng] { return std::chrono::microseconds((*rng)() % 40000); });
        QList<int> counts;
        const auto watch = QObject::connect(&c, &NotificationCenter::changed, [&] { counts << c.unreadCount(); });
        QStringList pushed;
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("S%1-%2").arg(seed).arg(i);
            Json n = notice(id);
            // The minute grows over all rounds: seed 1 gives 09:05 to 09:07 and seed 6 gives 09:30
            // to 09:32. Each notice is therefore newer than those before it, which is why its id
            // is prepended to the expected order.
            n["createdAt"] = QStringLiteral("2026-12-14T09:%1:00.000Z").arg(5 * seed + i, 2, 10, QLatin1Char('0')).toStdString();
            ASSERT_EQ(broker().pushNotice(tenant, n), 1);
            pushed.prepend(id);
            QTest::qWait(int((*rng)() % 15));
        }
        ASSERT_TRUE(waitUntil([&] { return ids(c.items()).mid(0, 3) == pushed; })) << "seed " << seed;
        runTask(AppData::flush());
        QTest::qWait(50);
        QObject::disconnect(watch);
        setWorkerJobDelayForTesting(nullptr);
        // Nothing is marked read here, so the unread count may only stay or grow. A drop between
        // two change signals means a save or reload replaced the list with an older one.
        for (qsizetype i = 1; i < counts.size(); ++i)
            EXPECT_GE(counts[i], counts[i - 1]) << "seed " << seed << ": a shown notice left the inbox";
        EXPECT_EQ(ids(c.items()).mid(0, 3), pushed) << "seed " << seed;
    }
}

// Each case holds a fetch on the server, pushes two notices meanwhile, then lets the older answer
// through. The fetched list lacks one pushed notice and holds another revision of the other, so
// saving it as it stands would lose the first and could turn the second back.
TEST_F(CenterLiveTest, LiveNoticesDuringAFetchSurviveItsCompleteSave) {
    struct Case {
        const char *what;
        int fetchedRevision;
        int liveRevision;
        int kept;
        QString title;
    };
    const QList<Case> cases{
        {"a newer live revision wins", 2, 3, 3, QStringLiteral("live")},
        {"an equal live revision replaces the fetched copy", 2, 2, 2, QStringLiteral("live")},
        {"an older live revision loses", 3, 2, 3, QStringLiteral("fetched")},
    };
    NotificationCenter &c = startCenter();
    waitSubscribed();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The pointer difference is the case's index, giving SAME-0, SAME-1 and SAME-2.
        const QString same = QStringLiteral("SAME-%1").arg(&k - &cases.front());
        // Its own id per case: waiting for an id an earlier case left would not wait at all.
        const QString onlyLive = QStringLiteral("ONLY-LIVE-%1").arg(&k - &cases.front());
        Json fetched = serverNotice(same, "order", 0, "", k.fetchedRevision);
        fetched["title"] = "fetched";
        putOnServer({fetched});
        server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/notifications"));
        fireAndForget(c.refresh(), QStringLiteral("test refresh"));
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));

        Json live = serverNotice(same, "order", 0, "", k.liveRevision);
        live["title"] = "live";
        Json other = serverNotice(onlyLive, "order", 1);
        ASSERT_EQ(broker().pushNotice(tenant, live), 1);
        ASSERT_EQ(broker().pushNotice(tenant, other), 1);
        // The notice pushed second serves as the marker: once it shows, the one pushed before it
        // on the same channel has been handled too. Waiting on the first would not work in the
        // third case, where its revision need not win.
        ASSERT_TRUE(waitUntil([&] { return revisionOf(c, onlyLive) == 1; }));

        server.releaseHeld();
        // The held answer is written; from now on the server tells what a later fetch would.
        putOnServer({k.title == QStringLiteral("live") ? live : fetched, other});
        ASSERT_TRUE(waitUntil([&] { return !c.loading(); }));
        EXPECT_EQ(revisionOf(c, same), k.kept);
        const QList<ShopNotice> items = c.items();
        const auto kept = std::find_if(items.begin(), items.end(), [&](const ShopNotice &n) { return n.id == same; });
        ASSERT_NE(kept, items.end());
        EXPECT_EQ(kept->title, k.title);
        EXPECT_EQ(revisionOf(c, onlyLive), 1) << "kept by the live buffer";
    }
}

// A server error or a lost connection leaves the saved inbox in place, while a 403 empties it. The
// refusal has to be the last case, because the cases before it expect O to be still there.
TEST_F(CenterLiveTest, FailedFetchesKeepOrEmptyTheInboxAsTheirKindSays) {
    putOnServer({serverNotice("O", "order", 0)});
    NotificationCenter &c = startCenter();
    ASSERT_EQ(ids(c.items()), QStringList{"O"});
    struct Case {
        const char *what;
        std::function<void(FakeShopServer &)> fault;
        QString error;
        QStringList left;
    };
    const QList<Case> cases{
        {"server error", [](FakeShopServer &s) { s.failNext("GET", "/api/v1/notifications", 500); },
         QStringLiteral("Could not update notifications. Try again."), {"O"}},
        {"no connection", [](FakeShopServer &s) { s.closeNext("GET", "/api/v1/notifications", FakeShopServer::kAlways); },
         QStringLiteral("Offline. Your saved notifications are available."), {"O"}},
        {"refused: the inbox empties", [](FakeShopServer &s) { s.failNext("GET", "/api/v1/notifications", 403); },
         QStringLiteral("Could not update notifications. Try again."), {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        k.fault(server);
        runTask(c.refresh());
        // The connection fault is set to repeat without end, so it would spill into the next case
        // if it were not cleared.
        server.clearFaults();
        EXPECT_EQ(c.error(), k.error);
        EXPECT_EQ(ids(c.items()), k.left);
        EXPECT_FALSE(c.loading());
    }
    runTask(c.refresh());
    EXPECT_EQ(c.error(), std::nullopt) << "a fetch clears the error when it starts";
    EXPECT_EQ(ids(c.items()), QStringList{"O"});
}

// Neither frame can simply be added to the inbox: one tells of changed staff access and the other
// cannot be parsed. Both are answered with a fetch.
TEST_F(CenterLiveTest, StaffAccessNoticesAndUnreadableFramesMakeTheCentreFetch) {
    NotificationCenter &c = startCenter();
    waitSubscribed();
    struct Case {
        const char *what;
        QByteArray body;
    };
    Json staff = serverNotice("STAFF", "system", 0, "staff.access");
    const QList<Case> cases{
        {"staff access", QByteArray::fromStdString(staff.dump())},
        {"unreadable", "not json"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const int before = fetches();
        ASSERT_EQ(broker().push(tenant, k.body), 1);
        // Exactly one more fetch is expected, and waiting for it to finish keeps it out of the
        // next case's starting count.
        ASSERT_TRUE(waitUntil([&] { return fetches() == before + 1 && !c.loading(); }));
    }
}

// The order is posted through a separate client, so the centre takes no part in the request and
// hears of the order from the server's notice.
TEST_F(CenterLiveTest, AnOrderCreatedOnTheServerAnnouncesItself) {
    server.setNoticeOnNewOrder(true);
    NotificationCenter &c = startCenter();
    waitSubscribed();
    Json order = Json::object();
    order["id"] = "TR-77";
    order["status"] = "Pending";
    RequestOptions body;
    body.body = order;
    // Borrowed from the centre's options for the server's address and its certificate.
    HttpOptions http = centerOptions().http;
    runTask(ApiClient(http).requestJson(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"), body));
    ASSERT_TRUE(waitUntil([&] { return c.unreadCount() == 1; }));
    const ShopNotice n = c.items().first();
    EXPECT_EQ(n.kind, ShopNoticeKind::order);
    EXPECT_EQ(n.entityId, QStringLiteral("TR-77"));
    EXPECT_EQ(n.message, QStringLiteral("Order TR-77 was created."));
}

} // namespace
} // namespace corvela::test
