// The notification inbox on the phone against the fake shop server and its live channel:
// the bell, the chips and counts, opening each kind of notice, and marking all read.

#include "branch_fixture.h"

#include "core/async/fire_and_forget.h"
#include "core/network/auth_token_store.h"
#include "core/sync/op_log_sync.h"
#include "features/notifications/views/notice_card.h"
#include "features/notifications/views/notice_opener.h"
#include "features/notifications/views/notifications_inbox_view.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/views/order_details.h"
#include "phone_widgets/notification_bell.h"
#include "phone_widgets/phone_chip.h"
#include "phone_widgets/sub_app_bar.h"

using namespace corvela;
using namespace corvela::test;

namespace {

// The tests put notices into the fake server or push them over its live channel, and then watch
// the centre, which keeps the counts and read marks, and the inbox page, which shows them.
class InboxTest : public BranchTest {
protected:
    // Builds a notice in the server's JSON form. Id, category, entity, read state and type can be
    // chosen; the text and times are fixed, so the tests do not depend on the clock.
    static Json notice(const QString &id, const char *category, const QString &entity = {}, bool read = false,
                       const char *type = "") {
        Json n = Json::object();
        n["id"] = id.toStdString();
        n["category"] = category;
        n["type"] = type;
        n["title"] = (QString::fromLatin1(category) + QStringLiteral(" update ") + id).toStdString();
        n["message"] = "Something happened in the shop.";
        // Without an entity the key is left out altogether and is not sent as an empty string.
        if (!entity.isEmpty()) n["entityId"] = entity.toStdString();
        n["createdAt"] = "2026-12-14T09:30:00.000Z";
        // A null readAt is what makes a notice unread; a read one carries a time.
        n["readAt"] = read ? Json("2026-12-14T10:00:00.000Z") : Json(nullptr);
        n["revision"] = 1;
        return n;
    }
    // The owner at home with the centre on the live channel, then the inbox by route.
    NotificationsInboxView *openInbox() {
        openApp(size());
        signIn();
        startCenter();
        auto *inbox = openRoute<NotificationsInboxView>(RouteRequests::notifications());
        // The result of the wait is not checked here. Callers check the page for null and then the
        // number of cards they expect. Notices put on the server before this call are part of the
        // first load.
        if (inbox) waitUntil([&] { return !center->loading(); });
        return inbox;
    }
    static NoticeCard *cardOf(NotificationsInboxView *inbox, const QString &id) {
        // Cards that exist but are hidden are passed over, so a null result means that the user
        // sees no card with this id.
        for (auto *c : inbox->findChildren<NoticeCard *>())
            if (c->isVisibleTo(inbox) && c->noticeId() == id) return c;
        return nullptr;
    }
    void openNotice(NotificationsInboxView *inbox, const QString &id) {
        NoticeCard *card = cardOf(inbox, id);
        // A failed ASSERT leaves just this helper, not the calling test. The test goes on and
        // fails at its next wait, with the missing id already printed here.
        ASSERT_NE(card, nullptr) << id.toStdString();
        click(card);
    }
};

// The notice goes the whole way: pushed by the server, counted by the centre, shown on the bell,
// listed in the inbox, opened, and marked read.
TEST_P(InboxTest, ALiveOrderNoticeRaisesTheBadgeAndOpensTheServersCopyOfItsOrder) {
    NotificationsInboxView *inbox = openInbox();
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(inbox->emptyTitle(), QStringLiteral("You\u2019re all caught up"));
    EXPECT_FALSE(inbox->markAllButton()->isEnabled());
    ASSERT_TRUE(grab(QStringLiteral("inbox-empty")));
    // A bell made after the centre started follows it: the one on the branch list.
    nav()->pop();
    nav()->open(RouteRequests::branchManagement());
    settle();
    auto *bell = nav()->currentPage()->findChild<NotificationBell *>();
    ASSERT_NE(bell, nullptr);

    // The order exists twice under one id, with amount 40 in the store and 99 on the server, so
    // the amount on the details page tells which copy was opened.
    Order local = order(QStringLiteral("TR-LIVE0001"), 40);
    AppData::orders().addFirst(local, false);
    flush();
    Order served = order(QStringLiteral("TR-LIVE0001"), 99);
    shop().orders.push_back(served.toJson());
    ASSERT_EQ(server.broker().pushNotice(tenant, notice(QStringLiteral("NTF-LIVE01"), "order", local.id)), 1);
    // The count changes once the notice has come through the live channel, so the test waits for
    // it before it looks at the bell.
    ASSERT_TRUE(waitPatiently([&] { return center->unreadCount() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(bell->shownBadge(), QStringLiteral("1"));

    click(bell);
    settle();
    // The earlier page was popped, so the old pointer must not be used again. The bell has opened
    // a new inbox.
    inbox = current<NotificationsInboxView>();
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(inbox->unreadChip()->text(), QStringLiteral("Unread (1)"));
    ASSERT_NE(cardOf(inbox, QStringLiteral("NTF-LIVE01")), nullptr);
    EXPECT_TRUE(cardOf(inbox, QStringLiteral("NTF-LIVE01"))->unreadDotShown());
    EXPECT_TRUE(inbox->markAllButton()->isEnabled());
    ASSERT_TRUE(grab(QStringLiteral("inbox-all")));

    openNotice(inbox, QStringLiteral("NTF-LIVE01"));
    // The order is fetched before its page is pushed, so the path changes some time after the tap.
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/orderDetails"); }));
    settle();
    auto *details = current<OrderDetails>();
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->order().has_value());
    EXPECT_DOUBLE_EQ(details->order()->amount, 99) << "the server's copy, not the stored one";
    EXPECT_TRUE(center->isRead(QStringLiteral("NTF-LIVE01")));
    nav()->pop();
    settle();
    // The details page lay on top of this inbox, so the same page is back after the pop, and its
    // chip and dot must have followed the centre.
    EXPECT_EQ(inbox->unreadChip()->text(), QStringLiteral("Unread (0)"));
    EXPECT_FALSE(cardOf(inbox, QStringLiteral("NTF-LIVE01"))->unreadDotShown());
}

// Three notices name the same order, one for each situation: access refused, server gone, and
// token expired. They are already on the server when the inbox loads them.
TEST_P(InboxTest, AnOrderNoticeOpensTheStoredOrderOnlyWithoutAUsableToken) {
    shop().notifications.push_back(notice(QStringLiteral("NTF-ORD001"), "order", QStringLiteral("TR-LOCAL001")));
    shop().notifications.push_back(notice(QStringLiteral("NTF-ORD002"), "order", QStringLiteral("TR-LOCAL001")));
    shop().notifications.push_back(notice(QStringLiteral("NTF-ORD403"), "order", QStringLiteral("TR-LOCAL001")));
    NotificationsInboxView *inbox = openInbox();
    ASSERT_NE(inbox, nullptr);
    // The order goes into the store alone and is not given to the server, so a details page with
    // amount 40 can only come from the stored copy.
    AppData::orders().addFirst(order(QStringLiteral("TR-LOCAL001"), 40), false);
    flush();
    ASSERT_EQ(inbox->cardIds().size(), 3);

    // A 403 on the fetch.
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders/TR-LOCAL001"), 403);
    openNotice(inbox, QStringLiteral("NTF-ORD403"));
    ASSERT_TRUE(waitUntil([&] { return snack() == NoticeOpener::kNoAccess; }));
    EXPECT_EQ(path(), QStringLiteral("/notifications"));

    // A valid token and the server gone: unavailable, although the order is stored.
    server.stop();
    openNotice(inbox, QStringLiteral("NTF-ORD001"));
    // Being stored is not enough. While the token is valid, the server's word is needed, so a
    // failed fetch ends in a message and the path stays at the inbox.
    ASSERT_TRUE(waitUntil([&] { return snack() == NoticeOpener::kUnavailable; }));
    EXPECT_EQ(path(), QStringLiteral("/notifications"));
    EXPECT_TRUE(center->isRead(QStringLiteral("NTF-ORD001"))) << "it stays read";

    // No usable token (an expired one): the stored order opens.
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner, std::chrono::seconds(-3600))));
    // openNotice() needs the card at the moment it is called, so the test first waits until the
    // list shows it.
    ASSERT_TRUE(waitUntil([&] { return cardOf(inbox, QStringLiteral("NTF-ORD002")) != nullptr; }));
    openNotice(inbox, QStringLiteral("NTF-ORD002"));
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/orderDetails"); }));
    settle();
    ASSERT_NE(current<OrderDetails>(), nullptr);
    EXPECT_DOUBLE_EQ(current<OrderDetails>()->order()->amount, 40);
    ASSERT_TRUE(server.restart());
}

