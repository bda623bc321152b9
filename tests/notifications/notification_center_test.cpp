/*
 * Checks the centre's rules for which notices show, what counts as unread, what is queued for the
 * server, whose inbox is shown and when a fetch may run. The tests put notices on the fake server,
 * start a centre that fetches them, then play the outside world: preferences, sync errors, account
 * and token changes, connectivity and app state. Results are read from the centre's list, from the
 * operation log and from the server's request count. Because fetches and reconnects run on their
 * own, a test waits for them to end before it takes a count to compare with.
 */
#include "center_fixture.h"

#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/auth/data/auth_state.h"
#include "features/notifications/data/notification_repository.h"

namespace corvela::test {
namespace {

class NotificationCenterTest : public CenterTest {
protected:
    // Writes to the local store only and tells the centre nothing; the tests rely on the next read
    // of the list seeing the new values.
    void setPrefs(bool orders, bool payments, bool system) {
        runTask(LocalStore::instance().setBool(QStringLiteral("notif_order_updates"), orders));
        runTask(LocalStore::instance().setBool(QStringLiteral("notif_payment_reminders"), payments));
        runTask(LocalStore::instance().setBool(QStringLiteral("notif_system_alerts"), system));
    }
    // The text is set before the signal, because the centre reads it through the callback in its
    // options when it is told of a change.
    void engineError(std::optional<QString> text) {
        syncError = std::move(text);
        emit OpLogSync::notifier()->lastErrorChanged();
    }
};

// The notices are one minute apart, newest first, so the expected lists also check the order.
// Orders and payments have their own switches and the remaining categories follow system alerts. U
// has the category "Order" with a capital: it stays when order updates are off and goes when
// system alerts are off. Notices of type staff.access show whatever the switches say, in either
// category.
TEST_F(NotificationCenterTest, FiltersFollowThePreferencesAtEachRead) {
    putOnServer({serverNotice("O", "order", 0), serverNotice("P", "payment", 1), serverNotice("B", "branch", 2),
                 serverNotice("S", "sync", 3), serverNotice("Y", "system", 4),
                 serverNotice("A", "system", 5, "staff.access"), serverNotice("BA", "branch", 6, "staff.access"),
                 serverNotice("U", "Order", 7)});
    NotificationCenter &c = startCenter();
    struct Case {
        const char *what;
        bool orders, payments, system;
        std::optional<QString> error;
        QStringList visible;
    };
    const QList<Case> cases{
        {"everything on", true, true, true, std::nullopt, {"O", "P", "B", "S", "Y", "A", "BA", "U"}},
        {"a sync error comes first", true, true, true, QStringLiteral("disk full"),
         {"sync:disk full", "O", "P", "B", "S", "Y", "A", "BA", "U"}},
        {"system alerts off: no sync notice, staff access stays", true, true, false, QStringLiteral("disk full"),
         {"O", "P", "A", "BA"}},
        {"order updates off", false, true, true, std::nullopt, {"P", "B", "S", "Y", "A", "BA", "U"}},
        {"payment reminders off", true, false, true, std::nullopt, {"O", "B", "S", "Y", "A", "BA", "U"}},
        {"everything off", false, false, false, QStringLiteral("disk full"), {"A", "BA"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        setPrefs(k.orders, k.payments, k.system);
        engineError(k.error);
        EXPECT_EQ(ids(c.items()), k.visible);
        // No notice has been read, so the unread count must equal the visible list, the sync
        // notice included.
        EXPECT_EQ(c.unreadCount(), k.visible.size());
    }
    engineError(QStringLiteral("disk full"));
    setPrefs(true, true, true);
    const ShopNotice synthetic = c.items().first();
    EXPECT_EQ(synthetic.kind, ShopNoticeKind::sync);
    EXPECT_EQ(synthetic.title, QStringLiteral("Sync needs attention"));
    EXPECT_EQ(synthetic.message, QStringLiteral("disk full"));
    EXPECT_EQ(synthetic.type, QString());
    // The notice made from a sync error has no server data behind it, so its optional fields stay
    // unset.
    EXPECT_FALSE(synthetic.entityId || synthetic.createdAt || synthetic.readAt);
}

// Follows one inbox through filter changes. O and Y are unread and P is read, which gives 2. With
// orders hidden and a sync error added, Y and the sync notice again give 2. Marking all reads just
// those two, so showing orders again leaves O as the 1 unread.
TEST_F(NotificationCenterTest, ReadMarksCountOnlyVisibleNoticesAndQueueOneOperation) {
    Json read = serverNotice("P", "payment", 1);
    read["readAt"] = "2026-12-14T10:00:00.000Z";
    putOnServer({serverNotice("O", "order", 0), read, serverNotice("Y", "system", 2)});
    NotificationCenter &c = startCenter();
    EXPECT_EQ(c.unreadCount(), 2);
    EXPECT_TRUE(c.isRead(QStringLiteral("P")));
    EXPECT_FALSE(c.isRead(QStringLiteral("nope")));

    setPrefs(false, true, true);
    engineError(QStringLiteral("e1"));
    EXPECT_EQ(c.unreadCount(), 2) << "the hidden order notice does not count, the sync notice does";
    runTask(c.markAllRead());
    EXPECT_EQ(c.unreadCount(), 0);
    EXPECT_TRUE(c.isRead(QStringLiteral("sync:e1")));
    EXPECT_FALSE(c.isRead(QStringLiteral("O"))) << "hidden notices stay unread";
    setPrefs(true, true, true);
    EXPECT_EQ(c.unreadCount(), 1);

    // One operation for the newly read stored notice; the synthetic one stays in memory.
    EXPECT_EQ(readOps(), (QStringList{QStringLiteral("notifications|read|%1|{\"userId\":\"%1\",\"ids\":[\"Y\"]}").arg(userId)}));
    // One request to drain for the one queued operation, although two notices were marked.
    EXPECT_EQ(drains, 1);

    // A new error text is a new, unread notice; the first stays read.
    engineError(QStringLiteral("e2"));
    // The id is built from the error text, so the read state belongs to the text: e2 starts unread
    // while e1 stays read.
    EXPECT_EQ(c.items().first().id, QStringLiteral("sync:e2"));
    EXPECT_FALSE(c.isRead(QStringLiteral("sync:e2")));
    runTask(c.markRead({QStringLiteral("sync:e2")}));
    EXPECT_TRUE(c.isRead(QStringLiteral("sync:e2")));
    EXPECT_TRUE(c.isRead(QStringLiteral("sync:e1")));
    EXPECT_EQ(readOps().size(), 1) << "synthetic notices are never queued";
}

// 450 unread notices have to be split into operations of 200, 200 and 50 ids, each carrying the
// user id.
TEST_F(NotificationCenterTest, MarkingManyQueuesRunsOfAtMostTwoHundred) {
    QList<Json> many;
    // The number is padded to three digits, N000 to N449, and each notice is a minute older than
    // the one before.
    for (int i = 0; i < 450; ++i) many << serverNotice(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), "order", i);
    putOnServer(many);
    NotificationCenter &c = startCenter();
    ASSERT_EQ(c.items().size(), 450);
    runTask(c.markAllRead());
    const QStringList ops = readOps();
    ASSERT_EQ(ops.size(), 3);
    QList<int> sizes;
    for (const QString &row : ops) {
        // Takes everything from the fourth field on, so a bar inside the payload would not cut the
        // JSON short.
        const Json payload = Json::parse(row.section(QLatin1Char('|'), 3).toStdString());
        EXPECT_EQ(payload["userId"], userId.toStdString());
        sizes << int(payload["ids"].size());
    }
    EXPECT_EQ(sizes, (QList<int>{200, 200, 50}));
    EXPECT_EQ(c.unreadCount(), 0);
    runTask(c.markAllRead());
    EXPECT_EQ(readOps().size(), 3) << "already read: nothing more to send";
}

// A closed database makes the save fail. The notice must then stay unread, and no drain is asked
// for since nothing was queued.
TEST_F(NotificationCenterTest, AFailedReadMarkKeepsTheInboxAndSaysSo) {
    putOnServer({serverNotice("O", "order", 0)});
    NotificationCenter &c = startCenter();
    // Pending writes are finished first, so that the read mark is the write that meets the closed
    // database.
    runTask(AppData::flush());
    runTask(AppData::db().close());
    runTask(c.markRead({QStringLiteral("O")}));
    EXPECT_EQ(c.error(), QStringLiteral("Could not save read status. Try again."));
    EXPECT_FALSE(c.isRead(QStringLiteral("O")));
    EXPECT_EQ(drains, 0);
}

// Walks one centre through changes of database and token. A user is known only while the stored
// token fits the bound shop; otherwise the inbox is empty and a refresh sends nothing. The blocks
// build on each other, so their order matters.
TEST_F(NotificationCenterTest, TheScopeResetsWhenTheSessionOrTheDatabaseChanges) {
    putOnServer({serverNotice("O", "order", 0)});
    {
        SCOPED_TRACE("before start");
        center = std::make_unique<NotificationCenter>(centerOptions());
        EXPECT_TRUE(center->items().isEmpty());
        EXPECT_FALSE(center->isRead(QStringLiteral("O")));
        // Without start() there is no user to fetch for, so the call ends without a request.
        runTask(center->refresh());
        EXPECT_EQ(fetches(), 0);
    }
    NotificationCenter &c = startCenter();
    ASSERT_EQ(ids(c.items()), QStringList{"O"});
    engineError(QStringLiteral("e1"));
    // This mark lives in memory only. It is set here so that a later block can show that changing
    // the scope drops it.
    runTask(c.markRead({QStringLiteral("sync:e1")}));

    {
        SCOPED_TRACE("another database is bound");
        const QString other = server.addShop(QStringLiteral("0240000002"), QStringLiteral("pass-5678"));
        // Only the database changes; the stored token is still the first shop's.
        runTask(AppData::bindAccount(other, QStringLiteral("0240000002"), std::nullopt));
        EXPECT_TRUE(waitUntil([&] { return !c.loading(); }));
        EXPECT_TRUE(c.items().isEmpty()) << "the token belongs to the other shop: nobody known here";
        const int before = fetches();
        runTask(c.refresh());
        EXPECT_EQ(fetches(), before) << "a foreign token fetches nothing";
    }
    {
        SCOPED_TRACE("back to the first shop: the saved inbox shows before any fetch");
        // The hold is set before binding, because the change of database starts a fetch by itself.
        // With the answer held back, the notice that shows can only come from the database.
        server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/notifications"));
        runTask(AppData::bindAccount(tenant, owner.phone, std::nullopt));
        ASSERT_TRUE(waitUntil([&] { return c.items().size() == 1; }));
        EXPECT_EQ(ids(c.items()), QStringList{"O"}) << "the sync error waits for the engine's next change";
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        server.releaseHeld();
        // The fetch reconnected the channel, whose catch-up fetches once more.
        ASSERT_TRUE(waitUntil(
            [&] { return broker().subscribers(tenant) == 1 && !c.refreshScheduled() && !c.loading(); }));
    }
    {
        SCOPED_TRACE("the same error again is unread after the scope changed");
        engineError(QStringLiteral("e1"));
        EXPECT_FALSE(c.isRead(QStringLiteral("sync:e1")));
    }
    {
        SCOPED_TRACE("a token of another shop is stored");
        const QString other = server.addShop(QStringLiteral("0240000003"), QStringLiteral("pass-0000"));
        const QString foreign = server.tokenFor(other, server.shop(other)->users.first());
        const int before = fetches();
        // Storing the token is the whole trigger: the centre must notice it, empty the inbox and
        // drop its connection without being called.
        runTask(AuthTokenStore().writeTokens(foreign));
        ASSERT_TRUE(waitUntil([&] { return !c.loading() && c.items().isEmpty(); }));
        runTask(c.refresh());
        EXPECT_EQ(fetches(), before);
        EXPECT_TRUE(!c.live() || !c.live()->client()) << "no live connection for a foreign token";
    }
}

// The bound database belongs to one shop, the stored token to another, and the offline credential
// names the first shop and its user. Only a session that is both logged in and offline may take
// its user from the credential and show SAVED. O is on the server under a different id, so it
// would reveal an unwanted fetch.
TEST_F(NotificationCenterTest, AnOfflineSessionFindsItsUserInTheOfflineCredential) {
    putOnServer({serverNotice("O", "order", 0)});
    // What an earlier online session saved.
    runTask(AppData::notifications().saveRemote(userId, {ShopNotice::fromJson(serverNotice("SAVED", "order", 0))}, true));
    const QString other = server.addShop(QStringLiteral("0240000002"), QStringLiteral("pass-5678"));
    runTask(AuthTokenStore().writeTokens(server.tokenFor(other, server.shop(other)->users.first())));
    Json credential = Json::object();
    credential["tenant"] = tenant.toStdString();
    credential["user"] = userId.toStdString();
    runTask(AuthTokenStore().writeOfflineCredential(QString::fromStdString(credential.dump())));

    struct Case {
        const char *what;
        bool loggedIn, offline;
        QStringList visible;
    };
    const QList<Case> cases{
        {"offline session", true, true, {"SAVED"}},
        {"online session: the stored token decides", true, false, {}},
        {"nobody signed in", false, true, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        AuthState session;
        session.setLoggedIn(k.loggedIn, k.offline);
        center = std::make_unique<NotificationCenter>(centerOptions());
        // startCenter() is not used here, since it waits for a first fetch that must not happen in
        // these cases.
        runTask(center->start(&session));
        EXPECT_EQ(ids(center->items()), k.visible);
        runTask(center->refresh());
        EXPECT_EQ(fetches(), 0) << "the stored token is another shop's";
        // The centre was given a pointer to the session, which dies at the end of this pass, so
        // the centre has to go first.
        center.reset();
    }
}

// In the background the poll, the connectivity and sync triggers and the channel must all be
// still; a direct refresh is the one way left to fetch.
TEST_F(NotificationCenterTest, PollAndChannelStopInTheBackgroundAndResumeInTheForeground) {
    NotificationCenter::Options o = centerOptions();
    // Short enough that a poll left running would show up many times within the waits below.
    o.pollInterval = 20ms;
    NotificationCenter &c = startCenter(nullptr, o);
    ASSERT_TRUE(waitUntil([&] { return broker().subscribers(tenant) == 1; }));

    c.didChangeAppLifecycleState(Qt::ApplicationInactive);
    EXPECT_FALSE(c.inForeground());
    EXPECT_EQ(c.live()->client(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return broker().openSessions() == 0; }));
    // A refresh that began in the foreground may still end; nothing starts after it.
    waitUntil([] { return false; }, 100ms);
    ASSERT_TRUE(waitUntil([&] { return !c.loading(); }));
    // Counted only once the last foreground fetch has ended, otherwise that fetch would look like
    // one started in the background.
    const int before = fetches();
    monitor.send({ConnectionKind::none});
    monitor.send({ConnectionKind::wifi});
    emit OpLogSync::notifier()->completedRevisionChanged(7);
    // Ten poll periods with every trigger firing: none fetches in the background.
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(fetches(), before);

    // A direct refresh still fetches, but does not reconnect the channel.
    runTask(c.refresh());
    EXPECT_EQ(fetches(), before + 1);
    EXPECT_EQ(c.live()->client(), nullptr);

    c.didChangeAppLifecycleState(Qt::ApplicationActive);
    // One of the two is the direct refresh above, the other comes from resuming. The comparison is
    // "at least", because the 20 ms poll may already have added more.
    ASSERT_TRUE(waitUntil([&] { return fetches() >= before + 2 && broker().subscribers(tenant) == 1; }));
    // Back in the foreground the poll runs again.
    const int resumed = fetches();
    // Resuming alone could account for one more fetch, so two are awaited to show the poll
    // repeating.
    ASSERT_TRUE(waitUntil([&] { return fetches() >= resumed + 2; }));
}

// Twenty triggers, ten finished syncs and ten connectivity reports, fall inside one debounce
// period and may cause a single fetch.
TEST_F(NotificationCenterTest, BurstsOfTriggersCollapseIntoOneFetch) {
    NotificationCenter::Options o = centerOptions();
    // Longer than the fixture's 5 ms, so that the whole loop of triggers fits in before the first
    // one fires.
    o.debounce = 100ms;
    NotificationCenter &c = startCenter(nullptr, o);
    ASSERT_TRUE(waitUntil([&] { return broker().subscribers(tenant) == 1 && !c.loading(); }));
    const int before = fetches();
    for (int i = 0; i < 10; ++i) {
        emit OpLogSync::notifier()->completedRevisionChanged(i);
        // Alternates from none at 0 to wifi at 9, so the burst holds several returns of the
        // connection and ends online.
        monitor.send({i % 2 ? ConnectionKind::wifi : ConnectionKind::none});
    }
    ASSERT_TRUE(waitUntil([&] { return fetches() == before + 1; }));
    // The condition stays false, so this waits the full 300 ms, three debounce periods in which a
    // second fetch would appear.
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(fetches(), before + 1);
}

} // namespace
} // namespace corvela::test

namespace corvela::test {
namespace {

// With a staff member's database bound, a fetch also asks for the session and stores the role and
// staff id from it. With the owner's database bound, the same refresh must leave that request out.
TEST_F(NotificationCenterTest, AStaffUsersOwnDatabaseLearnsItsSessionWithEveryFetch) {
    const FakeUser staff = server.addStaffUser(tenant, QStringLiteral("0240000009"), QStringLiteral("4321"),
                                               QStringLiteral("sales"));
    const QString staffId = QString::fromStdString(staff.id.get<std::string>());
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, staff)));
    // The staff id as third argument binds the staff member's own database; the owner's is bound
    // below with no id.
    runTask(AppData::bindAccount(tenant, staff.phone, staffId));
    server.clearRequests();
    startCenter();
    EXPECT_GE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/session")).size(), 1);
    EXPECT_EQ(AppData::staffRoleName(), QStringLiteral("sales"));
    EXPECT_EQ(AppData::staffMemberId(), staff.staffId);

    SCOPED_TRACE("the owner's database asks for no session");
    // Resets what the broker has counted, so that a handshake seen below is a new connection and
    // not the staff member's old one.
    broker().clear();
    runTask(AuthTokenStore().writeTokens(token));
    runTask(AppData::bindAccount(tenant, owner.phone, std::nullopt));
    // The staff member's channel is gone, the owner's has subscribed, and the fetches the
    // change and the catch-up asked for are over. Not loading alone can hold between them.
    ASSERT_TRUE(waitUntil([&] {
        return broker().handshakes() >= 1 && broker().openSessions() == 1 && broker().subscribers(tenant) == 1 &&
               !center->refreshScheduled() && !center->loading();
    }));
    // Cleared only after everything has settled, so the counts below belong to the one refresh
    // that follows.
    server.clearRequests();
    runTask(center->refresh());
    EXPECT_EQ(fetches(), 1);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/session")).isEmpty());
}

} // namespace
} // namespace corvela::test
