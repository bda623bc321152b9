/*
 * Words the change against the previous period and the delivered rate as percentages.
 */
#include "desktop/pages/reports/report_texts.h"

#include "core/formatters/formatters.h"

namespace corvela::desk {

QString deltaText(std::optional<double> delta) {
    if (!delta) return QStringLiteral("No earlier period to compare");
    // Only the plus is added here; a negative number brings its own minus sign.
    const QString sign = *delta >= 0 ? QStringLiteral("+") : QString();
    return sign + toFixedHalfAway(*delta, 1) + QStringLiteral("% vs previous period");
}

QString deliveredRateText(double rate) {
    const double percent = rate <= 1 ? rate * 100 : rate;
    return toFixedHalfAway(percent, 0) + QStringLiteral("%");
}

} // namespace corvela::desk
