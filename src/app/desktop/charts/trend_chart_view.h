#pragma once

#include "features/analytics/models/analytics_figures.h"

#include <QtCharts/QChartView>

#include <QStringList>

#include <vector>

class QLabel;

namespace corvela {
struct Brand;
}

namespace corvela::desk {

// The chart of RevenueTrend: series and axes built from the months, and a white
// tooltip over the point nearest the pointer.
class TrendChartView : public QChartView {
    Q_OBJECT
public:
    explicit TrendChartView(QWidget *parent = nullptr);
    void setData(const std::vector<MonthlyRevenue> &months, const Brand &brand);
    // Shows the tooltip of the point nearest to a position in the view; -1: none.
    int showTipNear(const QPoint &pos);
    QLabel *tooltip() const { return tip_; }

protected:
    // The side titles are drawn here, in fixed margins (64 px left, 26 px below), so
    // that no label is cut short when the chart is narrow.
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // The months from end to end, with room for the end dots at the plot area's width.
    void fitMonths();

    std::vector<MonthlyRevenue> months_;
    QList<double> ticks_;
    QStringList leftLabels_;
    QLabel *tip_;
};

} // namespace corvela::desk
