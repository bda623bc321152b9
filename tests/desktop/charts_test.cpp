/*
 * Pins the numbers and texts behind the desktop charts, first as plain functions and then as
 * widgets. The scale, fraction and rounding helpers are fed tables of values and need no window.
 * The widget tests use the window_ of DesktopFixture as parent, so Qt owns what they create with
 * new, while widgets on the stack are destroyed first and detach themselves. The trend test sizes
 * its widget and calls show() before it maps values to pixels, because that mapping depends on the
 * laid-out chart.
 */
#include "desktop_fixture.h"
#include "ui_test.h"

#include "core/formatters/formatters.h"
#include "desktop/charts/chart_axis.h"
#include "desktop/charts/labeled_bars.h"
#include "desktop/charts/revenue_trend.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/charts/trend_chart_view.h"
#include "desktop/controls/icons.h"

#include <QLabel>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>

namespace corvela::test {
namespace {

using namespace desk;

// Gives one entry per value, named from JUL onwards, and marks the last as the current month. The
// remainder keeps the index inside the six names, so a seventh value would be JUL again. An empty
// list gives an empty vector, which is why back() is guarded.
std::vector<MonthlyRevenue> months(std::initializer_list<double> values) {
    static const char *names[] = {"JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::vector<MonthlyRevenue> out;
    int i = 0;
    for (double v : values) out.push_back({QString::fromLatin1(names[i++ % 6]), v, false});
    if (!out.empty()) out.back().isCurrent = true;
    return out;
}

TEST(ChartAxisTest, TrendScaleTable) {
    struct Row {
        std::vector<MonthlyRevenue> data;
        bool empty;
        double top;
    };
    // The top is 1.2 times the largest value: 1000 gives 1200 and 250 gives 300. Being empty and
    // using the default top of 100 are separate answers: {-5, 0} is not empty, yet has nothing
    // positive to scale to.
    const Row rows[] = {
        {{}, true, 100},
        {months({0, 0, 0, 0, 0, 0}), true, 100},
        {months({0, 1000}), false, 1200},
        {months({250}), false, 300},
        {months({0.01, 0}), false, 0.012},
        {months({-5, 0}), false, 100}, // nothing above 0: the default scale
    };
    for (const Row &r : rows) {
        EXPECT_EQ(revenueTrendIsEmpty(r.data), r.empty);
        const TrendScale s = revenueTrendScale(r.data);
        EXPECT_DOUBLE_EQ(s.top, r.top);
        // Must stop the test on failure, since the loop below reads ticks 0 to 4 by index.
        ASSERT_EQ(s.ticks.size(), 5);
        for (int i = 0; i <= 4; ++i) EXPECT_DOUBLE_EQ(s.ticks[i], r.top * i / 4);
    }
    // Labels run from the bottom of the axis upwards, in quarters of 1200, with grouped thousands
    // and no decimals.
    EXPECT_EQ(revenueTrendLeftLabels(revenueTrendScale(months({0, 1000}))),
              QStringList({QStringLiteral("GH\u20B5 0"), QStringLiteral("GH\u20B5 300"), QStringLiteral("GH\u20B5 600"),
                           QStringLiteral("GH\u20B5 900"), QStringLiteral("GH\u20B5 1,200")}));
}

TEST(ChartAxisTest, BarFractionsAndValueTexts) {
    EXPECT_DOUBLE_EQ(barFraction(5, 10), 0.5);
    EXPECT_DOUBLE_EQ(barFraction(10, 10), 1.0);
    // A largest value of 0 gives 0 for any bar here, so all-zero data never divides by zero.
    EXPECT_DOUBLE_EQ(barFraction(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(barFraction(3, 0), 0.0);
    // Halves go up: 2.5 and 12.5 become 3 and 13, where rounding half to even would give 2 and 12.
    const std::pair<double, const char *> rounding[] = {{0, "0"}, {2.5, "3"}, {3.49, "3"}, {12.5, "13"}, {7, "7"}};
    for (const auto &[v, text] : rounding) EXPECT_EQ(barValueText(v, {}), QLatin1String(text)) << v;
    EXPECT_EQ(barValueText(1234.5, formatCedi), QStringLiteral("GH\u20B5 1,235"));
}

class ChartsTest : public DesktopFixture {};

TEST_F(ChartsTest, EmptyTrendShowsItsTextInsteadOfAFlatLine) {
    // Six zero months and no months at all both take the text path, and the requested height holds
    // without a chart.
    RevenueTrend zeros(months({0, 0, 0, 0, 0, 0}), 220, window_.get());
    EXPECT_FALSE(zeros.showsChart());
    EXPECT_EQ(zeros.height(), 220);
    auto *text = zeros.findChild<QLabel *>(QStringLiteral("trendEmpty"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Revenue appears here once orders are delivered."));
    RevenueTrend none({}, 260, window_.get());
    EXPECT_FALSE(none.showsChart());
}

TEST_F(ChartsTest, TrendAxesLabelsAndDots) {
    auto *trend = new RevenueTrend(months({0, 1000}), 260, window_.get());
    trend->resize(600, 260);
    show();
    ASSERT_TRUE(trend->showsChart());
    QChart *chart = trend->chart();
    auto *y = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Vertical).value(0));
    auto *x = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    // value(0) is null for a missing axis and qobject_cast is null for another axis type, so this
    // check covers both before the pointers are used.
    ASSERT_TRUE(x && y);
    EXPECT_DOUBLE_EQ(y->max(), 1200);
    EXPECT_DOUBLE_EQ(y->min(), 0);
    EXPECT_EQ(y->categoriesLabels().size(), 5);
    EXPECT_EQ(x->categoriesLabels(), QStringList({QStringLiteral("JUL"), QStringLiteral("AUG")}));
    EXPECT_FALSE(x->isGridLineVisible());
    // The current month's dot is the larger one.
    QList<QScatterSeries *> dots;
    for (QAbstractSeries *s : chart->series())
        if (auto *d = qobject_cast<QScatterSeries *>(s)) dots << d;
    // Marker size belongs to a whole QScatterSeries, so a dot of a different size needs a series
    // of its own.
    ASSERT_EQ(dots.size(), 2);
    EXPECT_GT(dots[1]->markerSize(), dots[0]->markerSize());
    EXPECT_EQ(dots[1]->count(), 1);
    // Pointing near the second month shows its tooltip.
    TrendChartView *view = trend->chartView();
    // Months sit at x = 0, 1 and so on. The height 900 is a little below August's 1000, so the
    // pointer is near the dot and not on it.
    const QPoint near = view->mapFromScene(chart->mapToPosition(QPointF(1, 900)));
    EXPECT_EQ(view->showTipNear(near), 1);
    EXPECT_TRUE(view->tooltip()->isVisible());
    // The tooltip shows the amount with two decimals, unlike the axis labels.
    EXPECT_EQ(view->tooltip()->text(), QStringLiteral("AUG\nGH\u20B5 1,000.00"));
    EXPECT_LE(view->tooltip()->width(), 120);
}

TEST_F(ChartsTest, LabeledBarsScaleToTheLargestValue) {
    LabeledBars zeros({{QStringLiteral("Pending"), 0, Qt::red}, {QStringLiteral("Ready"), 0, Qt::green}}, {},
                      window_.get());
    EXPECT_EQ(zeros.valueTexts(), QStringList({QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(zeros.fractions(), std::vector<double>({0.0, 0.0}));
    LabeledBars money({{QStringLiteral("Wash & fold"), 400, Qt::red}, {QStringLiteral("Dry cleaning"), 100, Qt::blue}},
                      formatCedi, window_.get());
    // Each value is divided by the largest: 100 / 400 = 0.25. Both results are exact in binary, so
    // comparing doubles with == holds.
    EXPECT_EQ(money.fractions(), std::vector<double>({1.0, 0.25}));
    EXPECT_EQ(money.valueTexts().first(), QStringLiteral("GH\u20B5 400"));
    LabeledBars none({}, {}, window_.get());
    EXPECT_TRUE(none.valueTexts().isEmpty());
}

TEST_F(ChartsTest, HighlightedTileIsWhiteOnThePanelColour) {
    auto *plain = new StatTile(QStringLiteral("Revenue"), QStringLiteral("GH\u20B5 1,200"), QStringLiteral("This month"),
                               glyphs::kTrendingUp, false, window_.get());
    auto *hot = new StatTile(QStringLiteral("Open orders"), QStringLiteral("12"), QStringLiteral("3 ready"),
                             glyphs::kLaundry, true, window_.get());
    hot->move(300, 0);
    show();
    const Brand brand = Brand::of(window_.get());
    EXPECT_EQ(hot->fill(), brand.secondary);
    EXPECT_EQ(hot->radius(), 22);
    EXPECT_EQ(plain->fill(), QColor(Qt::white));
    EXPECT_EQ(plain->radius(), 16);
    // Eight digits put alpha first in Qt, so this is fully opaque white.
    EXPECT_TRUE(hot->valueLabel()->styleSheet().contains(QStringLiteral("#ffffffff")));
    // The tile does the upper-casing; callers pass normal text.
    EXPECT_EQ(hot->findChild<QLabel *>(QStringLiteral("tileLabel"))->text(), QStringLiteral("OPEN ORDERS"));
    EXPECT_EQ(hot->valueLabel()->font().pixelSize(), 28);
}

} // namespace
} // namespace corvela::test
