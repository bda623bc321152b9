/*
 * Checks the dashboard and reports pages by driving the real widgets against the fake server and
 * reading back tiles, bars, tables and labels. A test first prepares local records, the server's
 * orders or a fixed analytics answer, then opens a page and waits for its controller to settle
 * before it compares. Figures reach a page from the server's totals, with orders this computer has
 * not yet sent laid on top, so several tests control when the log is drained or an answer is
 * released. Clicks and keys are checked through the shell controller's section and focused order.
 */
#include "dash_fixture.h"

#include "core/data/app_data.h"
#include "desktop/charts/labeled_bars.h"
#include "desktop/charts/revenue_trend.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/controls/panel.h"
#include "desktop/pages/dashboard/dashboard_page.h"
#include "desktop/pages/orders/order_filter.h"
#include "desktop/pages/dashboard/loading_slot.h"
#include "desktop/pages/dashboard/recent_orders_table.h"
#include "desktop/pages/reports/reports_page.h"
#include "desktop/pages/reports/top_customers_list.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "fake_routes.h"

#include <QScopeGuard>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QAbstractItemView>

namespace corvela::test {
namespace {

using desk::DashboardPage;
using desk::StatTile;

// A rich answer of the server's figures, with six months of revenue.
Json richAnswer() {
    // The numbers agree with each other, so a test can derive what it expects: the five statuses
    // add up to 12, 1250.5 / 12 gives 104.21, 4 of 12 delivered gives 33.3, and the three services
    // add up to 1250.5. Among the deltas, 0 and null are both present because they lead to
    // different captions. The customers are deliberately not listed by spend.
    return Json::parse(R"({
      "orderStats": {"Pending": 2, "Washing": 3, "Drying": 1, "Ready": 2, "Delivered": 4, "total": 12},
      "totalRevenue": 1250.5, "orderVolume": 12, "avgOrderValue": 104.21, "deliveredRate": 33.3,
      "deltas": {"revenue": 12.5, "volume": -3, "avgValue": 0, "deliveredRate": null},
      "monthlyRevenue": [{"label": "JUL", "value": 420}, {"label": "AUG", "value": 615.25},
                         {"label": "SEP", "value": 540}, {"label": "OCT", "value": 800},
                         {"label": "NOV", "value": 950}, {"label": "DEC", "value": 1250.5, "isCurrent": true}],
      "serviceBreakdown": {"washAndFold": 700, "dryClean": 350.5, "ironing": 200},
      "topCustomers": [{"name": "Kofi Boateng", "phone": "0209000111", "orderCount": 7, "spend": 410.5},
                       {"name": "Ama Mensah", "phone": "0244000111", "orderCount": 5, "spend": 620},
                       {"name": "Esi Owusu", "phone": "0201234567", "orderCount": 9, "spend": 220}],
      "teamSnapshot": {"onShift": 2, "total": 5, "avgRating": 4.35, "avgReliability": 88},
      "recentOrders": []
    })");
}

// What a stat tile shows, reduced to its two texts. The defaulted comparison lets a whole row of
// tiles be checked with one EXPECT_EQ.
struct Tile {
    QString value;
    QString caption;
    bool operator==(const Tile &) const = default;
};
// GoogleTest uses this to print a tile when a comparison fails; without it the message would show
// raw bytes instead of the texts.
std::ostream &operator<<(std::ostream &os, const Tile &t) {
    return os << '{' << t.value.toStdString() << " | " << t.caption.toStdString() << '}';
}

// Reads the tiles in the order of the names, so the result lines up with the expected list
// position by position. A tile that is not found becomes "(missing)", which fails the comparison
// and shows which one is absent.
QList<Tile> tilesOf(QWidget *page, const QStringList &names) {
    QList<Tile> out;
    for (const QString &name : names) {
        auto *tile = findByName<StatTile>(page, name);
        out << (tile ? Tile{tile->value(), tile->caption()} : Tile{QStringLiteral("(missing)"), {}});
    }
    return out;
}

// The order here is the order of the expected tiles in the test cases. The first three names occur
// on both pages, so a lookup has to start from the page and not from the window.
const QStringList kDashboardTiles{QStringLiteral("tileRevenue"), QStringLiteral("tileOrders"),
                                  QStringLiteral("tileAverage"), QStringLiteral("tileOwed")};
// Differs from the dashboard's list in the last tile only: the delivered rate takes the place of
// the money owed.
const QStringList kReportTiles{QStringLiteral("tileRevenue"), QStringLiteral("tileOrders"),
                               QStringLiteral("tileAverage"), QStringLiteral("tileDelivered")};

// Adds local records and page opening to the shared fixture. Its pages are children of the
// fixture's window, so they go with the window unless a test deletes them earlier.
class DashboardTest : public DashTest {
protected:
    // Starts from the fixture's standard order and replaces status and date. The date is display
    // text such as "Nov 2026, 09:15am", not a QDateTime.
    Order localOrder(const QString &id, OrderStatus status, double amount, const QString &date) {
        Order o = order(id, amount);
        o.status = status;
        o.date = date;
        return o;
    }

