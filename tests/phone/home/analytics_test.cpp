// The analytics screen and its charts.

#include "figures_fixture.h"
#include "home_fixture.h"

#include "core/async/fire_and_forget.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/analytics/views/analytics_chart_math.h"
#include "features/analytics/views/analytics_grid.h"
#include "features/analytics/views/analytics_sync_status.h"
#include "features/analytics/views/analytics_view.h"
#include "features/analytics/views/period_toggle.h"
#include "features/analytics/views/revenue_trends_chart.h"
#include "features/analytics/views/service_breakdown_chart.h"
#include "features/analytics/views/status_distribution_chart.h"
#include "features/analytics/views/team_snapshot_card.h"
#include "features/analytics/views/top_customers_card.h"

#include "features/orders/models/status_pill_colors.h"

#include <QLabel>
#include <QPieSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QPieSlice>
#include <QBarSet>
#include <QChart>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QApplication>
#include <QToolTip>
#include <QWindow>

#include <random>

#include "ui/main_app_colors.h"

using namespace corvela;
using namespace corvela::test;

namespace {

// Labels the values M0, M1 and so on in the order given, and marks the last as the current month.
// months({10, 501}) gives M0 = 10 and M1 = 501 with M1 current. An empty list stays empty: the
// guard is needed because last() must not be called on an empty QList.
QList<MonthlyRevenue> months(std::initializer_list<double> values) {
    QList<MonthlyRevenue> out;
    int i = 0;
    for (double v : values) out << MonthlyRevenue{QStringLiteral("M%1").arg(i++), v, false};
    if (!out.isEmpty()) out.last().isCurrent = true;
    return out;
}

// The top of the axis is the largest month times 1.2: with 10 and 501 it is 501 * 1.2 = 601.2, so
// the sum of the months plays no part. No months, or only months of zero, fall back to 100 and
// 100. The cases 1250 and 1251 sit on both sides of a change of step: a top of 1500 still has
// steps of 200, a top of 1501.2 has steps of 500.
TEST(AnalyticsChartsTest, TheRevenueScale) {
    struct Case {
        QList<MonthlyRevenue> months;
        RevenueScale expected;
    } cases[] = {
        {{}, {100, 100}},
        {months({0, 0, 0}), {100, 100}},
        {months({10, 501}), {601.2, 200}},
        {months({1250}), {1500, 200}},
        {months({1251}), {1501.2, 500}},
    };
    for (const Case &c : cases) {
        const RevenueScale s = revenueScale(c.months);
        // The top is a product of floating-point numbers and need not equal the written decimal
        // exactly, hence the tolerance; the step is a round number and is compared exactly.
        EXPECT_NEAR(s.top, c.expected.top, 1e-9);
        EXPECT_EQ(s.step, c.expected.step);
    }
    // A label belongs only to a multiple of the step. 100.005 still counts as the tick at 100, so
    // a tick position that is slightly off keeps its label, while 50 lies between the ticks 0 and
    // 100 and gets none. The top of a scale is not labelled for being the top: 601.2 is no
    // multiple of 200.
    const RevenueScale hundred{100, 100};
    EXPECT_EQ(revenueAxisLabel(0, hundred), QStringLiteral("0"));
    EXPECT_EQ(revenueAxisLabel(100.005, hundred), QStringLiteral("100"));
    EXPECT_EQ(revenueAxisLabel(50, hundred), std::nullopt);
    EXPECT_EQ(revenueAxisLabel(400, RevenueScale{601.2, 200}), QStringLiteral("400"));
    EXPECT_EQ(revenueAxisLabel(601.2, RevenueScale{601.2, 200}), std::nullopt);
}

// The arrow and the colour follow the sign of the change before rounding, so -0.4 points down and
// reads -0%, while exactly 0 counts as up. A half rounds away from zero here: 4.5 reads 5%. A
// missing change gives a dash in the neutral colour, and the all-time period wins over the change:
// 25.0 is not shown there.
TEST(AnalyticsChartsTest, DeltaChips) {
    struct Case {
        AnalyticsPeriod period;
        std::optional<double> change;
        QString text;
        QColor ink;
    } cases[] = {
        {AnalyticsPeriod::thisMonth, 0.0, "\u25B2 0%", QColor(0x2E, 0x7D, 0x32)},
        {AnalyticsPeriod::thisMonth, -0.4, "\u25BC -0%", QColor(0xBA, 0x1A, 0x1A)},
        {AnalyticsPeriod::thisMonth, -12.3, "\u25BC -12%", QColor(0xBA, 0x1A, 0x1A)},
        {AnalyticsPeriod::thisMonth, 4.5, "\u25B2 5%", QColor(0x2E, 0x7D, 0x32)},
        {AnalyticsPeriod::thisMonth, std::nullopt, "\u2014", QColor(0x71, 0x6F, 0x65)},
        {AnalyticsPeriod::allTime, 25.0, "ALL TIME", QColor(0x71, 0x6F, 0x65)},
    };
    for (const Case &c : cases) {
        const DeltaChip chip = deltaChip(c.period, c.change);
        EXPECT_EQ(chip.text, c.text);
        EXPECT_EQ(chip.foreground, c.ink) << c.text.toStdString();
    }
}

// Adds nothing to PhoneTest; it gives these widget tests a suite name of their own, since TEST_F
// takes the suite's name from the fixture class.
class AnalyticsWidgetsTest : public PhoneTest {};

// The widgets built on the stack with the window as parent are destroyed when the test body ends,
// ahead of the fixture's window. Each takes itself out of its parent then, so the window does not
// delete it a second time.
TEST_F(AnalyticsWidgetsTest, TheChartsDrawWhatTheyAreGiven) {
    openApp();
    // One month with revenue is enough for the chart to show, and the month of zero beside it
    // still gets its value label. Only the list without months below leaves the chart out.
    RevenueTrendsChart bars(months({120, 0}), window.get());
    bars.resize(360, 260);
    EXPECT_TRUE(bars.showsChart());
    EXPECT_EQ(bars.valueLabels().size(), 2);
    EXPECT_EQ(bars.valueLabels().at(1)->text(), QStringLiteral("0"));
    EXPECT_EQ(bars.tooltipFor(0), QStringLiteral("GH\u20B5 120.00"));
    RevenueTrendsChart none({}, window.get());
    EXPECT_FALSE(none.showsChart());

    // A single status takes the whole ring: 7 of 7 is 100%. The chart further down has an entry
    // too, but its count is 0, so there is no total to divide and no ring; having entries is not
    // enough.
    StatusDistributionChart ring({{OrderStatus::Delivered, 7}}, window.get());
    EXPECT_TRUE(ring.showsRing());
    ASSERT_EQ(ring.series()->count(), 1);
    EXPECT_EQ(ring.series()->slices().first()->color(), orderStatusColor(OrderStatus::Delivered));
    EXPECT_EQ(ring.legendTexts(), QStringList{QStringLiteral("7 \u00B7 100%")});
    StatusDistributionChart zero({{OrderStatus::Pending, 0}}, window.get());
    EXPECT_FALSE(zero.showsRing());

    // The server can name every service with an amount of zero. The shares are then 0 of 0 and
    // must read 0% instead of the result of a division by zero, and the four rows stay in place.
    ServiceAmounts serverZeros;
    for (ServiceType type : kServiceTypes) serverZeros.emplace_back(type, 0.0);
    ServiceBreakdownChart services(serverZeros, window.get());
    EXPECT_EQ(services.rowTexts(), QStringList({"Wash & Fold 0% of revenue", "Dry Clean 0% of revenue",
                                                "Ironing 0% of revenue", "Special Care 0% of revenue"}));

    // The charts with figures, as a phone shows them.
    QWidget sheet;
    sheet.resize(390, 760);
    // The layout belongs to the sheet, and addWidget makes the cards children of the sheet, so the
    // widgets made with new below are deleted with it at the end of the test.
    auto *column = new QVBoxLayout(&sheet);
    QList<MonthlyRevenue> trend{{"JUL", 320, false}, {"AUG", 540, false}, {"SEP", 410, false},
                                {"OCT", 880, false}, {"NOV", 760, false}, {"DEC", 1020, true}};
    column->addWidget(new RevenueTrendsChart(trend));
    column->addWidget(new StatusDistributionChart(
        {{OrderStatus::Pending, 4}, {OrderStatus::Washing, 3}, {OrderStatus::Ready, 2}, {OrderStatus::Delivered, 11}}));
    column->addWidget(new TopCustomersCard({{"Ama Mensah", "0244000111", 6, 540}, {"Kofi Boateng", "0555000333", 3, 210}}));
    sheet.setAutoFillBackground(true);
    sheet.show();
    QCoreApplication::processEvents();
    QTest::qWait(400); // the series animate in
    const QString file = QStringLiteral(CORVELA_PICTURES_DIR "/analytics_charts_390.png");
    EXPECT_TRUE(saveGrab(&sheet, file));

    // A team without figures or staff still fills its three tiles, with zeros in the format of
    // each tile, and the share of nobody reads 0%.
    TeamSnapshotCard team({}, {}, window.get());
    EXPECT_EQ(team.tileValues(), QStringList({"0/0", "0.0", "0%"}));
    EXPECT_TRUE(team.onDuty().isEmpty());
    StaffMember a, b, c;
    a.name = QStringLiteral("Ama");
    a.performanceRating = 4;
    b.name = QStringLiteral("Kofi");
    b.performanceRating = 4;
    c.name = QStringLiteral("Esi");
    c.performanceRating = 5;
    // The highest rating comes first, so the 5 moves up from the middle of the list. The two rated
    // 4 tie and stay in the order in which they are passed here.
    TeamSnapshotCard duty({3, 4, 4.3, 80}, {a, c, b}, window.get());
    ASSERT_EQ(duty.onDuty().size(), 3);
    EXPECT_EQ(duty.onDuty().at(0).name, QStringLiteral("Esi"));
    EXPECT_EQ(duty.onDuty().at(1).name, QStringLiteral("Ama"));
    EXPECT_EQ(duty.onDuty().at(2).name, QStringLiteral("Kofi"));
}

TEST_F(AnalyticsWidgetsTest, BarsHaveRoundedTopsAndABarShowsItsTooltipOnTheTextColour) {
    openApp();
    QWidget sheet;
    // The white ground makes the pixel checks below meaningful: what lies outside a bar's rounded
    // corner must differ clearly from the bar's own colour.
    sheet.setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    sheet.resize(390, 280);
    auto *chart = new RevenueTrendsChart({{"OCT", 880, false}, {"NOV", 760, false}, {"DEC", 1020, true}}, &sheet);
    chart->setGeometry(0, 10, 390, 260);
    sheet.show();
    QTest::qWait(400); // the bars grow in
    const LaundryColors colors = MainAppColors::of(chart);
    // The pixels are looked up below with the coordinates of barRect(), which fits only while one
    // pixel of the picture is one unit of the widget, that is at a device pixel ratio of 1.
    const QImage picture = chart->grab().toImage();
    EXPECT_TRUE(picture.save(QStringLiteral(CORVELA_PICTURES_DIR "/revenue_trend_bars.png")));
    // Adds up the differences of the three channels and allows less than 40 in total, which leaves
    // room for smoothed edges and gradients. 10 in each channel makes 30 and is near; 15 in each
    // makes 45 and is not.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect bar = chart->barRect(i).toRect();
        // These two checks stop the test before a pixel is sampled from a bar that is missing or
        // too small. With more than 100 pixels of height, the samples at the top and at the foot
        // lie far enough apart to show the gradient.
        ASSERT_EQ(bar.width(), 26);
        ASSERT_GT(bar.height(), 100);
        // The corner of the bar's box lies outside the rounding; the middle of its top is filled.
        EXPECT_FALSE(near(picture.pixelColor(bar.left() + 1, bar.top() + 1), colors.kPrimaryColor()));
        // right() and bottom() of a QRect are the last pixels inside it, left() + 25 for a width
        // of 26. So right() - 1 is the second column from the right, the mirror image of left() +
        // 1.
        EXPECT_FALSE(near(picture.pixelColor(bar.right() - 1, bar.top() + 1), colors.kPrimaryColor()));
        EXPECT_TRUE(near(picture.pixelColor(bar.center().x(), bar.top() + 2), colors.kPrimaryColor()));
        // Square at the foot: the current month solid, the others fading to the highlight.
        const QColor foot = picture.pixelColor(bar.left() + 1, bar.bottom() - 1);
        EXPECT_TRUE(near(foot, i == 2 ? colors.kPrimaryColor() : colors.kTertiaryColor())) << foot.name().toStdString();
    }

