#pragma once

#include "core/json/json_fwd.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace corvela {

// The shop's colour palette, chosen by the owner for the whole team.
struct ShopAppearance {
    QString presetId;       // a built-in palette id or "custom"
    QString primaryColor;   // "#RRGGBB", the action colour
    QString secondaryColor; // "#RRGGBB", the panel colour
    QString highlightColor; // "#RRGGBB", shown on the panel colour
    std::int64_t revision = 0;

    // Forest at revision 0: used wherever no stored palette is available.
    static ShopAppearance defaultAppearance();
    // The built-in palettes by display label, in the order the screens list them.
    static const std::vector<std::pair<QString, ShopAppearance>> &presets();

    // ArgumentError with the user's message when the value is not acceptable; the
    // contrast and revision rules only run with checkContrast.
    void validate(bool checkContrast = true) const;

    Json toJson() const;
    // Accepts only known palette ids and well-formed colours; contrast is not checked.
    static ShopAppearance fromJson(const Json &map);

    ShopAppearance atRevision(std::int64_t newRevision) const;
    // A "custom" palette with the given colours replacing this value's.
    ShopAppearance copyWith(const std::optional<QString> &primary = std::nullopt,
                            const std::optional<QString> &secondary = std::nullopt,
                            const std::optional<QString> &highlight = std::nullopt) const;

    // "#RRGGBB" as an opaque colour; FormatError for any other text.
    static QColor color(const QString &hex);
    // WCAG 2.0 contrast ratio, 1 to 21.
    static double contrast(const QColor &a, const QColor &b);
    // Black or white, whichever contrasts more with the colour (ties go to black).
    static QColor foreground(const QColor &background);
    // The surface colour that belongs to a palette id.
    static QString surfaceHex(const QString &presetId);

    bool operator==(const ShopAppearance &) const = default;
};

} // namespace corvela
