// The home shell: the sync-error strip, the tabs and the dashboard against the fake
// shop server, at 390 and 599 px wide.

#include "home_fixture.h"

#include "core/data/perms.h"
#include "core/db/app_database.h"
#include "core/sync/op_log_sync.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/analytics/views/analytics_sync_status.h"
#include "features/home/views/bottom_nav_bar.h"
#include "features/home/views/custom_search_field.h"
#include "features/home/views/dashboard_grid_cards.h"
#include "features/home/views/full_width_button.h"
#include "features/home/views/main_home_buttons.h"
#include "features/home/views/offline_banner.h"
#include "features/orders/views/all_orders_view.h"
#include "features/orders/views/order_view.h"
#include "phone_widgets/dashboard_app_bar.h"
#include "phone_widgets/dashboard_sync_button.h"
#include "phone_widgets/detailed_order_card.h"
#include "phone_widgets/icon_button.h"

#include <QLineEdit>

using namespace corvela;
using namespace corvela::test;

namespace {

// Each run seeds two Delivered orders and one Pending order, checks the dashboard built from the
// server's snapshot, then records a local order and checks that the counters, the recent cards and
// the filtered order list follow it.
TEST_P(HomeWindowTest, TheOwnerLandsOnHomeWithTheSnapshotsFiguresAndALocalOrderMovesThem) {
    // The orders go into the shop before openHome signs in, so the first load already finds them.
    addServerOrder(makeOrder(QStringLiteral("TR-SRV00001"), OrderStatus::Delivered, 40));
    addServerOrder(makeOrder(QStringLiteral("TR-SRV00002"), OrderStatus::Delivered, 60));
    addServerOrder(makeOrder(QStringLiteral("TR-SRV00003"), OrderStatus::Pending, 25));
    openHome(GetParam());
    ASSERT_EQ(path(), QStringLiteral("/home"));
    ASSERT_TRUE(homeView());
    EXPECT_EQ(mainView()->cubit()->index(), NavigationCubit::kHome);
    ASSERT_TRUE(homeLoaded());
    // homeLoaded only proves that no refresh is running, which also holds before a snapshot
    // exists, so the snapshot is waited for separately.
    ASSERT_TRUE(waitPatiently([this] { return homeView()->controller()->snapshot().has_value(); }));
    DashboardGridCards *cards = homeView()->cards();
    EXPECT_FALSE(cards->showsSkeleton());
    // In order: revenue, orders, pending, delivered. Only the Delivered amounts count as revenue,
    // so 40 + 60 gives 100 and the Pending 25 is left out.
    EXPECT_EQ(cards->shown(), (DashboardFigures{100, 3, 1, 2}));
    EXPECT_EQ(cards->revenueText(), QStringLiteral("GH\u20B5 100.00"));
    EXPECT_EQ(homeView()->recentCards().size(), 3);
    grab(window.get(), QStringLiteral("home_figures"));

    Order local = makeOrder(QStringLiteral("TR-LOCAL001"), OrderStatus::Pending, 15, QStringLiteral("Kofi Boateng"));
    AppData::recordNewOrder(local);
    // The event loop gets a turn before the cards are read, so work that the new order has queued
    // can reach them.
    QCoreApplication::processEvents();
    EXPECT_EQ(cards->shown().orders, 4);
    EXPECT_EQ(cards->shown().pending, 2);
    ASSERT_FALSE(homeView()->recentCards().isEmpty());
    // The newest order must come first. The cast is unchecked, so it relies on the recent cards
    // being DetailedOrderCard widgets; the assertion above keeps first() off an empty list.
    EXPECT_EQ(static_cast<DetailedOrderCard *>(homeView()->recentCards().first())->order().id, local.id);

    // "Pending" opens the order list filtered to Pending.
    click(cards, cards->counterRect(1).center());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/allOrders"));
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->selectedStatus(), OrderStatus::Pending);
    // Waiting out the load keeps the list from still being fetched when TearDown clears the client
    // factory.
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
}

TEST_P(HomeWindowTest, AnEmptyShopShowsZerosAndTheEmptyRecentCard) {
    openHome(GetParam());
    ASSERT_TRUE(homeLoaded());
    DashboardGridCards *cards = homeView()->cards();
    EXPECT_EQ(cards->shown(), (DashboardFigures{0, 0, 0, 0}));
    EXPECT_EQ(cards->revenueText(), QStringLiteral("GH\u20B5 0.00"));
    EXPECT_TRUE(homeView()->recentCards().isEmpty());
    EXPECT_TRUE(homeView()->emptyRecent()->isVisible());
    grab(window.get(), QStringLiteral("home_empty"));
}