TEST_P(InboxTest, EachKindOpensItsRecordOrOnlyMarksRead) {
    StaffMember m = member(QStringLiteral("ST-ACCESS01"), QStringLiteral("Abena Access"));
    serverMember(m);
    const Branch north = branch(QStringLiteral("BR-NORTH001"), QStringLiteral("Northside"), QStringLiteral("Kwame"),
                                QStringLiteral("5 Liberation Road"), BranchStatus::pending);
    serverBranch(north);
    // This notice and the next share category and member and differ only in type: "staff.access"
    // opens the profile, while "shop.updated" is just marked read.
    shop().notifications.push_back(notice(QStringLiteral("NTF-STAFF1"), "system", m.id, false, "staff.access"));
    shop().notifications.push_back(notice(QStringLiteral("NTF-SYSTEM"), "system", m.id, false, "shop.updated"));
    shop().notifications.push_back(notice(QStringLiteral("NTF-BRANCH"), "branch", north.id));
    shop().notifications.push_back(notice(QStringLiteral("NTF-SYNC01"), "sync"));
    // No customer with this id is added anywhere in the test, so the notice has nothing to open.
    shop().notifications.push_back(notice(QStringLiteral("NTF-PAY001"), "payment", QStringLiteral("CUS-PAYER001")));
    NotificationsInboxView *inbox = openInbox();
    ASSERT_NE(inbox, nullptr);
    ASSERT_EQ(inbox->cardIds().size(), 5);

    openNotice(inbox, QStringLiteral("NTF-STAFF1"));
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/staffProfile"); }));
    nav()->pop();
    settle();

    openNotice(inbox, QStringLiteral("NTF-SYSTEM"));
    ASSERT_TRUE(waitUntil([&] { return center->isRead(QStringLiteral("NTF-SYSTEM")); }));
    // Waits the full 200 ms, because a page opened by mistake could come after the read mark.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(path(), QStringLiteral("/notifications"));

    openNotice(inbox, QStringLiteral("NTF-BRANCH"));
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/branchDetail"); }));
    settle();
    ASSERT_NE(current<BranchDetailView>(), nullptr);
    EXPECT_EQ(current<BranchDetailView>()->shownBranch().name, QStringLiteral("Northside"));
    // The detail page got its branch from the server, and looking at it must not add it to the
    // branches kept on the phone.
    EXPECT_FALSE(AppData::branches().byId(north.id)) << "the server's copy is not stored";
    nav()->pop();
    settle();

    // A payment notice opens the stored customer; an unknown one is unavailable.
    openNotice(inbox, QStringLiteral("NTF-PAY001"));
    ASSERT_TRUE(waitUntil([&] { return snack() == NoticeOpener::kUnavailable; }));

    // A sync notice runs a sync and stays.
    AppData::customers().add(customer(QStringLiteral("CUS-SYNC0001")));
    flush();
    // Makes sure that something is waiting to be sent. With an empty log the wait below would
    // succeed without any sync.
    ASSERT_FALSE(ops().empty());
    openNotice(inbox, QStringLiteral("NTF-SYNC01"));
    ASSERT_TRUE(waitUntil([&] { return ops().empty(); }));
    EXPECT_EQ(path(), QStringLiteral("/notifications"));
}