    // The pointer over a bar shows its figure; between the bars nothing; a press (a touch)
    // on a bar shows that bar's. The moves go through the window as the platform's own do.
    const auto shownTip = [] {
        // Qt shows its tooltip in an internal top-level widget that has no public type, so it is
        // found by its class name. The result is null while no tip is visible, and the pointer
        // holds only as long as Qt keeps that widget; it is asked for again after the tip has
        // changed.
        QWidget *tip = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
        return tip;
    };
    // The native window exists only once the sheet has been shown, so this has to come after
    // show().
    QWindow *shown = sheet.windowHandle();
    // Bar positions are in the chart's coordinates, while the mouse events go to the sheet's
    // window. The chart starts at y = 10 in the sheet, so its point (50, 100) becomes (50, 110).
    const auto inWindow = [&](QPointF at) { return chart->mapTo(&sheet, at.toPoint()); };
    // Polls for a visible tip with the right text, since the tip follows the mouse event with a
    // delay and may for a moment still show the text of the bar before.
    const auto tipReads = [&](const QString &text) {
        return waitUntil([&] { return shownTip() && QToolTip::text() == text; });
    };
    // These places hold for the three months shown now. After setMonths() below, the places are
    // asked for again through touchArea().
    const QRectF first = chart->barRect(0), second = chart->barRect(1), third = chart->barRect(2);
    // Two moves, the first three pixels beside the centre: the pointer enters the bar and then
    // moves within it, so the tip has to come up and stay through a move over the same bar.
    QTest::mouseMove(shown, inWindow(third.center() + QPointF(-3, 0)));
    QTest::mouseMove(shown, inWindow(third.center()));
    EXPECT_TRUE(tipReads(QStringLiteral("GH\u20B5 1020.00")));
    // The pointer at rest past the platform's tooltip delay: the tip stays.
    QTest::qWait(1600);
    EXPECT_TRUE(shownTip() && QToolTip::text() == QStringLiteral("GH\u20B5 1020.00")) << "the resting pointer keeps it";
    QTest::mouseMove(shown, inWindow(QPointF((first.right() + second.left()) / 2, second.center().y())));
    EXPECT_TRUE(waitUntil([&] { return shownTip() == nullptr; }));
    QTest::mousePress(shown, Qt::LeftButton, {}, inWindow(first.center()));
    EXPECT_TRUE(tipReads(QStringLiteral("GH\u20B5 880.00")));
    QTest::mouseRelease(shown, Qt::LeftButton, {}, inWindow(first.center()));
    // Gives a hide set off by the release the time to take effect; checked at once, the tip could
    // still be visible although it was about to go.
    QTest::qWait(400);
    EXPECT_TRUE(shownTip() && QToolTip::text() == QStringLiteral("GH\u20B5 880.00")) << "a tap leaves the tip shown";
    QTest::mouseMove(shown, inWindow(third.center()));
    ASSERT_TRUE(tipReads(QStringLiteral("GH\u20B5 1020.00")));
    QWidget *tip = shownTip();
    // A month of nothing is touched just over the axis, where its value label sits: the
    // tip stays while the pointer rests there.
    chart->setMonths({{"NOV", 0, false}, {"DEC", 500, true}});
    QTest::qWait(300);
    // A month of zero has a bar without height, so barRect() offers nothing to point at;
    // touchArea() gives the place that answers for the month.
    QTest::mouseMove(shown, inWindow(chart->touchArea(0).center() + QPointF(0, 3)));
    QTest::mouseMove(shown, inWindow(chart->touchArea(0).center()));
    EXPECT_TRUE(tipReads(QStringLiteral("GH\u20B5 0.00")));
    QTest::qWait(600);
    EXPECT_TRUE(shownTip() != nullptr && QToolTip::text() == QStringLiteral("GH\u20B5 0.00"));
    chart->setMonths({{"OCT", 880, false}, {"NOV", 760, false}, {"DEC", 1020, true}});
    QTest::qWait(300);
    QTest::mouseMove(shown, inWindow(chart->touchArea(2).center()));
    // This one must stop the test on failure, because the tip looked up next is dereferenced.
    ASSERT_TRUE(tipReads(QStringLiteral("GH\u20B5 1020.00")));
    tip = shownTip();
    // Beside the last bar the tip stays inside the window, not only on the screen.
    const QRect window(sheet.mapToGlobal(QPoint(0, 0)), sheet.size());
    // The tip is a window of its own and its frameGeometry() is in screen coordinates, which is
    // why the sheet's rectangle was mapped to global ones. From that rectangle's declaration on,
    // the name window means it and no longer the fixture's window.
    EXPECT_TRUE(window.contains(tip->frameGeometry())) << tip->frameGeometry().right() << " > " << window.right();
    EXPECT_GE(tip->font().weight(), QFont::Bold);
    EXPECT_EQ(tip->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QImage tipPicture = tip->grab().toImage();
    EXPECT_TRUE(tipPicture.save(QStringLiteral(CORVELA_PICTURES_DIR "/revenue_trend_tooltip.png")));
    // Sampled two pixels below the top edge at half the width, where the tip's ground shows and
    // not its white letters.
    EXPECT_TRUE(near(tipPicture.pixelColor(tipPicture.width() / 2, 2), colors.kTextColor()))
        << tipPicture.pixelColor(tipPicture.width() / 2, 2).name().toStdString();
    // The tooltip is shared by the whole application, so it is taken down here and does not reach
    // into the next test.
    QToolTip::hideText();
}

TEST_F(AnalyticsWidgetsTest, AllTimeCardsReadAllTimeEvenWithDeltas) {
    openApp();
    AnalyticsSummary summary;
    // One change for each card, in the order of the cards. They include a missing one and a zero,
    // so the monthly grid below shows a rise, a fall, a dash and an unchanged figure, while the
    // all-time grid must ignore the same four.
    AnalyticsDeltas deltas{10.0, -3.0, std::nullopt, 0.0};
    AnalyticsGrid all(summary, deltas, AnalyticsPeriod::allTime, window.get());
    EXPECT_EQ(all.chips(), QStringList({"ALL TIME", "ALL TIME", "ALL TIME", "ALL TIME"}));
    EXPECT_EQ(all.figures(), QStringList({"GH\u20B5 0.00", "0", "GH\u20B5 0.00", "0%"}));
    AnalyticsGrid month(summary, deltas, AnalyticsPeriod::thisMonth, window.get());
    EXPECT_EQ(month.chips(), QStringList({"\u25B2 10%", "\u25BC -3%", "\u2014", "\u25B2 0%"}));
}

TEST_P(HomeWindowTest, AnalyticsInBothPeriodsWithTheSkeletonBetween) {
    // Six orders of 40, 70 and so on up to 190, odd ones Delivered and even ones Ready. The count
    // of six returns as the second figure of the all-time grid.
    for (int i = 0; i < 6; ++i) {
        Order o = makeOrder(QStringLiteral("TR-AN%1").arg(i, 6, 10, QLatin1Char('0')),
                            i % 2 ? OrderStatus::Delivered : OrderStatus::Ready, 40 + 30 * i,
                            QStringLiteral("Customer %1").arg(i));
        addServerOrder(o);
    }
    AnalyticsView *view = openAnalytics(GetParam());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->controller()->period(), AnalyticsPeriod::thisMonth);
    EXPECT_FALSE(view->showsSkeleton());
    ASSERT_TRUE(view->figuresBox());
    EXPECT_TRUE(view->figuresBox()->isVisible());
    grab(window.get(), QStringLiteral("analytics_this_month"));

