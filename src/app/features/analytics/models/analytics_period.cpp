/*
 * Converts an AnalyticsPeriod to its name, its label and its debug text, and a name back to a
 * period. Parsing compares against analyticsPeriodName, so each name is spelled in one place.
 */
#include "features/analytics/models/analytics_period.h"

#include <QDebug>

namespace corvela {

QString analyticsPeriodName(AnalyticsPeriod period) {
    return period == AnalyticsPeriod::allTime ? QStringLiteral("allTime")
                                              : QStringLiteral("thisMonth");
}

QString analyticsPeriodLabel(AnalyticsPeriod period) {
    return period == AnalyticsPeriod::allTime ? QStringLiteral("All Time")
                                              : QStringLiteral("This Month");
}

AnalyticsPeriod analyticsPeriodFromName(const std::optional<QString> &name) {
    if (name)
        for (AnalyticsPeriod period : kAnalyticsPeriods)
            if (*name == analyticsPeriodName(period)) return period;
    return AnalyticsPeriod::thisMonth;
}

QDebug operator<<(QDebug debug, AnalyticsPeriod period) {
    // The saver restores the stream's settings on return, so noquote and nospace do not carry over
    // into what the caller prints next.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "AnalyticsPeriod." << analyticsPeriodName(period);
    return debug;
}

} // namespace corvela