// The same eight notices go through the filter, the opening of one, a held refresh and marking all
// read. Each step builds on the counts the last one left.
TEST_P(InboxTest, CountsFiltersEmptyTextsAndMarkingAllReadReachesTheServer) {
    // Three unread of eight.
    for (int i = 0; i < 8; ++i)
        shop().notifications.push_back(
            notice(QStringLiteral("NTF-COUNT%1").arg(i), "order", QStringLiteral("TR-NONE000%1").arg(i), i >= 3));
    NotificationsInboxView *inbox = openInbox();
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(inbox->cardIds().size(), 8);
    EXPECT_EQ(inbox->unreadChip()->text(), QStringLiteral("Unread (3)"));
    click(inbox->unreadChip());
    EXPECT_TRUE(inbox->unreadChip()->isChecked());
    EXPECT_FALSE(inbox->allChip()->isChecked());
    EXPECT_EQ(inbox->cardIds().size(), 3);
    ASSERT_TRUE(grab(QStringLiteral("inbox-unread")));

    // Opening one: it leaves the unread list (its order is unknown: unavailable).
    openNotice(inbox, QStringLiteral("NTF-COUNT0"));
    // The inbox is filtered to unread, so marking one of the three read takes its card away and
    // leaves 2.
    ASSERT_TRUE(waitUntil([&] { return inbox->cardIds().size() == 2; }));
    EXPECT_EQ(inbox->unreadChip()->text(), QStringLiteral("Unread (2)"));

    // Disabled while loading.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/notifications"));
    // The refresh cannot finish while its answer is held, so it is started without waiting for it.
    // The held count of 1 then shows that the request has arrived.
    fireAndForget(center->refresh(), QStringLiteral("refresh"));
    ASSERT_TRUE(waitPatiently([&] { return center->loading() && server.heldCount() == 1; }));
    EXPECT_FALSE(inbox->markAllButton()->isEnabled());
    server.releaseHeld();
    ASSERT_TRUE(waitPatiently([&] { return !center->loading(); }));
    EXPECT_TRUE(inbox->markAllButton()->isEnabled());

    click(inbox->markAllButton());
    ASSERT_TRUE(waitPatiently([&] { return center->unreadCount() == 0 && !center->loading(); }));
    // The unread filter is still on, hence this text and not the "all caught up" one that an inbox
    // without notices shows.
    EXPECT_EQ(inbox->emptyTitle(), QStringLiteral("No unread notifications"));
    EXPECT_FALSE(inbox->markAllButton()->isEnabled());
    // The engine may already have sent the marks, so what counts is what the server holds
    // once the queued writes are stored and sent.
    flush();
    drain();
    int readOnServer = 0;
    // Each comparison adds 1 or 0, and a notice without the key counts as unread. The 8 is made of
    // 5 read from the start, 1 opened and 2 marked together.
    for (const Json &n : shop().notifications) readOnServer += !n.value("readAt", Json(nullptr)).is_null();
    EXPECT_EQ(readOnServer, 8);

    // Marking all read removes nothing: without the filter all eight cards are there again.
    click(inbox->allChip());
    EXPECT_EQ(inbox->cardIds().size(), 8);
}

TEST_P(InboxTest, AFailedFetchShowsItsTextWithRetry) {
    shop().notifications.push_back(notice(QStringLiteral("NTF-KEPT01"), "order", QStringLiteral("TR-KEPT0001")));
    NotificationsInboxView *inbox = openInbox();
    ASSERT_NE(inbox, nullptr);
    ASSERT_EQ(inbox->cardIds().size(), 1);
    // The failure applies to the next request alone, so the retry further down gets a proper
    // answer.
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/notifications"), 500);
    runTask(center->refresh());
    EXPECT_EQ(inbox->errorText(), QStringLiteral("Could not update notifications. Try again."));
    EXPECT_EQ(inbox->cardIds().size(), 1) << "the saved notices stay";
    ASSERT_TRUE(grab(QStringLiteral("inbox-error")));
    // A good answer has to clear the error text by itself; the test waits for that and for the end
    // of loading.
    click(inbox->retryButton());
    ASSERT_TRUE(waitUntil([&] { return inbox->errorText().isEmpty() && !center->loading(); }));
}

// The inbox tests run at the same two window sizes as the branch list.
INSTANTIATE_TEST_SUITE_P(Phones, InboxTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