    // The hold is set before the click; otherwise the request could be answered before the state
    // in between is looked at. The period changes at once, without waiting for the answer.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"));
    click(view->toggle(), view->toggle()->segmentRect(AnalyticsPeriod::allTime).center());
    EXPECT_EQ(view->controller()->period(), AnalyticsPeriod::allTime);
    ASSERT_TRUE(waitPatiently([this] { return server.heldCount() == 1; }));
    // While the answer is held, either the skeleton or a snapshot is accepted; what must not
    // happen is a screen with neither.
    EXPECT_TRUE(view->showsSkeleton() || view->controller()->snapshot().has_value());
    server.releaseHeld();
    ASSERT_TRUE(waitPatiently([view] { return !view->controller()->loading(); }));
    EXPECT_FALSE(view->showsSkeleton());
    // Looked up only after loading has ended, so that it is the grid on screen for the new period
    // and not one from before the click.
    auto *grid = view->figuresBox()->findChild<AnalyticsGrid *>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->chips(), QStringList({"ALL TIME", "ALL TIME", "ALL TIME", "ALL TIME"}));
    EXPECT_EQ(grid->figures().at(1), QStringLiteral("6"));
    view->column()->verticalScrollBar()->setValue(0);
    grab(window.get(), QStringLiteral("analytics_all_time"));
    view->column()->verticalScrollBar()->setValue(view->column()->verticalScrollBar()->maximum());
    grab(window.get(), QStringLiteral("analytics_all_time_bottom"));
}

