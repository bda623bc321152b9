// The dashboard and reports over a shop's real history on the server: every panel shows
// figures, and they add up from the orders and staff.

#include "dash_fixture.h"
#include "figures_fixture.h"

#include "desktop/charts/labeled_bars.h"
#include "desktop/charts/revenue_trend.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/controls/field_row.h"
#include "desktop/pages/dashboard/dashboard_page.h"
#include "desktop/pages/dashboard/recent_orders_table.h"
#include "desktop/pages/reports/reports_page.h"
#include "desktop/pages/reports/top_customers_list.h"

#include <QScrollArea>
#include <QScrollBar>

namespace corvela::test {
namespace {

// Opens either analytics page in the same way and turns its panels into plain strings, so that the
// test can set the two pages' figures side by side.
class ShopHistoryTest : public DashTest {
protected:
    // Page needs a constructor taking a parent and the analytics options, and a controller(). The
    // waits are not checked here: if the fetch does not end in time, the page is returned anyway
    // and the figures compared later fail.
    template <typename Page> Page *openFigures() {
        const int before = analyticsFetches();
        auto *page = show(new Page(window_.get(), analyticsOptions()));
        waitUntil([&] { return !page->controller()->loading() && analyticsFetches() > before; });
        // The condition is never true, so the full 300 ms always pass.
        waitUntil([] { return false; }, 300ms); // the charts' animation
        return page;
    }
    static QString tileValue(QWidget *page, const char *name) {
        return findByName<desk::StatTile>(page, QString::fromLatin1(name))->value();
    }
    static QStringList bars(QWidget *page, const char *name) {
        return findByName<desk::LabeledBars>(page, QString::fromLatin1(name))->valueTexts();
    }
    // Label and value of each month of the trend the page shows.
    static QStringList trend(desk::AnalyticsPage *page) {
        QStringList out;
        // A copy of the snapshot, so the loop below does not depend on what the controller holds
        // meanwhile.
        const std::optional<DashboardSnapshot> shown = page->controller()->snapshot();
        // One telling entry instead of an empty list, so a failed comparison says that the figures
        // were missing.
        if (!shown) return {QStringLiteral("(no figures)")};
        // Gives entries such as a month's label followed by " 195*", the star marking the current
        // month.
        for (const MonthlyRevenue &m : shown->monthlyRevenue)
            out << m.label + QLatin1Char(' ') + QString::number(m.value) + (m.isCurrent ? QStringLiteral("*") : QString());
        return out;
    }
};

TEST_F(ShopHistoryTest, EveryPanelAddsUpFromTheOrders) {
    // The history is seeded relative to this date and the month labels are made from it too, so
    // the test does not depend on the month it runs in.
    const QDate today = Clock::now().date();
    seedShopHistory(shop(), today);
    runTask(DesktopRefresh::instance().refreshAll());
    // After the refresher, which brings the server's own (empty) profile.
    saveProfile(QStringLiteral("Ama Serwaa Mensah"), QStringLiteral("Osu Laundry"));
    // Oldest month first, with the two months without revenue kept as zeros. The values add up to
    // 25 + 40 + 90 + 195 = 350, the all-time revenue that the reports page must show.
    const QStringList months{monthLabel(today, 5) + " 0",  monthLabel(today, 4) + " 0",
                             monthLabel(today, 3) + " 25", monthLabel(today, 2) + " 40",
                             monthLabel(today, 1) + " 90", monthLabel(today, 0) + " 195*"};

    auto *dashboard = openFigures<desk::DashboardPage>();
    // The dashboard covers this month only: 195 over 3 orders gives the average of 65, and the
    // status bars add up to the same 3.
    EXPECT_EQ(tileValue(dashboard, "tileRevenue"), QStringLiteral("GH\u20B5 195.00"));
    EXPECT_EQ(tileValue(dashboard, "tileOrders"), QStringLiteral("3"));
    EXPECT_EQ(tileValue(dashboard, "tileAverage"), QStringLiteral("GH\u20B5 65.00"));
    EXPECT_EQ(bars(dashboard, "statusBars"), (QStringList{"0", "1", "0", "0", "2"}));
    EXPECT_TRUE(findByName<desk::RevenueTrend>(dashboard, QStringLiteral("revenueTrend"))->showsChart());
    EXPECT_EQ(trend(dashboard), months);
    // The most recent orders of the whole shop, not only this month's.
    EXPECT_EQ(findByName<desk::RecentOrdersTable>(dashboard, QStringLiteral("recentOrders"))->orderIds(),
              (QStringList{"TR-HIST0001", "TR-HIST0002", "TR-HIST0003", "TR-HIST0004", "TR-HIST0005", "TR-HIST0006"}));
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("dashboard-history.png"))));
    // The dashboard is gone before the reports page opens, so the lookups and pictures that follow
    // concern one page only.
    delete dashboard;

    // The reports page opens on all time: 350 over 6 orders is 58.33, and 5 of the 6 are
    // delivered, which is 83%.
    auto *reports = openFigures<desk::ReportsPage>();
    EXPECT_EQ(tileValue(reports, "tileRevenue"), QStringLiteral("GH\u20B5 350.00"));
    EXPECT_EQ(tileValue(reports, "tileOrders"), QStringLiteral("6"));
    EXPECT_EQ(tileValue(reports, "tileAverage"), QStringLiteral("GH\u20B5 58.33"));
    EXPECT_EQ(tileValue(reports, "tileDelivered"), QStringLiteral("83%"));
    // This month's revenue against last month's: 195 against 90.
    EXPECT_EQ(findByName<desk::StatTile>(reports, QStringLiteral("tileRevenue"))->caption(),
              QStringLiteral("+116.7% vs previous period"));
    // Both pages must show the same trend, whatever period their tiles cover.
    EXPECT_EQ(trend(reports), months);
    // The four services split the same total: 100 + 120 + 40 + 90 = 350.
    EXPECT_EQ(bars(reports, "serviceBars"), (QStringList{"GH\u20B5 100", "GH\u20B5 120", "GH\u20B5 40", "GH\u20B5 90"}));
    // One open order and five delivered make up the 6 in the orders tile.
    EXPECT_EQ(bars(reports, "statusBars"), (QStringList{"0", "1", "0", "0", "5"}));
    EXPECT_EQ(findByName<desk::TopCustomersList>(reports, QStringLiteral("topCustomers"))->names(),
              (QStringList{"Ama Mensah", "Kofi Boateng", "Esi Owusu"}));
    EXPECT_EQ(findByName<desk::FieldRow>(reports, QStringLiteral("team0"))->valueText(), QStringLiteral("1 of 2"));
    EXPECT_EQ(findByName<desk::FieldRow>(reports, QStringLiteral("team1"))->valueText(), QStringLiteral("4.3"));
    EXPECT_EQ(findByName<desk::FieldRow>(reports, QStringLiteral("team2"))->valueText(), QStringLiteral("89%"));
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("reports-history.png"))));
    auto *scroll = findByName<QScrollArea>(reports, QStringLiteral("pageScroll"));
    // The picture takes in only what the window shows, so the page is scrolled to its end for the
    // lower panels.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_TRUE(saveGrab(window_.get(), picture(QStringLiteral("reports-history-lower.png"))));
}

} // namespace
} // namespace corvela::test
