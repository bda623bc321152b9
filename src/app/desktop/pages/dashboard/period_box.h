#pragma once

#include "features/analytics/models/analytics_period.h"

#include <QComboBox>

namespace corvela::desk {

// The period choice of the analytics pages: "This Month" and "All Time", 150 wide.
// `chosen` fires only for the user's choice, not for setPeriod.
class PeriodBox : public QComboBox {
    Q_OBJECT
public:
    explicit PeriodBox(AnalyticsPeriod period, QWidget *parent = nullptr);
    void setPeriod(AnalyticsPeriod period);
    AnalyticsPeriod period() const;

signals:
    void chosen(AnalyticsPeriod period);
};

} // namespace corvela::desk
