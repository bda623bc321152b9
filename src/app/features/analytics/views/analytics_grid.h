#pragma once

#include "features/analytics/models/analytics_figures.h"
#include "features/analytics/models/analytics_period.h"

#include <QWidget>

namespace corvela {

// Four key figures in two rows, each with its change against the previous month.
class AnalyticsGrid : public QWidget {
    Q_OBJECT
public:
    AnalyticsGrid(const AnalyticsSummary &summary, const AnalyticsDeltas &deltas, AnalyticsPeriod period,
                  QWidget *parent = nullptr);

    // The figures and chips as shown, card by card.
    QStringList figures() const;
    QStringList chips() const;
};

} // namespace corvela