    // Local records the figures do not come from: two orders of last month and two
    // customers who owe.
    void seedLocal() {
        // One Ready and one Washing order give the caption "2 open · 1 ready for pickup": a Ready
        // order counts as open too. The server's totals leave this caption as it is, since it is
        // made from local orders.
        AppData::orders().addFirst(localOrder(QStringLiteral("TR-LOCAL001"), OrderStatus::Ready, 30,
                                              QStringLiteral("Nov 2026, 09:15am")),
                                   false);
        AppData::orders().addFirst(localOrder(QStringLiteral("TR-LOCAL002"), OrderStatus::Washing, 55,
                                              QStringLiteral("Nov 2026, 11:40am")),
                                   false);
        // The two balances, 45.50 and 20.00, make the 65.50 that the owed tile shows in the first
        // two cases of the fixed-data test.
        Customer owes = customer(QStringLiteral("CUS-OWES0001"), QStringLiteral("Abena Darko"));
        owes.outstandingBalance = 45.5;
        AppData::customers().add(owes, false);
        owes = customer(QStringLiteral("CUS-OWES0002"), QStringLiteral("Yaw Appiah"));
        owes.outstandingBalance = 20;
        AppData::customers().add(owes, false);
        flush();
    }

    // Opens a page of either kind and returns it once its first figures are in. It works for a
    // type that has the (parent, options) constructor and a controller(). Use show() directly when
    // the loading state itself is to be seen, because this waits until loading is over.
    template <typename Page> Page *openPage(bool offline = false) {
        // Must be read before the page is built: show() runs the event loop, so the page's first
        // request may reach the server before show() returns, and a later count would already
        // include it.
        const int before = analyticsFetches();
        auto *page = show(new Page(window_.get(), analyticsOptions(offline)));
        // Not loading is also true before the first fetch has begun, so online the count must have
        // grown as well: with 4 requests before, at least 5 are needed. The offline client sends
        // nothing to this server, so there the count is left out of the condition.
        EXPECT_TRUE(
            waitSettled([&] { return !page->controller()->loading() && (offline || analyticsFetches() > before); }));
        return page;
    }