// A shop's history on the server: every card of the screen is filled and adds up from
// the orders and staff (see the fixture for the sums).
TEST_F(HomeTest, TheScreenOverAShopsHistory) {
    const QDate today = Clock::now().date();
    // The history has to be on the server before the home screen opens and loads. The same date
    // serves for seeding and for the month names expected below, so the two cannot differ.
    seedShopHistory(shop(), today);
    openHome(kPhoneSmall);
    ASSERT_TRUE(homeLoaded());
    nav()->open(RouteRequests::analytics());
    settle();
    auto *view = qobject_cast<AnalyticsView *>(nav()->currentPage());
    ASSERT_TRUE(view);
    click(view->toggle(), view->toggle()->segmentRect(AnalyticsPeriod::allTime).center());
    // Waits for the end of loading and for the box as well, since the box is dereferenced right
    // after.
    ASSERT_TRUE(waitPatiently([view] { return !view->controller()->loading() && view->figuresBox(); }));
    QTest::qWait(400); // the series animate in
    QWidget *box = view->figuresBox();
    // The figures agree with each other: 350.00 over 6 orders is 58.33, and 83% is five of six.
    // The monthly values further down, 25 + 40 + 90 + 195, add up to the same 350.
    EXPECT_EQ(box->findChild<AnalyticsGrid *>()->figures(),
              QStringList({"GH\u20B5 350.00", "6", "GH\u20B5 58.33", "83%"}));
    QStringList trend;
    for (QLabel *label : box->findChild<RevenueTrendsChart *>()->monthLabels()) trend << label->text().toUpper();
    EXPECT_EQ(trend, QStringList({monthLabel(today, 5), monthLabel(today, 4), monthLabel(today, 3), monthLabel(today, 2),
                                  monthLabel(today, 1), monthLabel(today, 0)}));
    QStringList values;
    for (QLabel *label : box->findChild<RevenueTrendsChart *>()->valueLabels()) values << label->text();
    EXPECT_EQ(values, QStringList({"0", "0", "25", "40", "90", "195"}));
    // Each figure stands over its own month, also for a month of nothing.
    auto *chart = box->findChild<RevenueTrendsChart *>();
    for (int i = 0; i < chart->valueLabels().size(); ++i) {
        const QRect value = chart->valueLabels().at(i)->geometry();
        const QRect month = chart->monthLabels().at(i)->geometry();
        // Labels of different widths can have centres half a pixel apart, and QRect rounds to
        // whole pixels, so one pixel is allowed. The geometries are relative to the parent, so the
        // comparison needs both labels in the same parent.
        EXPECT_LE(std::abs(value.center().x() - month.center().x()), 1) << i;
        EXPECT_LT(value.bottom(), month.top()) << i;
    }
    EXPECT_EQ(box->findChild<ServiceBreakdownChart *>()->rowTexts(),
              QStringList({"Dry Clean 34% of revenue", "Wash & Fold 29% of revenue", "Special Care 26% of revenue",
                           "Ironing 11% of revenue"}));
    EXPECT_EQ(box->findChild<TopCustomersCard *>()->rows(), 3);
    EXPECT_EQ(box->findChild<TeamSnapshotCard *>()->tileValues(), QStringList({"1/2", "4.3", "89%"}));
    auto *bar = view->column()->verticalScrollBar();
    for (int page = 0; page < 4; ++page) {
        // The scroll bar limits the value to its maximum, so the last picture may overlap the one
        // before. With a viewport of 600 and a maximum of 1300 the pages start at 0, 600, 1200 and
        // 1300.
        bar->setValue(page * view->column()->viewport()->height());
        grab(window.get(), QStringLiteral("analytics_history_%1").arg(page));
        if (bar->value() == bar->maximum()) break;
    }
}

