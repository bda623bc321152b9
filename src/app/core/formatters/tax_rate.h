#pragma once

#include <QString>

#include <optional>

namespace corvela {

// The shop's tax rate as a percent: from 0 to 50, with at most two decimals. Gives the
// percent on two decimals, or nothing when the value breaks the rule.
std::optional<double> acceptedTaxPercent(double percent);

// A typed percent ("12.5", "1e1", "" for none): the accepted percent, or nothing when the
// text is not a finite decimal number or breaks the rule.
std::optional<double> parseTaxPercentText(const QString &text);

} // namespace corvela