    // The bars' value texts as numbers, in display order. For the status chart that order is
    // Pending, Washing, Drying, Ready, Delivered.
    static std::vector<double> barValues(QWidget *page, const QString &name) {
        std::vector<double> out;
        for (const QString &t : findByName<desk::LabeledBars>(page, name)->valueTexts()) out.push_back(t.toDouble());
        return out;
    }
};

// The tiles of both pages for fixed data: offline with local figures only, the
// server's totals, then the same totals with an order taken at the counter and not
// yet sent.
TEST_F(DashboardTest, TilesForFixedData) {
    // Puts today in December 2026, which makes the seeded November orders last month's. They still
    // count in the orders tile of the offline case, while the month's revenue is 0.00.
    const ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    seedLocal();
    answerAnalytics(richAnswer());
    // Keeps the counter order of the last case in the log. With draining on, it would be sent, and
    // the case could no longer show an order the server does not have.
    deliver = false;
    const Tile owed{QStringLiteral("GH\u20B5 65.50"), QStringLiteral("Unpaid order balances")};
    const QString month = QStringLiteral("This Month");

    struct Case {
        const char *situation;
        bool offline;
        bool queueOrder;
        QList<Tile> dashboard;
        std::vector<double> statuses;
        QList<Tile> reports; // empty: the reports page shows its empty state
        QString reportsEmptyText;
    };
    // In the last case one unpaid order of 100 is laid over the server's totals. Orders become 12
    // + 1 = 13 and Pending 2 + 1 = 3; revenue stays 1,250.50, so the average is 1250.5 / 13 =
    // 96.19. The delivered rate is 4 / 13 = 31%, and the money owed 65.50 + 100 = 165.50. The
    // comparisons with the previous period stay as the server sent them.
    const QList<Case> cases{
        {"offline, local figures only", true, false,
         {{QStringLiteral("GH\u20B5 0.00"), month},
          {QStringLiteral("2"), QStringLiteral("2 open \u00B7 1 ready for pickup")},
          {QStringLiteral("GH\u20B5 0.00"), month},
          owed},
         {0, 1, 0, 1, 0},
         {},
         QStringLiteral("Offline \u2014 showing saved data")},
        {"server totals only", false, false,
         {{QStringLiteral("GH\u20B5 1,250.50"), month},
          {QStringLiteral("12"), QStringLiteral("2 open \u00B7 1 ready for pickup")},
          {QStringLiteral("GH\u20B5 104.21"), month},
          owed},
         {2, 3, 1, 2, 4},
         {{QStringLiteral("GH\u20B5 1,250.50"), QStringLiteral("+12.5% vs previous period")},
          {QStringLiteral("12"), QStringLiteral("-3.0% vs previous period")},
          {QStringLiteral("GH\u20B5 104.21"), QStringLiteral("+0.0% vs previous period")},
          {QStringLiteral("33%"), QStringLiteral("No earlier period to compare")}},
         {}},
        // The unpaid order taken at the counter is owed at once, before the server has it.
        {"server totals plus a queued local order", false, true,
         {{QStringLiteral("GH\u20B5 1,250.50"), month},
          {QStringLiteral("13"), QStringLiteral("3 open \u00B7 1 ready for pickup")},
          {QStringLiteral("GH\u20B5 96.19"), month},
          {QStringLiteral("GH\u20B5 165.50"), QStringLiteral("Unpaid order balances")}},
         {3, 3, 1, 2, 4},
         {{QStringLiteral("GH\u20B5 1,250.50"), QStringLiteral("+12.5% vs previous period")},
          {QStringLiteral("13"), QStringLiteral("-3.0% vs previous period")},
          {QStringLiteral("GH\u20B5 96.19"), QStringLiteral("+0.0% vs previous period")},
          {QStringLiteral("31%"), QStringLiteral("No earlier period to compare")}},
         {}},
    };
    // The cases share one database and nothing is undone between them. The queued order therefore
    // belongs in the last case: a "server totals only" case after it would count 13 orders instead
    // of 12.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // Recorded before the page opens, so the first figures the page settles on already include
        // it.
        if (c.queueOrder)
            AppData::recordNewOrder(localOrder(QStringLiteral("TR-COUNTER1"), OrderStatus::Pending, 100,
                                               QStringLiteral("Dec 2026, 10:00am")));
        auto *dashboard = openPage<DashboardPage>(c.offline);
        EXPECT_EQ(tilesOf(dashboard, kDashboardTiles), c.dashboard);
        EXPECT_EQ(barValues(dashboard, QStringLiteral("statusBars")), c.statuses);
        // The seeded records must not count as pending, although they too exist only on this
        // computer; just the order recorded at the counter does.
        EXPECT_EQ(dashboard->controller()->pendingCount() > 0, c.queueOrder);
        // show() adds each page to the same layout, so the dashboard has to go before the reports
        // page comes, or the two would share the window.
        delete dashboard;

        auto *reports = openPage<desk::ReportsPage>(c.offline);
        // A refresh that a late connectivity or data notice starts may still be under way.
        waitUntil(
            [&] {
                // Waits for the exact texts expected, since a page that has stopped loading may
                // still change them with a later refresh.
                if (!c.reports.isEmpty()) return tilesOf(reports, kReportTiles) == c.reports;
                return findByName<QLabel>(reports, QStringLiteral("pageSubtitle"))->text() == c.reportsEmptyText;
            });
        if (!c.reports.isEmpty()) {
            // Repeats the comparison because the wait above only ends at its deadline without a
            // message; this one prints both rows of tiles when they differ.
            EXPECT_EQ(tilesOf(reports, kReportTiles), c.reports);
        }
        // With figures present, the empty state may be absent or merely hidden; both count as not
        // shown.
        auto *empty = findByName<QWidget>(reports, QStringLiteral("reportsEmpty"));
        EXPECT_EQ(empty && empty->isVisible(), c.reports.isEmpty());
        if (c.reports.isEmpty()) {
            EXPECT_EQ(findByName<QLabel>(empty, QStringLiteral("emptyMessage"))->text(), c.reportsEmptyText);
            EXPECT_EQ(findByName<QLabel>(reports, QStringLiteral("pageSubtitle"))->text(), c.reportsEmptyText);
        }
        delete reports;
    }
}

// With the application's window active, opening either page asks the server once: nothing
// the page builds may pass for a return to the application and start a second refresh.
TEST_F(DashboardTest, OpeningAPageAsksTheServerOnce) {
    // A standing answer, so that a second request would succeed like the first and show up in the
    // count alone.
    answerAnalytics(richAnswer());
    // The window's first activation comes after the first page has started.
    delete openPage<DashboardPage>();
    // The test means something only with an active window. The page opened and deleted before this
    // line has taken the first activation, so it cannot add a request to the counts below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), kHangDeadlineMs));
    // Takes the count read before the page was opened and expects exactly one more after a quiet
    // wait. It also deletes the page, so the next one is alone in the window and no refresh of the
    // old page can be counted against it.
    const auto asksOnce = [&](QWidget *page, AnalyticsController *controller, int before) {
        waitUntil([] { return false; }, 300ms); // well past the debounce
        EXPECT_FALSE(controller->loading());
        EXPECT_EQ(analyticsFetches(), before + 1);
        // Confirms that the application was still active at the end; otherwise a missing second
        // request would prove nothing about activation.
        EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        delete page;
    };
    int before = analyticsFetches();
    auto *dashboard = openPage<DashboardPage>();
    asksOnce(dashboard, dashboard->controller(), before);
    before = analyticsFetches();
    auto *reports = openPage<desk::ReportsPage>();
    asksOnce(reports, reports->controller(), before);
}