// Offline and without the server's figures the screen counts the local orders itself; it
// keeps them up to date from each change, which must give what counting afresh gives,
// in whatever bursts the writes come and across a reload. A refresh (started by the
// pause after a change, which a slow machine makes long) puts the skeleton in the
// figures' place until it fails: writes made meanwhile are in the figures that return.
TEST_F(HomeTest, OfflineFiguresFollowEachChangeAsCountedAfresh) {
    const QDate today = Clock::now().date();
    seedShopHistory(shop(), today);
    AnalyticsView *view = openAnalytics(kPhoneSmall, true);
    ASSERT_TRUE(view);
    // With a snapshot the screen would show the server's figures and the comparisons below would
    // say nothing about the local count, so this is checked here and again after each step.
    ASSERT_FALSE(view->controller()->snapshot());
    const auto afresh = [] {
        // Passing no server figures makes choose() count the cached orders, staff and shifts from
        // the start. The period is fixed to this month, so the view must stay on that period
        // throughout the test.
        return AnalyticsFigures::choose(std::nullopt, appdata::orders(), appdata::staffMembers(),
                                        appdata::shiftHistory(), AnalyticsPeriod::thisMonth);
    };
    ASSERT_EQ(*view->shownFigures(), afresh());

    // The C locale gives English month names whatever the machine's language. Orders land in this
    // month or the one before, so a write can change the current figures or those they are
    // compared with. The last of the customers below has no id, which covers orders without a
    // known customer.
    const QString months[] = {QLocale::c().toString(today, QStringLiteral("MMM yyyy")),
                              QLocale::c().toString(today.addMonths(-1), QStringLiteral("MMM yyyy"))};
    const QString customers[] = {QStringLiteral("CUS-HIST0001"), QStringLiteral("CUS-HIST0002"),
                                 QStringLiteral("CUS-HIST0003"), QString()};
    // The figures on screen once no skeleton stands in for them.
    const auto shown = [view]() -> std::optional<AnalyticsFigures> {
        // If the skeleton does not go in time, the empty result differs from the figures counted
        // afresh and fails the comparison, instead of passing on figures that are not on screen.
        if (!waitPatiently([view] { return !view->showsSkeleton(); })) return std::nullopt;
        return view->shownFigures();
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        // Fixed seeds make a failing step repeatable. The refreshes draw from a generator of their
        // own, so changing how often they happen leaves the sequence of writes as it is.
        std::mt19937 random(seed);
        std::mt19937 refreshes(seed + 100);
        // Gives 0 to n - 1; n must not be 0.
        const auto pick = [&random](std::size_t n) { return std::size_t(random() % n); };
        const auto anyOrder = [&] {
            const QList<Order> &orders = appdata::orders();
            // Returns a copy, so the caller can change it without touching the cached order before
            // update(). It needs at least one order in the list, which the size check in the loop
            // below sees to.
            return orders[qsizetype(pick(std::size_t(orders.size())))];
        };
        for (int step = 0; step < 25; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step);
            // Started without waiting in about a quarter of the steps, so that the writes that
            // follow can fall into a running refresh.
            if (refreshes() % 4 == 0) fireAndForget(view->controller()->refresh(), QStringLiteral("analytics refresh"));
            // One to three writes land in a turn before its notice.
            for (std::size_t writes = 1 + pick(3); writes > 0; --writes) {
                // 0 to 2 adds an order, 3 to 7 changes one, 8 and 9 delete one. With fewer than
                // three orders left it adds whatever was drawn, so changing and deleting find
                // something to work on.
                const std::size_t what = pick(10);
                if (what < 3 || appdata::orders().size() < 3) {
                    // Seed, step and write number together keep the ids distinct: seed 2, step 14,
                    // write 3 gives TR-RND2143. The amount is 0, 12.5, 25, 37.5 or 50, so orders
                    // worth nothing occur too.
                    Order o = makeOrder(QStringLiteral("TR-RND%1%2%3").arg(seed).arg(step).arg(writes),
                                        kOrderStatuses[pick(kOrderStatuses.size())], double(pick(5)) * 12.5);
                    o.date = months[pick(2)] + QStringLiteral(", 9:00am");
                    o.customer.edit().id = customers[pick(4)];
                    // One item carrying the whole amount replaces what makeOrder() put in, so the
                    // sum by service matches the order's amount.
                    o.items.clear();
                    OrderItem item;
                    item.service = kServiceTypes[pick(kServiceTypes.size())];
                    item.price = o.amount;
                    o.items << item;
                    AppData::orders().addFirst(o);
                } else if (what < 8) {
                    Order o = anyOrder();
                    setOrderStatus(o, kOrderStatuses[pick(kOrderStatuses.size())]);
                    // Multiples of 0.1 have no exact binary form, so their sum depends on the
                    // order of adding. This is where a total kept up by adding and subtracting
                    // could part from one counted afresh.
                    if (what == 7) o.amount = double(pick(5)) * 0.1;
                    AppData::orders().update(o);
                } else {
                    AppData::orders().deleteOrder(anyOrder().id);
                }
            }
            // Late notices: the figures may be read only after the turn's notice.
            QTest::qWait(int(pick(3)));
            settle();
            ASSERT_FALSE(view->controller()->snapshot());
            ASSERT_EQ(shown(), afresh());
        }
    }
    runTask(AppData::reloadCaches());
    settle();
    EXPECT_EQ(shown(), afresh());
}

