#pragma once

#include "features/analytics/models/analytics_figures.h"

#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLabel;
class QStackedLayout;

namespace corvela::desk {

class TrendChartView;

// Delivered revenue by month as a line chart with a filled area, dots and a pointer
// tooltip; an explanatory text instead when there is nothing to draw.
class RevenueTrend : public QWidget {
    Q_OBJECT
public:
    static const QString kEmptyText; // "Revenue appears here once orders are delivered."

    RevenueTrend(std::vector<MonthlyRevenue> months, int height, QWidget *parent = nullptr);
    // Updates the chart in place (animated).
    void setMonths(std::vector<MonthlyRevenue> months);
    bool showsChart() const;
    QChart *chart() const;
    TrendChartView *chartView() const { return view_; }

private:
    std::vector<MonthlyRevenue> months_;
    bool hasMonths_ = false;
    QLabel *empty_;
    TrendChartView *view_;
    QStackedLayout *stack_;
};

} // namespace corvela::desk