// The greeting by the hour of a fixed clock, with the owner's first name only in the
// owner's own session.
TEST_F(DashboardTest, TitlesBySessionAndTimeOfDay) {
    struct Case {
        QTime at;
        const char *owner; // nullptr: no shop profile
        bool staff;
        QString title;
        QString subtitle;
    };
    const QString monday = QStringLiteral("Monday, 14 December 2026");
    // The times lie on both sides of each change of greeting: 11:59 and 12:00, 16:59 and 17:00,
    // and the two ends of the day at 0:00 and 23:59. The case without a profile has to come first,
    // because a saved profile stays for the cases after it. An empty subtitle means it is not
    // checked.
    const QList<Case> cases{
        {QTime(9, 0), nullptr, false, QStringLiteral("Good morning"), QStringLiteral("Your shop \u00B7 ") + monday},
        {QTime(0, 0), "Ama Serwaa Mensah", false, QStringLiteral("Good morning, Ama"),
         QStringLiteral("Osu Laundry \u00B7 ") + monday},
        {QTime(11, 59), "Ama Serwaa Mensah", false, QStringLiteral("Good morning, Ama"), {}},
        {QTime(12, 0), "Ama Serwaa Mensah", false, QStringLiteral("Good afternoon, Ama"), {}},
        {QTime(16, 59), "Ama Serwaa Mensah", false, QStringLiteral("Good afternoon, Ama"), {}},
        {QTime(17, 0), "Ama Serwaa Mensah", false, QStringLiteral("Good evening, Ama"), {}},
        {QTime(23, 59), "Ama Serwaa Mensah", false, QStringLiteral("Good evening, Ama"),
         QStringLiteral("Osu Laundry \u00B7 ") + monday},
        {QTime(8, 30), "Ama Serwaa Mensah", true, QStringLiteral("Good morning"), {}},
        {QTime(19, 45), "Ama Serwaa Mensah", true, QStringLiteral("Good evening"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at.toString().toStdString() + (c.staff ? " staff" : " owner"));
        // Set before the page is built, because the title is read straight after construction,
        // with no event loop turn in between.
        const ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), c.at));
        if (c.owner) saveProfile(QString::fromUtf8(c.owner), QStringLiteral("Osu Laundry"));
        // Set in every round, also for the owner, so that the staff session of one case does not
        // carry over into the next.
        AppData::setStaffSessionFacts(c.staff ? std::optional<QString>(QStringLiteral("U-STAFF1")) : std::nullopt,
                                      c.staff ? std::optional<QString>(QStringLiteral("manager")) : std::nullopt);
        // Not shown: the title needs no figures.
        DashboardPage page(window_.get(), analyticsOptions());
        EXPECT_EQ(findByName<QLabel>(&page, QStringLiteral("pageTitle"))->text(), c.title);
        if (!c.subtitle.isEmpty()) {
            EXPECT_EQ(findByName<QLabel>(&page, QStringLiteral("pageSubtitle"))->text(), c.subtitle);
        }
    }
    // The session facts belong to the application data rather than to this page, so they are put
    // back to an owner's session at the end.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