// Offline and without the server's figures, the refresh that the pause after a change
// starts puts the skeleton in the place of the figures until it fails; the figures come
// back where the user had scrolled them.
TEST_F(HomeTest, OfflineFiguresComeBackFromARefreshWhereTheyWereScrolled) {
    const QDate today = Clock::now().date();
    seedShopHistory(shop(), today);
    AnalyticsView *view = openAnalytics(kPhoneSmall, true);
    ASSERT_TRUE(view);
    QScrollBar *bar = view->column()->verticalScrollBar();
    ASSERT_TRUE(waitPatiently([bar] { return bar->maximum() > 600; }));
    // Close to the bottom, because a column that becomes shorter for a while would push the scroll
    // bar back from here; the position then has to be restored and does not simply survive.
    const int scrolled = bar->maximum() - 40;
    bar->setValue(scrolled);
    // Shared with the connected lambda, which lives as long as the connection and may still be
    // called after the test body has returned.
    auto skeleton = std::make_shared<bool>(false);
    // Connected before the write below and remembers that the skeleton was seen, since polling
    // alone could miss a short one.
    QObject::connect(view->controller(), &AnalyticsController::changed, view,
                     [view, skeleton] { *skeleton = *skeleton || view->showsSkeleton(); });
    // Saved again as it was: the figures keep their height.
    AppData::orders().update(AppData::orders().orders().first());
    // Both halves are needed: before the refresh starts there is no skeleton either, and waiting
    // only for its absence would end too early.
    ASSERT_TRUE(waitPatiently([view, skeleton] { return *skeleton && !view->showsSkeleton(); }));
    settle();
    EXPECT_EQ(bar->value(), scrolled);
    grab(window.get(), QStringLiteral("analytics_offline_after_refresh"));
}