// The test goes offline with nothing queued, queues one change, goes offline again to see it
// counted, then presses the sync button and waits until all syncing has ended.
TEST_P(HomeWindowTest, OfflineTheBannerCountsQueuedChangesAndTheManualSyncEndsQuietly) {
    openHome(GetParam());
    ASSERT_TRUE(homeLoaded());
    OfflineBanner *banner = homeView()->offlineBanner();
    EXPECT_FALSE(banner->isVisible());
    // These routes are closed for every request, not just the next one. Even while the monitor
    // reports wifi, the queued change cannot be delivered, so it is still there to be counted.
    for (const char *route : {"/api/v1/shop/analytics", "/api/v1/shop", "/api/v1/shop/branches", "/api/v1/sync/ops"})
        server.closeNext(QString(), QString::fromLatin1(route), FakeShopServer::kAlways);
    monitor.send({ConnectionKind::none});
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return banner->text() == QStringLiteral("Offline \u2014 showing saved data"); }));

    Json payload = Json::object();
    payload["name"] = "Osu";
    queueRaw(QStringLiteral("op-queued-1"), QStringLiteral("branches"), QStringLiteral("BR-1"), QStringLiteral("create"),
             payload);
    // Coming back online hides the banner at once, which is why nothing is waited for here. The
    // second drop then has to show the banner with the count of 1.
    monitor.send({ConnectionKind::wifi});
    EXPECT_FALSE(banner->isVisible());
    monitor.send({ConnectionKind::none});
    EXPECT_TRUE(waitUntil([&] { return banner->text() == QStringLiteral("Offline \u2014 1 change will sync"); }))
        << banner->text().toStdString();

    DashboardSyncButton *sync = homeView()->appBar()->syncButton();
    ASSERT_TRUE(sync);
    // An earlier sync or refresh must be over before the click, otherwise busy() could be true for
    // a reason other than the button.
    ASSERT_TRUE(waitPatiently([&] { return !homeView()->busy() && !homeView()->controller()->loading(); }));
    click(sync);
    // Read straight after the click, so the busy state has to be set within the click itself and
    // not later from the event loop.
    EXPECT_TRUE(homeView()->busy());
    // The engine's own attempt at the queued change (and a refresh of the figures that a
    // change started) may end after the manual sync: the button says "Syncing changes"
    // until they have.
    ASSERT_TRUE(waitPatiently([&] {
        return !homeView()->busy() && !OpLogSync::isSyncing() && !homeView()->controller()->loading();
    }));
    // openHome gives messages 30 seconds, so one raised when the sync failed would normally still
    // be showing here. None may appear: the failure is told by the button's label alone.
    EXPECT_EQ(SnackBar::current(homeView()), nullptr);
    EXPECT_EQ(sync->label(), QStringLiteral("Retry sync"));
}

TEST_P(HomeWindowTest, TheSyncErrorStripShowsIsDismissedAndComesBackWithTheNextError) {
    MainView *main = openHome(GetParam());
    EXPECT_TRUE(main->errorStrip()->isHidden());
    // The strip is checked with no event processing in between, so recordError has to reach it
    // synchronously.
    OpLogSync::recordError(QStringLiteral("Server rejected order TR-1"));
    EXPECT_TRUE(main->errorStrip()->isVisible());
    EXPECT_EQ(main->errorText(), QStringLiteral("Server rejected order TR-1"));
    EXPECT_EQ(main->dismissButton()->toolTip(), QStringLiteral("Dismiss"));
    click(main->dismissButton());
    EXPECT_TRUE(main->errorStrip()->isHidden());
    // Dismissing clears the error held by the sync engine as well as hiding the strip.
    EXPECT_FALSE(OpLogSync::lastError().has_value());
    OpLogSync::recordError(QStringLiteral("Server rejected order TR-2"));
    EXPECT_EQ(main->errorText(), QStringLiteral("Server rejected order TR-2"));
}

