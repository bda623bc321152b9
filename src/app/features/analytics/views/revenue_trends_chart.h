#pragma once

#include "features/analytics/models/analytics_figures.h"
#include "features/analytics/views/analytics_chart_math.h"

#include <QWidget>

class QStackedBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QValueAxis;
class QGraphicsPathItem;
class QVariantAnimation;

namespace corvela {

// Revenue per month as bars on a chart view, 260 high: the current month in the primary
// colour, the others a primary-to-highlight gradient, each with its value over it.
class RevenueTrendsChart : public QWidget {
    Q_OBJECT
public:
    static const QString kEmptyText; // "No sales data yet."
    explicit RevenueTrendsChart(QList<MonthlyRevenue> months, QWidget *parent = nullptr);

    void setMonths(QList<MonthlyRevenue> months);
    const RevenueScale &scale() const { return scale_; }
    QChart *chart() const { return chart_; }
    QValueAxis *valueAxis() const { return axis_; }
    QList<QLabel *> valueLabels() const { return values_; }
    QList<QLabel *> monthLabels() const { return monthLabels_; }
    bool showsChart() const;
    // "GH₵ 12.50" for bar index, as the tooltip reads.
    QString tooltipFor(int index) const;
    // Where bar `index` is drawn now, in this widget's coordinates (empty for a month of 0).
    QRectF barRect(int index) const;
    // Where a pointer or a finger reaches bar `index`, and the bar under a point, or -1.
    QRectF touchArea(int index) const;
    int barAt(const QPoint &at) const;
    void keepTipInsideWindow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeLabels();
    void drawBars();

    QList<MonthlyRevenue> months_;
    RevenueScale scale_;
    QLabel *empty_;
    QChartView *view_;
    QChart *chart_;
    QStackedBarSeries *series_;
    QBarSet *current_;
    QBarSet *others_;
    QValueAxis *axis_;
    QList<QLabel *> values_;
    QList<QLabel *> monthLabels_;
    // The bars as drawn: the series itself is invisible (Qt Charts cannot round a bar) and
    // only answers hovers, so the bars grow by an animation of their own.
    QList<QGraphicsPathItem *> bars_;
    QList<double> drawnValues_;
    QList<double> fromValues_;
    QVariantAnimation *grow_;
};

} // namespace corvela
