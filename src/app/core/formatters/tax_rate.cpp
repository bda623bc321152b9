/*
 * Checks a tax percent given as a number or as typed text; the text's value goes through the
 * numeric check, so both ways share one rule.
 */
#include "core/formatters/tax_rate.h"

#include <QRegularExpression>

#include <cmath>

namespace corvela {

std::optional<double> acceptedTaxPercent(double percent) {
    if (!std::isfinite(percent) || percent < 0 || percent > 50) return std::nullopt;
    // 12.345 lies about 0.5 from a whole number of hundredths and is refused, while the small
    // tolerance forgives binary noise, as in 0.07 * 100.
    const double hundredths = std::round(percent * 100);
    // A third decimal would be rounded away unseen: refuse it.
    if (std::abs(hundredths - percent * 100) > 0.000001) return std::nullopt;
    return hundredths / 100;
}

std::optional<double> parseTaxPercentText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0.0;
    static const QRegularExpression kDecimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!kDecimal.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok) return std::nullopt;
    return acceptedTaxPercent(value);
}

} // namespace corvela