TEST_P(HomeWindowTest, LeavingTheOrdersTabAndComingBackResetsIt) {
    MainView *main = openHome(GetParam());
    BottomNavBar *bar = main->body()->bar();
    click(bar->button(NavigationCubit::kOrders));
    // The tab screen is fetched again after every switch, because a pointer taken before leaving a
    // tab must not be relied on afterwards.
    auto *orders = qobject_cast<OrderView *>(main->body()->tabScreen());
    ASSERT_TRUE(orders);
    typeText(orders->search()->edit(), QStringLiteral("ama"));
    EXPECT_EQ(orders->query().search, QStringLiteral("ama"));
    click(bar->button(NavigationCubit::kHome));
    EXPECT_TRUE(qobject_cast<HomeView *>(main->body()->tabScreen()));
    click(bar->button(NavigationCubit::kOrders));
    orders = qobject_cast<OrderView *>(main->body()->tabScreen());
    ASSERT_TRUE(orders);
    // Both the visible text and the query are checked, since an emptied field over a query still
    // holding "ama" would leave the list filtered.
    EXPECT_TRUE(orders->search()->edit()->text().isEmpty());
    EXPECT_TRUE(orders->query().search.isEmpty());
    EXPECT_EQ(bar->button(NavigationCubit::kOrders)->accessibleDescription(), QStringLiteral("selected"));
    click(bar->button(NavigationCubit::kCustomers));
    // Comparing the class name, namespace included, needs no CustomersView header, but it matches
    // that exact class only and must be changed along with any rename.
    EXPECT_EQ(main->body()->tabScreen()->metaObject()->className(), QByteArray("corvela::CustomersView"));
    grab(window.get(), QStringLiteral("customers_tab"));
    click(bar->button(NavigationCubit::kOrders));
    grab(window.get(), QStringLiteral("orders_tab"));
}

// Every TEST_P above runs once per size. The TEST_F tests below call openHome without a size and
// so run at kPhoneSmall only.
INSTANTIATE_TEST_SUITE_P(Sizes, HomeWindowTest, ::testing::Values(kPhoneSmall, kPhoneWide));

