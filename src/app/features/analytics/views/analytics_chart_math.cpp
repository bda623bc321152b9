/*
 * Holds the arithmetic and wording behind the analytics charts as free functions without shared
 * state, plus the painter of the empty note. revenueScale() fixes the top and step of the axis,
 * and revenueAxisLabel() must be given that same scale to find its grid lines.
 */
#include "features/analytics/views/analytics_chart_math.h"

#include "core/formatters/formatters.h"
#include "phone_widgets/phone_style.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvela {

RevenueScale revenueScale(const QList<MonthlyRevenue> &months) {
    // Starting from 0 leaves an empty list at 0, and the floor of 100 below still gives it an
    // axis.
    double largest = 0;
    for (const MonthlyRevenue &m : months) largest = std::max(largest, m.value);
    RevenueScale scale;
    // A fifth of headroom stays above the tallest bar: a largest value of 1000 gives top 1200 and,
    // being over 600 but not over 1500, step 200.
    scale.top = std::max(largest * 1.2, 100.0);
    scale.step = scale.top > 1500 ? 500 : scale.top > 600 ? 200 : 100;
    return scale;
}

std::optional<QString> revenueAxisLabel(double value, const RevenueScale &scale) {
    const double nearest = std::round(value / scale.step) * scale.step;
    if (std::abs(value - nearest) > 0.01) return std::nullopt;
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

DeltaChip deltaChip(AnalyticsPeriod period, std::optional<double> change) {
    static const QColor neutralInk(0x71, 0x6F, 0x65), neutralFill(0xF2, 0xF4, 0xF6);
    if (period == AnalyticsPeriod::allTime) return {QStringLiteral("ALL TIME"), neutralInk, neutralFill};
    if (!change) return {QStringLiteral("\u2014"), neutralInk, neutralFill};
    const bool up = *change >= 0;
    // Half away from zero, with the sign kept: -0.4 reads "-0".
    QString number = toFixedHalfAway(*change, 0);
    if (!up && !number.startsWith(QLatin1Char('-'))) number.prepend(QLatin1Char('-'));
    const QString text = (up ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) + number + QStringLiteral("%");
    if (up) return {text, QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9)};
    return {text, QColor(0xBA, 0x1A, 0x1A), QColor(0xFF, 0xEB, 0xEE)};
}

ServiceAmounts sortedServices(const ServiceAmounts &amounts) {
    ServiceAmounts sorted = amounts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return sorted;
}

qint64 sharePercent(double part, double total) {
    // Keeps the division off a zero total. 1 of 3 gives 33.33 and reads 33, so shares rounded one
    // by one need not add up to 100.
    if (total == 0) return 0;
    return toFixedHalfAway(part / total * 100, 0).toLongLong();
}

void paintEmptyNote(QPainter &painter, const QRect &box, const QString &text) {
    painter.setPen(kMutedGrey);
    painter.setFont(phoneFont(14, 600));
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace corvela
