#pragma once

#include <QString>

#include <optional>

namespace corvela::desk {

// "+12.5% vs previous period", "-3.0% vs previous period", or "No earlier period to
// compare" without a change.
QString deltaText(std::optional<double> delta);
// A rate of 1 or less is a fraction, above 1 a percentage: 0.85 and 85 both read "85%".
QString deliveredRateText(double rate);

} // namespace corvela::desk
