/*
 * Checks how notices are dated, listed, opened and marked read, from the text of an age to the
 * request that reaches the server. The age test calls noticeWhen on its own with fixed times. The
 * page tests start the notification center over the fixture's server, show a page on that center
 * and click through it. Results are read back from the page, the center, the shell, the operation
 * log and the server's list. Notices meant for the first view have to be on the server before the
 * center starts.
 */
#include "dash_fixture.h"

#include "desktop/pages/notifications/notice_row.h"
#include "desktop/pages/notifications/notice_when.h"
#include "desktop/pages/notifications/notifications_page.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::NoticeRow;
using desk::NotificationsPage;

// Ages against a fixed local now, in a zone with a half-hour offset.
TEST(NoticeWhenTest, AgesFromJustNowToDays) {
    const QDateTime now(QDate(2025, 7, 4), QTime(10, 30, 0));
    // The cases sit on both sides of each step: 59 s is still "Just now" and 60 s is a minute, 23
    // h 59 min is still hours and 24 h becomes a date. Units are cut, not rounded, so 5 min 59 s
    // reads as 5 min. For 400 days, 365 lead back to 4 July 2024 and 35 more to 30 May.
    const struct {
        qint64 secondsAgo;
        const char *text;
    } cases[] = {
        {0, "Just now"},
        {59, "Just now"},
        {-3600, "Just now"}, // in the future
        {60, "1 min ago"},
        {5 * 60 + 59, "5 min ago"},
        {59 * 60 + 59, "59 min ago"},
        {60 * 60, "1 h ago"},
        {23 * 3600 + 59 * 60, "23 h ago"},
        {24 * 3600, "3/7/2025"},
        {9 * 24 * 3600, "25/6/2025"},
        {400 * 24 * 3600, "30/5/2024"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desk::noticeWhen(now.addSecs(-c.secondsAgo), now), QString::fromUtf8(c.text)) << c.secondsAgo;
    // A notice without a time gets no text. QString compares null and empty as equal, so either
    // would pass.
    EXPECT_EQ(desk::noticeWhen(std::nullopt, now), QString());
    // A time sent in UTC is shown by the local calendar: 20:00 UTC is already the next
    // day in this zone.
    const QDateTime lateUtc(QDate(2025, 7, 2), QTime(20, 0), Qt::UTC);
    // The two instants are more than a day apart in any zone, so a date is due here and not a
    // number of hours.
    EXPECT_EQ(desk::noticeWhen(lateUtc, now), QStringLiteral("3/7/2025"));
}

// Builds notices as the server's JSON and finds rows and commands by name, so the tests compare
// plain values. An age in the page is predictable only while the clock is also fixed to now.
class NotificationsTest : public DashTest {
protected:
    // A fixed "now" for the ages shown; notices are dated against it.
    const QDateTime now{QDate(2026, 12, 14), QTime(12, 0), Qt::UTC};

    // A larger secondsAgo makes an older notice. The title joins category and id, as in "order
    // notice NTF-ORDER1".
    Json notice(const QString &id, const char *category, qint64 secondsAgo, const QString &entity = {},
                bool read = false) const {
        Json n = Json::object();
        n["id"] = id.toStdString();
        n["category"] = category;
        n["type"] = "";
        n["title"] = (QString::fromLatin1(category) + QStringLiteral(" notice ") + id).toStdString();
        n["message"] = "Something happened in the shop.";
        // The test is for null, not for empty: the default argument leaves the key out, while an
        // empty string that is not null still writes it.
        if (!entity.isNull()) n["entityId"] = entity.toStdString();
        n["createdAt"] = now.addSecs(-secondsAgo).toString(Qt::ISODateWithMs).toStdString();
        // The key is present either way. A read notice reuses its creation time, and JSON null
        // means unread.
        n["readAt"] = read ? Json(now.addSecs(-secondsAgo).toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr);
        n["revision"] = 1;
        return n;
    }

    // Keeps the page's own row order, so one comparison covers both sorting and filtering.
    QStringList rowIds(NotificationsPage *page) const {
        QStringList out;
        for (NoticeRow *row : page->rows()) out << row->notice().id;
        return out;
    }
    // Null when the page has no such row, as for a read notice under the unread filter. Callers
    // use the result at once, so the id must be in the list shown at that moment.
    NoticeRow *row(NotificationsPage *page, const QString &id) const {
        for (NoticeRow *r : page->rows())
            if (r->notice().id == id) return r;
        return nullptr;
    }
    QString subtitle(QWidget *page) const { return findByName<QLabel>(page, QStringLiteral("pageSubtitle"))->text(); }
    // The name belongs to the action behind the button, not to the button. Buttons without a
    // default action are passed over before their name is read.
    QToolButton *command(QWidget *page, const char *name) const {
        for (auto *b : page->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String(name)) return b;
        return nullptr;
    }
    // Counts the logged operations of the notifications domain; each comparison adds 0 or 1.
    int readOps() const {
        int n = 0;
        for (const OpLogEntry &op : ops()) n += op.domain == QLatin1String("notifications");
        return n;
    }
};

// A live notice raises the count and comes first; opening it marks it read and shows
// its order; the filters; marking all read reaches the server.
TEST_F(NotificationsTest, LiveNoticeOpeningFiltersAndMarkingAllRead) {
    // Has to stay in scope for the whole test, since the ages below are counted from this moment.
    const ScopedFixedClock clock(now);
    Json &list = shop().notifications;
    list.push_back(notice(QStringLiteral("NTF-ORDER1"), "order", 5 * 60, QStringLiteral("TR-ORDER01")));
    list.push_back(notice(QStringLiteral("NTF-BRANCH"), "branch", 2 * 3600));
    list.push_back(notice(QStringLiteral("NTF-PAYOLD"), "payment", 3 * 24 * 3600, QStringLiteral("TR-PAID001"), true));
    list.push_back(notice(QStringLiteral("NTF-PAYNIL"), "payment", 30 * 60, QString(QLatin1String(""))));
    NotificationCenter &center = startCenter();
    auto *page = show(new NotificationsPage(window_.get(), &center));
    // Sets the starting section, so that finding the orders section later shows that the click
    // changed it.
    shell.go(desk::DesktopSection::notifications);

    // Newest first by age: 5 min, 30 min, 2 h, 3 days. NTF-PAYNIL was added last, so the order in
    // which the server holds the notices would fail here.
    EXPECT_EQ(rowIds(page), (QStringList{QStringLiteral("NTF-ORDER1"), QStringLiteral("NTF-PAYNIL"),
                                         QStringLiteral("NTF-BRANCH"), QStringLiteral("NTF-PAYOLD")}));
    EXPECT_EQ(subtitle(page), QStringLiteral("3 unread"));
    EXPECT_EQ(findByName<QPushButton>(page, QStringLiteral("filterUnread"))->text(), QStringLiteral("Unread (3)"));
    EXPECT_EQ(row(page, QStringLiteral("NTF-ORDER1"))->whenText(), QStringLiteral("5 min ago"));
    EXPECT_EQ(row(page, QStringLiteral("NTF-BRANCH"))->whenText(), QStringLiteral("2 h ago"));
    EXPECT_EQ(row(page, QStringLiteral("NTF-PAYOLD"))->whenText(), QStringLiteral("11/12/2026"));
    EXPECT_FALSE(row(page, QStringLiteral("NTF-PAYOLD"))->isUnreadShown());

    Json live = notice(QStringLiteral("NTF-LIVE01"), "order", 20, QStringLiteral("TR-LIVE001"));
    ASSERT_EQ(server.broker().pushNotice(tenant, live), 1);
    // The pushed notice arrives on its own time, so the rows are read only once the count has gone
    // from 3 to 4.
    ASSERT_TRUE(waitUntil([&] { return center.unreadCount() == 4; }));
    EXPECT_EQ(rowIds(page).first(), QStringLiteral("NTF-LIVE01"));
    EXPECT_EQ(row(page, QStringLiteral("NTF-LIVE01"))->whenText(), QStringLiteral("Just now"));
    EXPECT_TRUE(row(page, QStringLiteral("NTF-LIVE01"))->isUnreadShown());
    EXPECT_EQ(subtitle(page), QStringLiteral("4 unread"));
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("notifications-forest.png"))));

    // Opening an unread order notice: read, and its order selected on the orders page.
    click(row(page, QStringLiteral("NTF-LIVE01")));
    ASSERT_TRUE(waitUntil([&] { return shell.focusOrder() == QStringLiteral("TR-LIVE001"); }));
    EXPECT_EQ(shell.section(), desk::DesktopSection::orders);
    ASSERT_TRUE(waitUntil([&] { return center.isRead(QStringLiteral("NTF-LIVE01")); }));
    EXPECT_FALSE(row(page, QStringLiteral("NTF-LIVE01"))->isUnreadShown());
    EXPECT_EQ(subtitle(page), QStringLiteral("3 unread"));
    // Only a baseline: what matters is that the second click leaves the number unchanged.
    const int marks = readOps();
    // Once read, it only opens the order.
    shell.clearFocusOrder();
    shell.go(desk::DesktopSection::notifications);
    click(row(page, QStringLiteral("NTF-LIVE01")));
    // The focus was cleared before this click, so the wait cannot end on the value left by the
    // first opening.
    ASSERT_TRUE(waitUntil([&] { return shell.focusOrder() == QStringLiteral("TR-LIVE001"); }));
    EXPECT_EQ(readOps(), marks);

    // A branch notice and a payment notice without an order are only marked read.
    shell.clearFocusOrder();
    shell.go(desk::DesktopSection::notifications);
    click(row(page, QStringLiteral("NTF-BRANCH")));
    click(row(page, QStringLiteral("NTF-PAYNIL")));
    // Of the three still unread, two were just clicked and NTF-ORDER1 is left.
    ASSERT_TRUE(waitUntil([&] { return center.unreadCount() == 1; }));
    // The condition is never true, so this simply lets 30 ms pass. A move to the orders section
    // that came late would then show in the next two checks.
    waitUntil([] { return false; }, 30ms);
    EXPECT_EQ(shell.section(), desk::DesktopSection::notifications);
    EXPECT_FALSE(shell.focusOrder());

    // The unread filter keeps only what is unread; "All" lists everything again.
    click(findByName<QPushButton>(page, QStringLiteral("filterUnread")));
    EXPECT_TRUE(page->unreadOnly());
    EXPECT_EQ(rowIds(page), QStringList{QStringLiteral("NTF-ORDER1")});
    click(findByName<QPushButton>(page, QStringLiteral("filterUnread"))); // already on: stays on
    EXPECT_TRUE(page->unreadOnly());

    // Mark all as read: the count drops to none, the command goes grey, and the marks
    // travel to the server with the next drain.
    QToolButton *markAll = command(page, "cmdMarkAllRead");
    // A disabled button ignores clicks, so the test stops here instead of timing out below.
    ASSERT_TRUE(markAll->isEnabled());
    const int requested = drainRequests;
    click(markAll);
    ASSERT_TRUE(waitUntil([&] { return center.unreadCount() == 0; }));
    EXPECT_EQ(subtitle(page), QStringLiteral("You are all caught up"));
    EXPECT_FALSE(markAll->isEnabled());
    EXPECT_EQ(findByName<QPushButton>(page, QStringLiteral("filterUnread"))->text(), QStringLiteral("Unread (0)"));
    // The unread filter is still on, so with nothing unread the list is empty although the notices
    // still exist.
    EXPECT_TRUE(findByName<QWidget>(page, QStringLiteral("noticesEmpty"))->isVisible());
    click(findByName<QPushButton>(page, QStringLiteral("filterAll")));
    // Four notices from the start and the live one: marking as read removes none.
    EXPECT_EQ(rowIds(page).size(), 5);
    EXPECT_GT(drainRequests, requested);
    // The marks wait in the operation log until this drain. Afterwards the log holds none of them,
    // and the server's own notices carry a read time.
    drain();
    EXPECT_EQ(readOps(), 0);
    for (const Json &n : shop().notifications)
        EXPECT_FALSE(n["readAt"].is_null()) << n["id"].get<std::string>();
    EXPECT_FALSE(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/notifications/read")).isEmpty());
}