// An order taken at the counter counts at once, before the server has it, and once
// the server answers with it, it counts once.
TEST_F(DashboardTest, ANewOrderCountsAtOnceAndOnlyOnceTheServerHasIt) {
    Order served = order(QStringLiteral("TR-SERVED01"), 80);
    // Dated now so that it falls in "This Month", the period a page opens with.
    served.date = dateNow();
    served.status = OrderStatus::Delivered;
    // Goes straight into the fake server's orders. No fixed analytics answer is set in this test,
    // so the figures follow what the server holds and can change once the new order arrives.
    shop().orders.push_back(served.toJson());
    auto *page = openPage<DashboardPage>();
    auto *orders = findByName<StatTile>(page, QStringLiteral("tileOrders"));
    auto *revenue = findByName<StatTile>(page, QStringLiteral("tileRevenue"));
    ASSERT_EQ(orders->value(), QStringLiteral("1"));
    EXPECT_EQ(revenue->value(), QStringLiteral("GH\u20B5 80.00"));

    Order taken = order(QStringLiteral("TR-COUNTER2"), 60);
    taken.date = dateNow();
    AppData::recordNewOrder(taken);
    // Only the turn's notice has run: the server cannot have it.
    QCoreApplication::processEvents();
    // The tile goes from 1 to 2 on the local notice alone. The next line shows that the server
    // still holds one order, so the second can only have come from this computer.
    EXPECT_EQ(orders->value(), QStringLiteral("2"));
    EXPECT_EQ(shop().orders.size(), 1u);
    EXPECT_TRUE(page->controller()->hasLocalChanges());

    // All three conditions are needed: the server has the order, the answer being fetched is in,
    // and the controller no longer adds the order itself. Checking earlier could meet the local
    // addition and miss a double count.
    ASSERT_TRUE(waitUntil([&] {
        return shop().orders.size() == 2 && !page->controller()->loading() && !page->controller()->hasLocalChanges();
    }));
    // Still 2: had the local order been added to an answer that already includes it, the tile
    // would show 3.
    EXPECT_EQ(orders->value(), QStringLiteral("2"));
    EXPECT_EQ(revenue->value(), QStringLiteral("GH\u20B5 80.00"));
    QStringList recentIds;
    // Looks for the id in the controller's list and then in the table, as a total could be right
    // while the row appears twice.
    for (const Order &o : page->controller()->recentOrders()) recentIds << o.id;
    EXPECT_EQ(recentIds.count(taken.id), 1);
    EXPECT_EQ(findByName<desk::RecentOrdersTable>(page, QStringLiteral("recentOrders"))->orderIds().count(taken.id), 1);
}

// A change the server refused waits for review without holding the figures back: in a
// manager's session, an order taken at another counter counts once this computer has it,
// as the Orders page counts it.
TEST_F(DashboardTest, ARefusedChangeAwaitingReviewLetsTheFiguresFollowTheServer) {
    AppData::setStaffSessionFacts(QStringLiteral("USR-1"), QStringLiteral("manager"));
    // A guard rather than a last line, because a failed ASSERT returns from the test at once and
    // the manager's session would otherwise stay for later tests.
    const auto owner = qScopeGuard([] { AppData::setStaffSessionFacts(std::nullopt, std::nullopt); });
    // Adds an order of 40 to the server only, as if another computer had taken it. This computer
    // learns of it at the next refreshAll().
    const auto takenElsewhere = [this](const QString &id) {
        Order o = order(id, 40);
        o.date = dateNow();
        shop().orders.push_back(o.toJson());
    };
    // More orders than the server's answer lists as recent.
    for (int n = 1; n <= 11; ++n) takenElsewhere(QStringLiteral("TR-DASH%1").arg(n, 4, 10, QLatin1Char('0')));
    // Brings the eleven orders into the local database; the payment and the delivery below change
    // local copies, so these must exist first.
    runTask(DesktopRefresh::instance().refreshAll());
    auto *page = openPage<DashboardPage>();
    auto *orders = findByName<StatTile>(page, QStringLiteral("tileOrders"));
    ASSERT_EQ(orders->value(), QStringLiteral("11"));

    // Another counter took the money first, and the server refuses a delivery of an order
    // its answer does not list: both refusals wait for review, their moves kept here.
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/TR-DASH0001/payments"), 422,
                    routes::message(QStringLiteral("This order is already paid.")));
    // The refusal is set up before the change is made, so the request meets it whenever the log is
    // sent. The payment is for the order's full 40.
    AppData::orders().recordPayment(QStringLiteral("TR-DASH0001"), 40);
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/orders/mobile/TR-DASH0011"), 422,
                    routes::message(QStringLiteral("Order is locked")));
    // Works on a copy: the local record changes only with update(), which also puts the change in
    // the log.
    Order delivered = *AppData::orders().byId(QStringLiteral("TR-DASH0011"));
    setOrderStatus(delivered, OrderStatus::Delivered);
    AppData::orders().update(delivered);
    flush();
    drain();
    // Both changes must still be in the log and marked failed. Were one accepted or dropped, the
    // rest of the test would not be about refusals.
    ASSERT_EQ(ops().size(), 2u);
    for (const OpLogEntry &row : ops()) ASSERT_EQ(row.state, QStringLiteral("failed"));

    // The order that tells the two behaviours apart: if the refused changes held the figures back,
    // the tile would stay at 11.
    takenElsewhere(QStringLiteral("TR-DASH0012"));
    runTask(DesktopRefresh::instance().refreshAll());
    ASSERT_EQ(AppData::orders().orders().size(), 12);
    EXPECT_TRUE(waitSettled([&] { return orders->value() == QStringLiteral("12"); })) << orders->value().toStdString();
    // Twelve orders less the one delivered here leaves 11 open, although the server refused that
    // delivery.
    EXPECT_EQ(orders->caption(), QStringLiteral("11 open \u00B7 0 ready for pickup"));
    // The refused delivery still counts as this computer shows it.
    EXPECT_EQ(barValues(page, QStringLiteral("statusBars")), (std::vector<double>{11, 0, 0, 0, 1}));
    EXPECT_EQ(findByName<StatTile>(page, QStringLiteral("tileRevenue"))->value(), QStringLiteral("GH\u20B5 40.00"));
    EXPECT_EQ(ops().size(), 2u) << "the refusals still await review";
}

