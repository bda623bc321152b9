#pragma once

#include "features/analytics/models/analytics_figures.h"

#include <QWidget>

class QChart;
class QLabel;
class QPieSeries;
class QVBoxLayout;

namespace corvela {

// Orders by status as a ring with the total in its middle and a legend of shares.
class StatusDistributionChart : public QWidget {
    Q_OBJECT
public:
    static const QString kEmptyText; // "No orders in this period"
    explicit StatusDistributionChart(StatusCounts counts, QWidget *parent = nullptr);

    void setCounts(StatusCounts counts);
    QPieSeries *series() const { return series_; }
    // "12 · 100%" per shown status, in status order.
    QStringList legendTexts() const;
    bool showsRing() const;

private:
    StatusCounts counts_;
    QList<OrderStatus> sliceStatuses_; // the ring's sections, in order
    QLabel *empty_;
    QWidget *ringBox_;
    QChart *chart_;
    QPieSeries *series_;
    QLabel *total_;
    QWidget *legendBox_;
    QVBoxLayout *legend_;
};

} // namespace corvela
