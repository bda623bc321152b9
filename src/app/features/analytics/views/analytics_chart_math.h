#pragma once

#include "features/analytics/models/analytics_figures.h"
#include "features/analytics/models/analytics_period.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QPainter;
class QRect;

namespace corvela {

// The value axis of the revenue bars: 0 to top, a grid line every step.
struct RevenueScale {
    double top = 100;
    double step = 100;
    bool operator==(const RevenueScale &) const = default;
};
RevenueScale revenueScale(const QList<MonthlyRevenue> &months);
// The left label at value: the whole number when within 0.01 of a grid line, else none.
std::optional<QString> revenueAxisLabel(double value, const RevenueScale &scale);

// A key figure's change chip.
struct DeltaChip {
    QString text;
    QColor foreground;
    QColor background;
    bool operator==(const DeltaChip &) const = default;
};
// "ALL TIME", "—", "▲ 4%" or "▼ -12%" in neutral, green or red.
DeltaChip deltaChip(AnalyticsPeriod period, std::optional<double> change);

// The service entries by amount, highest first; equal amounts keep their order.
ServiceAmounts sortedServices(const ServiceAmounts &amounts);
// A share as a whole percent: part / total × 100 rounded, 0 when the total is 0.
qint64 sharePercent(double part, double total);

// The grey centred note a card shows instead of its rows.
void paintEmptyNote(QPainter &painter, const QRect &box, const QString &text);

} // namespace corvela