// Loading boxes while the first answer is awaited; an empty period shows the chart's
// explanation rather than an empty chart.
TEST_F(DashboardTest, PlaceholdersWhileTheFirstAnswerIsAwaited) {
    // Holds the answer back, which keeps the page in its loading state for as long as the checks
    // below need it.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"));
    // Uses show() and not openPage(), which would wait for an answer that is being held.
    auto *page = show(new DashboardPage(window_.get(), analyticsOptions()));
    ASSERT_TRUE(waitHeld());
    // Collected once and used again after the answer: the same boxes must stop loading, not be
    // replaced by others.
    const auto loadingSlots = page->findChildren<desk::LoadingSlot *>();
    EXPECT_EQ(loadingSlots.size(), 6); // four tiles, two charts
    for (auto *slot : loadingSlots) EXPECT_TRUE(slot->isLoading());
    auto *recent = findByName<desk::RecentOrdersTable>(page, QStringLiteral("recentOrders"));
    EXPECT_TRUE(recent->isSkeletonShown());
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("dashboard-loading.png"))));

    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !page->controller()->loading(); }));
    for (auto *slot : loadingSlots) EXPECT_FALSE(slot->isLoading());
    // The shop has no orders: no revenue to draw.
    auto *trend = findByName<desk::RevenueTrend>(page, QStringLiteral("revenueTrend"));
    EXPECT_FALSE(trend->showsChart());
    // Looks for a visible label with the exact text, since a label that exists but is hidden would
    // explain nothing to the user.
    bool explained = false;
    for (auto *label : trend->findChildren<QLabel *>())
        explained |= label->isVisible() && label->text() == desk::RevenueTrend::kEmptyText;
    EXPECT_TRUE(explained);
    // The refresher's first pass has not finished: the list still waits.
    EXPECT_TRUE(recent->isSkeletonShown());
    // An empty list is believed only after a full pass. Before it, having no orders may just mean
    // that they have not been fetched, so the table keeps its skeleton.
    runTask(DesktopRefresh::instance().refreshAll());
    EXPECT_FALSE(recent->isSkeletonShown());
    EXPECT_TRUE(recent->isEmptyShown());
    click(findByName<QAbstractButton>(page, QStringLiteral("emptyNewOrder")));
    // The button both changes the section and raises the new-order tick, by which the shell passes
    // on the request for a new order.
    EXPECT_EQ(shell.section(), desk::DesktopSection::orders);
    EXPECT_EQ(shell.newOrderTick(), 1);
}

// Orders held on this computer show in the recent-orders table at once, while the
// figures load and before the refresher's first full pass has ended.
TEST_F(DashboardTest, LocalOrdersShowAtOnceWhileLoading) {
    seedLocal();
    // A precondition: no full pass has ended yet, so rows shown below can only be the seeded local
    // ones.
    ASSERT_TRUE(DesktopRefresh::instance().stale());
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"));
    auto *page = show(new DashboardPage(window_.get(), analyticsOptions()));
    ASSERT_TRUE(waitHeld());
    ASSERT_TRUE(page->controller()->loading());
    auto *recent = findByName<desk::RecentOrdersTable>(page, QStringLiteral("recentOrders"));
    // The table counts as loading and yet shows rows: the skeleton is for a table that has nothing
    // to show.
    EXPECT_TRUE(recent->loading());
    EXPECT_FALSE(recent->isSkeletonShown());
    // TR-LOCAL002 comes first: it has the later time, 11:40 against 09:15, and was added to the
    // front after the other.
    EXPECT_EQ(recent->orderIds(), (QStringList{QStringLiteral("TR-LOCAL002"), QStringLiteral("TR-LOCAL001")}));
    EXPECT_TRUE(recent->view()->isVisibleTo(recent));
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("dashboard-loading-local-rows.png"))));
    // Lets the held request finish while the page still exists, so that the fetch is not left
    // waiting at teardown.
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !page->controller()->loading(); }));
}

