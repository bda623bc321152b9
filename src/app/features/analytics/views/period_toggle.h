#pragma once

#include "features/analytics/models/analytics_period.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace corvela {

// "This Month" | "All Time" on a light-grey bar; the selected segment in the primary
// colour, its fill sliding over 180 ms.
class PeriodToggle : public QWidget {
    Q_OBJECT
public:
    PeriodToggle(AnalyticsPeriod period, std::function<void(AnalyticsPeriod)> onSelect, QWidget *parent = nullptr);

    void setPeriod(AnalyticsPeriod period);
    AnalyticsPeriod period() const { return period_; }
    QRect segmentRect(AnalyticsPeriod period) const;
    QSize sizeHint() const override { return {320, 46}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AnalyticsPeriod period_;
    std::function<void(AnalyticsPeriod)> onSelect_;
    QVariantAnimation slide_;
    double position_;
};

} // namespace corvela
