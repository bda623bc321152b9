#pragma once

#include "features/analytics/models/analytics_figures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvela::desk {

// The y scale of the revenue trend: 0 to top, with a grid line and label every top / 4.
struct TrendScale {
    double top = 100;
    QList<double> ticks; // 0, top/4, ..., top

    bool operator==(const TrendScale &) const = default;
};

// No chart when there are no months or every value is exactly 0.
bool revenueTrendIsEmpty(const std::vector<MonthlyRevenue> &months);
// top = largest value x 1.2 when above 0, else 100.
TrendScale revenueTrendScale(const std::vector<MonthlyRevenue> &months);
// The left labels: each tick as whole cedis.
QStringList revenueTrendLeftLabels(const TrendScale &scale);

// The share of the track a bar fills: value / max, or 0 when max is not above 0.
double barFraction(double value, double max);
// format(value) when given, else the value rounded to a whole number (halves away from 0).
QString barValueText(double value, const std::function<QString(double)> &format);

} // namespace corvela::desk