// Recent orders open on the orders page by click and by arrow key; the period choice
// switches the controller and the captions; the commands reach the shell.
TEST_F(DashboardTest, RecentOrdersPeriodAndCommands) {
    for (int i = 1; i <= 3; ++i) {
        Order o = order(QStringLiteral("TR-RECENT0%1").arg(i), 20.0 * i);
        o.date = dateNow();
        // The second order gets a single item without a name, priced 40 to match its amount of 20
        // * 2. It is there for the "Item" text in the table.
        if (i == 2) {
            o.items = {OrderItem{}};
            o.items[0].price = 40;
        }
        shop().orders.push_back(o.toJson());
    }
    runTask(DesktopRefresh::instance().refreshAll());
    auto *page = openPage<DashboardPage>();
    auto *recent = findByName<desk::RecentOrdersTable>(page, QStringLiteral("recentOrders"));
    ASSERT_EQ(recent->rowCount(), 3);
    // The rows' order is read from the table, not assumed; the clicks and keys below are compared
    // with the id at the row they hit.
    const QStringList ids = recent->orderIds();
    const int nameless = int(ids.indexOf(QStringLiteral("TR-RECENT02")));
    ASSERT_GE(nameless, 0);
    EXPECT_EQ(recent->cellAt(nameless, 2).text, QStringLiteral("Item"));
    EXPECT_EQ(recent->cellAt(0, 2).text, QStringLiteral("Shirt"));
    EXPECT_FALSE(recent->sortButton(0)) << "no column sorts";

    QAbstractItemView *view = recent->view();
    click(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
    // Waits, as the order is not necessarily focused by the time the click returns.
    ASSERT_TRUE(waitUntil([&] { return shell.focusOrder() == ids[1]; }));
    EXPECT_EQ(shell.section(), desk::DesktopSection::orders);
    EXPECT_EQ(recent->selectedRow(), -1) << "no row stays marked";
    // Nothing is marked, so the arrow opens the first order.
    pressKey(view, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return shell.focusOrder() == ids[0]; }));
    // Return after the arrow must not leave the row marked either. A mark that stayed would also
    // make the next arrow key start from that row.
    pressKey(view, Qt::Key_Return);
    EXPECT_EQ(recent->selectedRow(), -1);
    // A right click opens the order too, and shows no menu.
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(2, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return shell.focusOrder() == ids[2]; }));
    EXPECT_EQ(recent->openMenu(), nullptr);

    auto *combo = findByName<QComboBox>(page, QStringLiteral("period"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("This Month"));
    EXPECT_EQ(combo->width(), 150);
    // With the list closed, the arrow key moves the combo box to its next entry and so changes the
    // period without a popup.
    pressKey(combo, Qt::Key_Down);
    EXPECT_EQ(page->controller()->period(), AnalyticsPeriod::allTime);
    ASSERT_TRUE(waitUntil([&] { return !page->controller()->loading(); }));
    EXPECT_EQ(findByName<StatTile>(page, QStringLiteral("tileRevenue"))->caption(), QStringLiteral("All Time"));
    EXPECT_EQ(findByName<StatTile>(page, QStringLiteral("tileAverage"))->caption(), QStringLiteral("All Time"));
    const auto asked = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"));
    // Looks at the last request, because the earlier ones were made for the month the page opened
    // with.
    EXPECT_EQ(asked.last().queryValue(QStringLiteral("period")), QStringLiteral("allTime"));

    // Finds a command's button by the name of its action, as the buttons carry no names of their
    // own here. The cast gives both returns the same type, which a lambda without a declared
    // return type requires.
    const auto command = [&](const char *name) {
        for (auto *b : page->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String(name)) return b;
        return static_cast<QToolButton *>(nullptr);
    };
    // The row clicks left the shell in the orders section, so it is moved away first; the section
    // checks then see a real change.
    shell.go(desk::DesktopSection::dashboard);
    click(command("cmdAttendance"));
    EXPECT_EQ(shell.section(), desk::DesktopSection::attendance);
    click(command("cmdNewOrder"));
    EXPECT_EQ(shell.section(), desk::DesktopSection::orders);
    EXPECT_EQ(command("cmdNewOrder")->toolTip(), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(command("cmdRefresh")->toolTip(), QStringLiteral("F5"));
    const int before = analyticsFetches();
    click(command("cmdRefresh"));
    // The command has to reach both sides: the page asks for new figures, and the refresher runs
    // and comes to an end.
    EXPECT_TRUE(waitUntil([&] { return analyticsFetches() > before && !DesktopRefresh::instance().busy(); }));
}

// The dashboard with six months of figures in two palettes, and the reports page.
TEST_F(DashboardTest, PicturesOfTheAnalyticsPages) {
    const ScopedFixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    seedLocal();
    Json answer = richAnswer();
    Json recent = Json::array();
    const char *names[] = {"Abena Darko", "Kwame Boateng", "Efua Owusu", "Ama Mensah", "Kofi Asante", "Yaw Appiah"};
    const OrderStatus statuses[] = {OrderStatus::Ready,   OrderStatus::Washing,   OrderStatus::Pending,
                                    OrderStatus::Drying,  OrderStatus::Delivered, OrderStatus::Ready};
    // Six varied rows: the amounts run from 45.00 to 132.50 in steps of 17.50 and the times from
    // 09:10 to 09:15, while i % 3 adds 0, 1 or 2 further items so that the item summaries differ
    // too.
    for (int i = 0; i < 6; ++i) {
        Order o = order(QStringLiteral("TR-5D9W3E%1Y").arg(i), 45.0 + 17.5 * i);
        o.customer.edit().name = QString::fromUtf8(names[i]);
        o.customer.edit().id = QStringLiteral("CUS-PIC0000%1").arg(i);
        o.status = statuses[i];
        o.date = QStringLiteral("Dec 2026, 09:%1am").arg(10 + i);
        for (int k = 0; k < i % 3; ++k) o.items << OrderItem{QStringLiteral("Trousers"), ServiceType::ironing, {}, 10};
        recent.push_back(o.toJson());
    }
    answer["recentOrders"] = recent;
    answerAnalytics(answer);
    runTask(DesktopRefresh::instance().refreshAll());
    // After the refresher, which brings the server's own (empty) profile.
    saveProfile(QStringLiteral("Ama Serwaa Mensah"), QStringLiteral("Osu Laundry"));
    // No page is deleted in this loop: makeWindow() replaces the window, and the old window takes
    // its page with it.
    for (const QString &id : {QStringLiteral("forest"), QStringLiteral("slate")}) {
        for (const auto &[label, appearance] : ShopAppearance::presets())
            if (appearance.presetId == id) makeWindow(appearance);
        auto *page = openPage<DashboardPage>();
        ASSERT_TRUE(findByName<desk::RevenueTrend>(page, QStringLiteral("revenueTrend"))->showsChart());
        waitUntil([] { return false; }, 250ms); // the chart's animation
        EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("dashboard-%1.png").arg(id))));
    }
    // A fresh window in the default appearance, so the reports page does not share the layout with
    // the last dashboard.
    makeWindow(ShopAppearance::defaultAppearance());
    auto *reports = openPage<desk::ReportsPage>();
    waitUntil([] { return false; }, 250ms);
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("reports-forest.png"))));
    // Every fixed-height chart and list is whole inside its panel, not cut by a squeezed one.
    for (const QString &name : {QStringLiteral("revenueTrend"), QStringLiteral("topCustomers")}) {
        auto *inner = findByName<QWidget>(reports, name);
        ASSERT_NE(inner, nullptr) << name.toStdString();
        QWidget *panel = inner->parentWidget();
        while (panel && !qobject_cast<desk::Panel *>(panel)) panel = panel->parentWidget();
        ASSERT_NE(panel, nullptr);
        // The widget's rectangle in the panel's coordinates. One that starts at 40 and is 200 high
        // needs a panel of at least 240, or its lower edge would be cut off.
        const QRect within(inner->mapTo(panel, QPoint(0, 0)), inner->size());
        EXPECT_TRUE(panel->rect().contains(within)) << name.toStdString() << " at " << within.y() << "+"
                                                    << within.height() << " in " << panel->height();
    }
    auto *scroll = findByName<QScrollArea>(reports, QStringLiteral("pageScroll"));
    // The page is taller than its view may be, so a second picture is taken from the lower end of
    // the scroll range.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("reports-forest-lower.png"))));
    // Highest spend first.
    auto *customers = findByName<desk::TopCustomersList>(reports, QStringLiteral("topCustomers"));
    ASSERT_EQ(customers->rowCount(), 3);
    // The server's answer lists Kofi Boateng first, and Esi Owusu has the most orders with 9. Ama
    // Mensah comes first by her spend of 620 alone.
    EXPECT_EQ(customers->names().value(0), QStringLiteral("Ama Mensah"));
}

// Needs no window or database, hence no fixture. No items give a dash and a nameless item gives
// "Item"; with more than one, the first is named and the rest counted, so three items read "Shirt
// +2 more".
TEST(ItemsSummaryTest, Texts) {
    Order o;
    EXPECT_EQ(desk::itemsSummary(o), QStringLiteral("\u2014"));
    o.items << OrderItem{};
    EXPECT_EQ(desk::itemsSummary(o), QStringLiteral("Item"));
    o.items[0].name = QStringLiteral("Shirt");
    o.items << OrderItem{} << OrderItem{};
    EXPECT_EQ(desk::itemsSummary(o), QStringLiteral("Shirt +2 more"));
}

} // namespace
} // namespace corvela::test
