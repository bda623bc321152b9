/*
 * Checks the reports page from the wording of single figures to whole answers of the analytics
 * endpoint. Orders or a ready-made answer are put on the fixture's server first, then a page is
 * opened and its controller fetches and publishes a snapshot. The tests wait on the controller and
 * on the count of fetches before they read the tiles, bars, lists and subtitle. Held and failing
 * requests bring out the loading and error states.
 */
#include "dash_fixture.h"

#include "desktop/charts/labeled_bars.h"
#include "desktop/charts/revenue_trend.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/controls/field_row.h"
#include "desktop/pages/reports/report_texts.h"
#include "desktop/pages/reports/reports_page.h"
#include "desktop/pages/reports/top_customers_list.h"
#include "ui/skeleton_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>

namespace corvela::test {
namespace {

using desk::ReportsPage;

// The sign is always written, even for zero. -0.25 lies exactly between two tenths and must give
// -0.3, so halves round away from zero; rounding halves to even would give -0.2.
TEST(ReportTextsTest, ChangesAgainstThePreviousPeriod) {
    const struct {
        std::optional<double> delta;
        const char *text;
    } cases[] = {
        {std::nullopt, "No earlier period to compare"},
        {0.0, "+0.0% vs previous period"},
        {12.5, "+12.5% vs previous period"},
        {-3.0, "-3.0% vs previous period"},
        {0.05, "+0.1% vs previous period"},
        {-0.25, "-0.3% vs previous period"},
        {250.0, "+250.0% vs previous period"},
    };
    // A missing delta has no number to print, so a failure reports it as -999.
    for (const auto &c : cases)
        EXPECT_EQ(desk::deltaText(c.delta), QString::fromUtf8(c.text)) << (c.delta ? *c.delta : -999);
}

// Two scales are accepted: values up to 1 are fractions and larger ones are percentages already.
// So 1 reads as 100% while 1.5 reads as 2%. Rounding comes after scaling: 0.125 becomes 12.5 and
// then 13%.
TEST(ReportTextsTest, DeliveredRates) {
    const struct {
        double rate;
        const char *text;
    } cases[] = {{0, "0%"}, {0.85, "85%"}, {85, "85%"}, {1, "100%"}, {1.5, "2%"}, {0.125, "13%"}, {66.666, "67%"}, {100, "100%"}};
    for (const auto &c : cases) EXPECT_EQ(desk::deliveredRateText(c.rate), QString::fromUtf8(c.text)) << c.rate;
}

class ReportsTest : public DashTest {
protected:
    // The fetch count is taken before the page exists, because a page that has not asked yet is
    // not loading either. A failed wait is recorded but the page is still returned, so callers'
    // later checks run as well.
    ReportsPage *openReports() {
        const int before = analyticsFetches();
        auto *page = show(new ReportsPage(window_.get(), analyticsOptions()));
        EXPECT_TRUE(waitSettled([&] { return !page->controller()->loading() && analyticsFetches() > before; }));
        return page;
    }
    static QString tile(QWidget *page, const char *name) {
        return findByName<desk::StatTile>(page, QString::fromLatin1(name))->value();
    }
};

// The two periods over the same server orders: which orders each counts, what the
// server is asked, where the figures are kept and what the subtitle says.
TEST_F(ReportsTest, PeriodRanges) {
    // Takes the fixture's order and overrides status and date, the two values that decide revenue
    // and period here. It goes to the server as JSON, so it has to be added before the page
    // fetches.
    const auto add = [&](const QString &id, double amount, OrderStatus status, const QString &date) {
        Order o = order(id, amount);
        o.status = status;
        o.date = date;
        shop().orders.push_back(o.toJson());
    };
    // All time counts three orders and this month two. Revenue takes delivered orders only: 100 +
    // 200 = 300 for all time and 100 for this month, the pending 50 being left out.
    add(QStringLiteral("TR-THISM001"), 100, OrderStatus::Delivered, dateNow());
    add(QStringLiteral("TR-THISM002"), 50, OrderStatus::Pending, dateNow());
    add(QStringLiteral("TR-OLDER001"), 200, OrderStatus::Delivered, QStringLiteral("Mar 2025, 14:05pm"));

    auto *page = openReports();
    auto *combo = findByName<QComboBox>(page, QStringLiteral("period"));
    const QDate today = Clock::now().date();
    // The average divides revenue by all the orders of the period, delivered or not: 300 / 3 = 100
    // and 100 / 2 = 50. Delivered is 2 of 3, shown as 67%, and 1 of 2. All time comes twice, so
    // that going back to a period is covered too.
    const struct {
        AnalyticsPeriod period;
        const char *subtitle;
        const char *volume;
        const char *revenue;
        const char *average;
        const char *delivered;
        // Where the answer for the period is saved. The month key carries year and month without
        // padding, so March 2025 would end in 2025_3, and a new month gets a key of its own.
        QString cacheKey;
    } cases[] = {
        {AnalyticsPeriod::allTime, "Figures from the server for all time", "3", "GH\u20B5 300.00", "GH\u20B5 100.00",
         "67%", QStringLiteral("analytics_v1_allTime")},
        {AnalyticsPeriod::thisMonth, "Figures from the server for this month", "2", "GH\u20B5 100.00",
         "GH\u20B5 50.00", "50%", QStringLiteral("analytics_v1_thisMonth_%1_%2").arg(today.year()).arg(today.month())},
        {AnalyticsPeriod::allTime, "Figures from the server for all time", "3", "GH\u20B5 300.00", "GH\u20B5 100.00",
         "67%", QStringLiteral("analytics_v1_allTime")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(analyticsPeriodName(c.period).toStdString());
        // A key is pressed only when the period has to change, so the first case checks the page
        // as it opened. This month stands above all time in the box, hence Up for one and Down for
        // the other.
        if (page->controller()->period() != c.period) {
            pressKey(combo, c.period == AnalyticsPeriod::thisMonth ? Qt::Key_Up : Qt::Key_Down);
            ASSERT_EQ(page->controller()->period(), c.period);
            ASSERT_TRUE(waitUntil([&] { return !page->controller()->loading(); }));
        }
        EXPECT_EQ(combo->currentText(), analyticsPeriodLabel(c.period));
        EXPECT_EQ(findByName<QLabel>(page, QStringLiteral("pageSubtitle"))->text(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(tile(page, "tileOrders"), QString::fromUtf8(c.volume));
        EXPECT_EQ(tile(page, "tileRevenue"), QString::fromUtf8(c.revenue));
        EXPECT_EQ(tile(page, "tileAverage"), QString::fromUtf8(c.average));
        EXPECT_EQ(tile(page, "tileDelivered"), QString::fromUtf8(c.delivered));
        // Only the latest request belongs to this case; the earlier ones were for the periods
        // before it.
        const auto asked = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"));
        EXPECT_EQ(asked.last().queryValue(QStringLiteral("period")), analyticsPeriodName(c.period));
        // Checks only that something was saved under the key, not what it holds.
        EXPECT_TRUE(runTask(AppData::db().stateValue(c.cacheKey)).has_value());
        // The server's answer carries no changes: every caption says so.
        EXPECT_EQ(findByName<desk::StatTile>(page, QStringLiteral("tileOrders"))->caption(),
                  QStringLiteral("No earlier period to compare"));
    }
}

// While the first answer is awaited: the shimmering placeholder and its subtitle. The
// answer for a period without revenue: figures, and the trend's explanation instead of
// an empty chart.
TEST_F(ReportsTest, PlaceholderWhileAwaitedThenAnEmptyPeriodExplainsItself) {
    // One order taken and nothing delivered yet: no revenue in any month.
    Order pending = order(QStringLiteral("TR-PENDING1"), 75);
    // Dated now and left undelivered, so the order counts in the volume but adds no revenue.
    pending.date = dateNow();
    shop().orders.push_back(pending.toJson());
    // Has to come before the page is created, or the first request could be answered before the
    // placeholder is looked at.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"));
    auto *page = show(new ReportsPage(window_.get(), analyticsOptions()));
    // From here the request is held at the server, so the loading state lasts until releaseHeld
    // and can be examined without a race.
    ASSERT_TRUE(waitHeld());
    auto *loading = findByName<QWidget>(page, QStringLiteral("reportsLoading"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(findByName<QLabel>(page, QStringLiteral("pageSubtitle"))->text(),
              QStringLiteral("Loading figures from the server\u2026"));
    QList<int> heights;
    for (auto *box : loading->findChildren<SkeletonBox *>()) heights << box->height();
    // The comparison includes order: four boxes of 110, then 280, then 220, as the placeholder's
    // children were created.
    EXPECT_EQ(heights, (QList<int>{110, 110, 110, 110, 280, 220}));
    auto *empty = findByName<QWidget>(page, QStringLiteral("reportsEmpty"));
    // The empty state may not have been created yet, so a missing widget passes as well as a
    // hidden one.
    EXPECT_TRUE(!empty || !empty->isVisible());
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("reports-loading.png"))));

    server.releaseHeld();
    // Once figures are in they stay, whatever refresh follows.
    ASSERT_TRUE(waitUntil([&] { return page->controller()->snapshot().has_value(); }));
    // The page shows them with the notice that follows.
    EXPECT_TRUE(waitUntil([&] { return !loading->isVisible(); }));
    // The pending order is counted although it brought no money.
    EXPECT_EQ(tile(page, "tileOrders"), QStringLiteral("1"));
    auto *trend = findByName<desk::RevenueTrend>(page, QStringLiteral("revenueTrend"));
    ASSERT_TRUE(trend->isVisible());
    EXPECT_FALSE(trend->showsChart());
    // The label must be visible as well as carry the text, since a hidden one would explain
    // nothing to the user.
    bool explained = false;
    for (auto *label : trend->findChildren<QLabel *>())
        explained |= label->isVisible() && label->text() == desk::RevenueTrend::kEmptyText;
    EXPECT_TRUE(explained);
}

// Top customers by spend, re-sorted by a click on a column head; the team's figures;
// the service bars in cedis.
TEST_F(ReportsTest, TopCustomersTeamAndServices) {
    // The customers come in neither spend order nor name order, so a list that kept the server's
    // order would fail. Order counts run 7, 8, 9 against spends of 410.5, 620 and 220, so each
    // sort gives a different sequence.
    answerAnalytics(Json::parse(R"({
      "orderStats": {"total": 3}, "totalRevenue": 10, "deliveredRate": 1,
      "serviceBreakdown": {"washAndFold": 700, "ironing": 199.5},
      "topCustomers": [{"name": "Kofi Boateng", "phone": "0209000111", "orderCount": 7, "spend": 410.5},
                       {"name": "Ama Mensah", "phone": "0244000111", "orderCount": 8, "spend": 620},
                       {"name": "Esi Owusu", "phone": "0201234567", "orderCount": 9, "spend": 220}],
      "teamSnapshot": {"onShift": 2, "total": 5, "avgRating": 4.36, "avgReliability": 88}
    })"));
    auto *page = openReports();
    auto *list = findByName<desk::TopCustomersList>(page, QStringLiteral("topCustomers"));
    EXPECT_EQ(list->names(), (QStringList{QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng"),
                                          QStringLiteral("Esi Owusu")}));
    EXPECT_EQ(list->cellAt(0, 2).text, QStringLiteral("GH\u20B5 620.00"));
    // The list opens sorted by spend, highest first.
    EXPECT_EQ(list->sortColumn(), 2);
    EXPECT_FALSE(list->sortAscending());
    // The first click on another column sorts it ascending, here by order count 7, 8, 9, and the
    // second click on the same column turns it round.
    click(list->sortButton(1));
    EXPECT_EQ(list->names(), (QStringList{QStringLiteral("Kofi Boateng"), QStringLiteral("Ama Mensah"),
                                          QStringLiteral("Esi Owusu")}));
    click(list->sortButton(1));
    EXPECT_EQ(list->names(), (QStringList{QStringLiteral("Esi Owusu"), QStringLiteral("Ama Mensah"),
                                          QStringLiteral("Kofi Boateng")}));
    QAbstractItemView *view = list->view();
    // Tries both ways of choosing a row, a click in the middle of the first one and then the arrow
    // key.
    click(view->viewport(), view->visualRect(view->model()->index(0, 0)).center());
    pressKey(view, Qt::Key_Down);
    EXPECT_EQ(list->selectedRow(), -1) << "rows cannot be selected";

    EXPECT_EQ(tile(page, "tileDelivered"), QStringLiteral("100%"));
    EXPECT_EQ(findByName<desk::FieldRow>(page, QStringLiteral("team0"))->valueText(), QStringLiteral("2 of 5"));
    // The rating 4.36 is rounded to one decimal.
    EXPECT_EQ(findByName<desk::FieldRow>(page, QStringLiteral("team1"))->valueText(), QStringLiteral("4.4"));
    EXPECT_EQ(findByName<desk::FieldRow>(page, QStringLiteral("team2"))->valueText(), QStringLiteral("88%"));
    // Four bars are shown though the answer names two services, so a service it leaves out gets
    // zero and keeps its place. Amounts are rounded to whole cedis: 199.5 shows as 200.
    EXPECT_EQ(findByName<desk::LabeledBars>(page, QStringLiteral("serviceBars"))->valueTexts(),
              (QStringList{QStringLiteral("GH\u20B5 700"), QStringLiteral("GH\u20B5 0"), QStringLiteral("GH\u20B5 200"),
                           QStringLiteral("GH\u20B5 0")}));
    // The answer has a total of 3 but no counts by status, so all five bars stay at zero; the
    // total is not spread over them.
    EXPECT_EQ(findByName<desk::LabeledBars>(page, QStringLiteral("statusBars"))->valueTexts(),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0")}));
}

// Names sort by character code, upper case before lower case and accents last, the same
// on every computer whatever its language.
TEST_F(ReportsTest, TopCustomerNamesSortByCharacterCode) {
    // Inside the test's window: a window of its own would change the application's
    // state and set the next test's controllers refreshing.
    auto *shown = show(new desk::TopCustomersList);
    desk::TopCustomersList &list = *shown;
    // The first letters have the codes 90 for Z, 97 for a and 201 for É. A sort that ignored case
    // or followed a language's rules would put adwoa before Zainab.
    list.setCustomers({{QStringLiteral("\u00C9mile Asante"), QStringLiteral("1"), 1, 10},
                       {QStringLiteral("adwoa Ofori"), QStringLiteral("2"), 2, 30},
                       {QStringLiteral("Zainab Yakubu"), QStringLiteral("3"), 3, 20}});
    click(list.sortButton(0));
    EXPECT_EQ(list.names(), (QStringList{QStringLiteral("Zainab Yakubu"), QStringLiteral("adwoa Ofori"),
                                         QStringLiteral("\u00C9mile Asante")}));
    click(list.sortButton(0));
    EXPECT_EQ(list.names(), (QStringList{QStringLiteral("\u00C9mile Asante"), QStringLiteral("adwoa Ofori"),
                                         QStringLiteral("Zainab Yakubu")}));
    // The reference above names this same object, so nothing may use it after this.
    delete shown;
}

// No top customers: the list's own empty text. A failed refresh with nothing saved:
// the empty state with the controller's message, and Retry asks again.
TEST_F(ReportsTest, EmptyListAndFailedRefresh) {
    auto *page = openReports();
    auto *list = findByName<desk::TopCustomersList>(page, QStringLiteral("topCustomers"));
    // No orders were put on the server, so the answer holds no customers.
    EXPECT_TRUE(list->isEmptyShown());
    bool said = false;
    for (auto *label : list->findChildren<QLabel *>()) said |= label->text() == QStringLiteral("No spending yet");
    EXPECT_TRUE(said);
    // Its list and labels go with it, so the pointers above are dead from here on.
    delete page;

    // The first page's good answer was saved under this key, and the second page could fall back
    // on it. Text that cannot be parsed takes its place, which leaves no figures to show.
    runTask(AppData::db().setStateValue(QStringLiteral("analytics_v1_allTime"), QStringLiteral("not json")));
    // Every ask fails until Retry: a second refresh of the page (a resumed application,
    // a data change) must not bring figures in early.
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"), 500, Json::object(), 1000);
    page = openReports();
    const QString failed = QStringLiteral("Could not update dashboard. Tap retry.");
    // A refresh that a late connectivity or data notice starts ends in the same failure.
    waitUntil([&] { return findByName<QLabel>(page, QStringLiteral("pageSubtitle"))->text() == failed; });
    // The result of the wait is dropped on purpose of this check, which on a timeout reports the
    // text that was really shown.
    EXPECT_EQ(findByName<QLabel>(page, QStringLiteral("pageSubtitle"))->text(), failed);
    auto *empty = findByName<QWidget>(page, QStringLiteral("reportsEmpty"));
    // Both parts are needed before going on: the labels below are looked up inside this widget.
    ASSERT_TRUE(empty && empty->isVisible());
    EXPECT_EQ(findByName<QLabel>(empty, QStringLiteral("emptyTitle"))->text(), QStringLiteral("No figures yet"));
    EXPECT_EQ(findByName<QLabel>(empty, QStringLiteral("emptyMessage"))->text(), failed);
    // Comes before the click, or Retry would meet the same failure.
    server.clearFaults();
    // Counted after the failed asks, so that only a fetch made from here on can satisfy the wait.
    const int before = analyticsFetches();
    click(findByName<QAbstractButton>(page, QStringLiteral("retry")));
    ASSERT_TRUE(waitUntil([&] { return analyticsFetches() > before && !page->controller()->loading(); }));
    EXPECT_EQ(findByName<QLabel>(page, QStringLiteral("pageSubtitle"))->text(),
              QStringLiteral("Figures from the server for all time"));
    // The figures are back, so the same widget as before must now be hidden.
    EXPECT_FALSE(empty->isVisible());
}

} // namespace
} // namespace corvela::test
