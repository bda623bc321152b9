#pragma once

#include <QString>

#include <array>
#include <optional>

class QDebug;

namespace corvela {

// The period the analytics figures cover. The name is what the server is sent.
enum class AnalyticsPeriod { thisMonth, allTime };

inline constexpr std::array<AnalyticsPeriod, 2> kAnalyticsPeriods{AnalyticsPeriod::thisMonth,
                                                                  AnalyticsPeriod::allTime};

QString analyticsPeriodName(AnalyticsPeriod period);  // "thisMonth"
QString analyticsPeriodLabel(AnalyticsPeriod period); // "This Month"
// Exact match; thisMonth for anything else.
AnalyticsPeriod analyticsPeriodFromName(const std::optional<QString> &name);
// "AnalyticsPeriod.allTime"
QDebug operator<<(QDebug debug, AnalyticsPeriod period);

} // namespace corvela