// New figures reach the charts that are on screen: the same bars and ring sections take
// the new values and move there from the old ones, instead of new charts growing from
// nothing.
TEST_P(HomeWindowTest, TheChartsMoveFromTheOldFiguresToTheNew) {
    // The server's figures, before and after: two months of revenue, Ready and Delivered.
    const auto answer = [this](double august, int delivered) {
        Json data = Json::parse(R"({"orderStats": {"Pending": 0, "Washing": 0, "Drying": 0, "Ready": 1},
                                    "totalRevenue": 0, "orderVolume": 0, "avgOrderValue": 0, "deliveredRate": 0,
                                    "recentOrders": []})");
        data["orderStats"]["Delivered"] = delivered;
        // Ready is fixed at 1 and the other open states at 0, so the total is that one order plus
        // the delivered ones.
        data["orderStats"]["total"] = 1 + delivered;
        data["monthlyRevenue"] = Json::array({Json{{"label", "JUL"}, {"value", 120}},
                                              Json{{"label", "AUG"}, {"value", august}, {"isCurrent", true}}});
        Json body = Json::object();
        body["data"] = std::move(data);
        server.clearFaults();
        server.respondNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"), 200,
                           QByteArray::fromStdString(body.dump()),
                           {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}}, 1000);
    };
    answer(200, 2);
    AnalyticsView *view = openAnalytics(GetParam());
    ASSERT_TRUE(view && view->figuresBox());
    // Guarded: charts drawn anew would take these with them.
    const QPointer<RevenueTrendsChart> trend = view->revenueChart();
    const QPointer<StatusDistributionChart> ring = view->statusChart();
    ASSERT_TRUE(trend && ring);
    // value(0) gives null for a chart without series, and the cast passes null on, so the check
    // below reports it instead of a crash.
    auto *bars = qobject_cast<QStackedBarSeries *>(trend->chart()->series().value(0));
    ASSERT_TRUE(bars);
    // The chart stacks two sets, one for the other months and one for the current month. Both are
    // indexed by month, so August is at position 1 of the current set.
    const QPointer<QBarSet> others = bars->barSets().value(0), current = bars->barSets().value(1);
    ASSERT_TRUE(others && current);
    // Statuses with a count of 0 get no slice, which leaves Ready first and Delivered second.
    const QPointer<QPieSlice> delivered = ring->series()->slices().value(1);
    ASSERT_EQ(ring->series()->count(), 2);
    const double deliveredBefore = delivered->value();
    // The revenue the screen's chart shows now.
    const auto shown = [view] {
        // Adds up both sets and goes through the view each time, so it reads the chart on screen
        // even if that was replaced: 120 + 200 = 320 before the refresh, 120 + 350 = 470 after it.
        double sum = 0;
        auto *series = qobject_cast<QStackedBarSeries *>(view->revenueChart()->chart()->series().value(0));
        for (QBarSet *set : series->barSets())
            for (int i = 0; i < set->count(); ++i) sum += set->at(i);
        return sum;
    };
    ASSERT_EQ(shown(), 320);
    // The spies are set up before the refresh and tell the two ways of updating apart: values
    // removed and added again, or changed in place.
    QSignalSpy removed(current.data(), &QBarSet::valuesRemoved), moved(current.data(), &QBarSet::valueChanged);

    answer(350, 3);
    runTask(view->controller()->refresh());
    ASSERT_TRUE(waitPatiently([&] { return shown() == 470; })) << shown();
    EXPECT_EQ(view->revenueChart(), trend.data()) << "the revenue chart was drawn anew";
    EXPECT_EQ(view->statusChart(), ring.data()) << "the status ring was drawn anew";
    ASSERT_TRUE(trend && ring && current && delivered);
    EXPECT_EQ(removed.count(), 0) << "the bars were taken down and put up again";
    EXPECT_GT(moved.count(), 0);
    EXPECT_EQ(current->at(1), 350) << "the current month's bar took its new value";
    // Delivered goes from 2 to 3, which is larger both as a count and as a share, from two of
    // three to three of four.
    EXPECT_GT(delivered->value(), deliveredBefore);
    // The animation has to be still switched on after the update; without it the bars would jump
    // to the new values.
    EXPECT_EQ(trend->chart()->animationOptions(), QChart::SeriesAnimations);
    EXPECT_EQ(trend->chart()->animationDuration(), 150);
}

} // namespace
