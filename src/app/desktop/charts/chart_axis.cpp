/*
 * Turns figures into the scale, labels and fractions the charts draw, holding no state between
 * calls; the left labels are made from a finished TrendScale and keep the order of its ticks.
 */
#include "desktop/charts/chart_axis.h"

#include "core/formatters/formatters.h"

#include <algorithm>

namespace corvela::desk {

bool revenueTrendIsEmpty(const std::vector<MonthlyRevenue> &months) {
    return std::all_of(months.begin(), months.end(), [](const MonthlyRevenue &m) { return m.value == 0; });
}

TrendScale revenueTrendScale(const std::vector<MonthlyRevenue> &months) {
    double max = 0;
    for (const MonthlyRevenue &m : months) max = std::max(max, m.value);
    TrendScale s;
    // A largest month of 500 gives a top of 600 and ticks at 0, 150, 300, 450 and 600.
    s.top = max > 0 ? max * 1.2 : 100;
    for (int i = 0; i <= 4; ++i) s.ticks.append(s.top * i / 4);
    return s;
}

QStringList revenueTrendLeftLabels(const TrendScale &scale) {
    QStringList out;
    for (double t : scale.ticks) out << formatCedi(t);
    return out;
}

// Testing max first avoids a division by zero, and the clamp gives a negative value an empty bar.
double barFraction(double value, double max) { return max > 0 ? std::clamp(value / max, 0.0, 1.0) : 0.0; }

QString barValueText(double value, const std::function<QString(double)> &format) {
    return format ? format(value) : toFixedHalfAway(value, 0);
}

} // namespace corvela::desk
