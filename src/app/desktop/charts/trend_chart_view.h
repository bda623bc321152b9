#pragma once

#include "features/analytics/models/analytics_figures.h"

#include <QtCharts/QChartView>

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
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::vector<MonthlyRevenue> months_;
    QLabel *tip_;
};

} // namespace corvela::desk