// The revenue card's figures, with and without a snapshot.
TEST(DashboardFiguresTest, TheSnapshotsFiguresWithLocalFallBacks) {
    auto make = [](const QString &id, OrderStatus status, double amount) {
        Order o;
        o.id = id;
        o.status = status;
        o.amount = amount;
        return o;
    };
    // Without a snapshot these give 30 + 12.5 = 42.5 in revenue, 4 orders, 1 pending and 2
    // delivered. The Ready 99 adds to the order count but not to the revenue.
    const QList<Order> local{make("A", OrderStatus::Delivered, 30), make("B", OrderStatus::Pending, 20),
                             make("C", OrderStatus::Delivered, 12.5), make("D", OrderStatus::Ready, 99)};
    DashboardSnapshot full;
    full.summary.totalRevenue = 500;
    full.summary.orderVolume = 9;
    full.statusCounts = {{OrderStatus::Pending, 4}, {OrderStatus::Delivered, 3}};
    DashboardSnapshot partial = full;
    // Only Washing is counted here, so pending and delivered fall back to the local 1 and 2, while
    // the revenue of 500 and the volume of 9 still come from the snapshot.
    partial.statusCounts = {{OrderStatus::Washing, 2}};
    struct Case {
        const char *what;
        std::optional<DashboardSnapshot> snapshot;
        QList<Order> orders;
        DashboardFigures expected;
    } cases[] = {
        {"nothing at all", std::nullopt, {}, {0, 0, 0, 0}},
        {"local only: Delivered revenue", std::nullopt, local, {42.5, 4, 1, 2}},
        {"snapshot", full, local, {500, 9, 4, 3}},
        {"snapshot without the two counts", partial, local, {500, 9, 1, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DashboardGridCards::figures(c.snapshot, c.orders), c.expected) << c.what;
}

// An absent count and a count of zero read the same; one change takes the singular and three the
// plural.
TEST(OfflineBannerTest, Texts) {
    EXPECT_EQ(OfflineBanner::textFor(std::nullopt), QStringLiteral("Offline \u2014 showing saved data"));
    EXPECT_EQ(OfflineBanner::textFor(0), QStringLiteral("Offline \u2014 showing saved data"));
    EXPECT_EQ(OfflineBanner::textFor(1), QStringLiteral("Offline \u2014 1 change will sync"));
    EXPECT_EQ(OfflineBanner::textFor(3), QStringLiteral("Offline \u2014 3 changes will sync"));
}

// A text given as the first argument wins over everything else. Without one, either a count above
// zero or the flag alone is enough for the pending note, and with neither there is no note.
TEST(AnalyticsSyncStatusTest, Notes) {
    EXPECT_EQ(AnalyticsSyncStatus::noteFor(std::nullopt, 0, false), std::nullopt);
    EXPECT_EQ(AnalyticsSyncStatus::noteFor(std::nullopt, 2, false), AnalyticsSyncStatus::kPendingNote);
    EXPECT_EQ(AnalyticsSyncStatus::noteFor(std::nullopt, 0, true), AnalyticsSyncStatus::kPendingNote);
    EXPECT_EQ(AnalyticsSyncStatus::noteFor(QStringLiteral("Offline \u2014 showing saved data"), 2, true),
              QStringLiteral("Offline \u2014 showing saved data"));
}

class HomeRolesTest : public HomeTest {};

TEST_F(HomeRolesTest, CreateNewOrderForEveryRoleThatWritesOrdersAndTenRecentOrdersShowFive) {
    for (int i = 0; i < 10; ++i)
        addServerOrder(makeOrder(QStringLiteral("TR-TEN%1").arg(i, 5, 10, QLatin1Char('0')), OrderStatus::Pending, 10));
    openHome();
    ASSERT_TRUE(homeLoaded());
    // These ids, TR-LOC00000 to TR-LOC00009, differ from the seeded TR-TEN ones, so no local order
    // shares an id with a server order.
    for (int i = 0; i < 10; ++i)
        AppData::orders().addFirst(makeOrder(QStringLiteral("TR-LOC%1").arg(i, 5, 10, QLatin1Char('0')),
                                             OrderStatus::Pending, 10), false);
    QCoreApplication::processEvents();
    // Far more than five orders are available by now, so the five cards show the limit and not a
    // shortage of orders.
    EXPECT_EQ(homeView()->recentCards().size(), 5);

    struct Case {
        std::optional<QString> role;
        bool sees;
    } cases[] = {{std::nullopt, true},
                 {QStringLiteral("manager"), true},
                 {QStringLiteral("sales"), true},
                 {QStringLiteral("auditing"), false}};
    // A row without a role clears the staff id too, which stands for the owner. The permission is
    // asserted before the button, so a wrong rule is told apart from a button that ignores it.
    for (const Case &c : cases) {
        AppData::setStaffSessionFacts(c.role ? std::optional<QString>(QStringLiteral("USR-1")) : std::nullopt, c.role);
        ASSERT_EQ(Perms::writesOrders(), c.sees) << c.role.value_or("owner").toStdString();
        // The session facts change under an open screen, so the buttons are rebuilt by hand, and
        // createButton() is asked for again after each rebuild.
        homeView()->buttons()->rebuild();
        EXPECT_EQ(homeView()->buttons()->createButton()->isVisible(), c.sees) << c.role.value_or("owner").toStdString();
    }
    // The last row, auditing, leaves the button hidden, so the owner's session has to be restored
    // before it can be clicked.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    homeView()->buttons()->rebuild();
    click(homeView()->buttons()->createButton());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/newOrderCustomer"));
}

// Home pulls the shop profile when it opens and again whenever the application comes
// back to the foreground, so a name changed on the server reaches this device.
TEST_F(HomeTest, TheShopProfileIsPulledAgainOnReturnToTheForeground) {
    shop().profile["shopName"] = "Bright Wash";
    openHome();
    ASSERT_TRUE(homeLoaded());
    // Gives an empty name while no profile is held, so it can be polled before the first pull has
    // finished.
    auto name = [] { return AppData::shop().shop() ? AppData::shop().shop()->shopName : QString(); };
    ASSERT_TRUE(waitPatiently([&] { return name() == QStringLiteral("Bright Wash"); })) << "on opening";
    const QString path = QStringLiteral("/api/v1/shop");
    auto pulls = [&] { return server.requestsTo(QStringLiteral("GET"), path).size(); };
    // Background tasks from opening must finish before the baseline is taken, or a late pull would
    // be counted against the state changes below.
    ASSERT_TRUE(waitPatiently([&] { return forgottenTasksRunning() == 0; }));
    const qsizetype opened = pulls();

    // The name changes on the server before the application goes inactive, so a wrong pull at that
    // point would show in the name as well as in the count.
    shop().profile["shopName"] = "Bright Wash Osu";
    PhonePlatform::instance().setApplicationState(Qt::ApplicationInactive);
    ASSERT_TRUE(waitPatiently([&] { return forgottenTasksRunning() == 0; }));
    EXPECT_EQ(pulls(), opened) << "leaving the foreground pulls nothing";
    EXPECT_EQ(name(), QStringLiteral("Bright Wash"));
    PhonePlatform::instance().setApplicationState(Qt::ApplicationActive);
    ASSERT_TRUE(waitPatiently([&] { return name() == QStringLiteral("Bright Wash Osu"); }));
    // The new name has already arrived, so its request is counted; exactly one more means that a
    // single return does not pull twice.
    EXPECT_EQ(pulls(), opened + 1);
}

} // namespace
