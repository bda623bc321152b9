/*
 * Switches between an explanatory text and a chart, both created once and kept in a stacked
 * layout. Each set of months passes through setMonths, which drops repeats, picks the page and
 * hands the figures to the chart view together with the current brand. While the text is showing,
 * the chart keeps the series of the last months that had revenue.
 */
#include "desktop/charts/revenue_trend.h"

#include "desktop/charts/chart_axis.h"
#include "desktop/charts/trend_chart_view.h"
#include "desktop/desktop_theme.h"

#include <QLabel>
#include <QtCharts/QChart>
#include <QStackedLayout>

namespace corvela::desk {

const QString RevenueTrend::kEmptyText = QStringLiteral("Revenue appears here once orders are delivered.");

RevenueTrend::RevenueTrend(std::vector<MonthlyRevenue> months, int height, QWidget *parent) : QWidget(parent) {
    setFixedHeight(height);
    stack_ = new QStackedLayout(this);
    empty_ = new QLabel(kEmptyText, this);
    empty_->setObjectName(QStringLiteral("trendEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setProperty("role", QStringLiteral("secondary"));
    view_ = new TrendChartView(this);
    view_->setObjectName(QStringLiteral("trendChart"));
    stack_->addWidget(empty_);
    stack_->addWidget(view_);
    setMonths(std::move(months));
}

void RevenueTrend::setMonths(std::vector<MonthlyRevenue> months) {
    // hasMonths_ lets the first call through even when it brings an empty list, which would
    // otherwise equal the initial months_ and be skipped.
    if (hasMonths_ && months == months_) return; // pages set the same figures on every rebuild
    hasMonths_ = true;
    months_ = std::move(months);
    if (revenueTrendIsEmpty(months_)) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    // The first picture is drawn at once; later changes of data are animated.
    QChart *c = view_->chart();
    // Has to be decided before setData, which fills the series and would make the first picture
    // look like a later change.
    c->setAnimationOptions(c->series().isEmpty() ? QChart::NoAnimation : QChart::SeriesAnimations);
    view_->setData(months_, desktopThemeAt(this)->brand());
    stack_->setCurrentWidget(view_);
}

bool RevenueTrend::showsChart() const { return stack_->currentWidget() == view_; }

QChart *RevenueTrend::chart() const { return view_->chart(); }

} // namespace corvela::desk