// An inbox without notices, and the Refresh command fetching afresh.
TEST_F(NotificationsTest, EmptyInboxAndRefresh) {
    NotificationCenter &center = startCenter();
    auto *page = show(new NotificationsPage(window_.get(), &center));
    EXPECT_EQ(subtitle(page), QStringLiteral("You are all caught up"));
    EXPECT_FALSE(command(page, "cmdMarkAllRead")->isEnabled());
    EXPECT_EQ(findByName<QPushButton>(page, QStringLiteral("filterUnread"))->text(), QStringLiteral("Unread (0)"));
    auto *empty = findByName<QWidget>(page, QStringLiteral("noticesEmpty"));
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(findByName<QLabel>(empty, QStringLiteral("emptyTitle"))->text(), QStringLiteral("No notifications"));
    EXPECT_EQ(findByName<QLabel>(empty, QStringLiteral("emptyMessage"))->text(),
              QStringLiteral("New orders, ready orders and account changes show up here."));
    EXPECT_TRUE(page->rows().isEmpty());

    // Goes straight into the server's list, without the broker's push used above, so it is for
    // Refresh to bring it in. The clock is not fixed in this test, so the row's age is not
    // checked.
    shop().notifications.push_back(notice(QStringLiteral("NTF-LATER1"), "system", 90));
    const int before = noticeFetches();
    click(command(page, "cmdRefresh"));
    // Not loading is already true before the click, so the rise in fetches is needed too, and the
    // rows show that the page has taken up the answer.
    ASSERT_TRUE(waitUntil([&] { return noticeFetches() > before && !center.loading() && !page->rows().isEmpty(); }));
    // The pointer from before the refresh is used again: the page must hide this widget, not
    // delete it.
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(subtitle(page), QStringLiteral("1 unread"));
    EXPECT_TRUE(command(page, "cmdMarkAllRead")->isEnabled());
}

} // namespace
} // namespace corvela::test
