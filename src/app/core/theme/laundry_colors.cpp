/*
 * Derives each colour role from the stored appearance at the moment of the call and keeps no
 * computed colour. Primary, secondary and highlight are converted from the appearance's own
 * values, the background comes from its preset, and the "on" roles are foregrounds worked out from
 * those results. The text roles are first measured against the background and give way to a fixed
 * forest colour when the contrast is too low.
 */
#include "core/theme/laundry_colors.h"

namespace corvela {

namespace {

constexpr double kReadableContrast = 4.5;

const QColor &forestAction() {
    static const QColor c = ShopAppearance::color(QStringLiteral("#B84E2F"));
    return c;
}

const QColor &forestPanel() {
    static const QColor c = ShopAppearance::color(QStringLiteral("#243B32"));
    return c;
}

// The limit is inclusive: a contrast of exactly 4.5 keeps the colour, 4.4 gives the fallback.
QColor readableOr(const QColor &colour, const QColor &surface, const QColor &fallback) {
    return ShopAppearance::contrast(colour, surface) >= kReadableContrast ? colour : fallback;
}

} // namespace

const LaundryColors &LaundryColors::defaultInstance() {
    static const LaundryColors forest{};
    return forest;
}

QColor LaundryColors::primary() const { return ShopAppearance::color(appearance.primaryColor); }

QColor LaundryColors::onPrimary() const { return ShopAppearance::foreground(primary()); }

QColor LaundryColors::secondary() const { return ShopAppearance::color(appearance.secondaryColor); }

QColor LaundryColors::onSecondary() const { return ShopAppearance::foreground(secondary()); }

QColor LaundryColors::kTertiaryColor() const { return ShopAppearance::color(appearance.highlightColor); }

QColor LaundryColors::onHighlight() const { return ShopAppearance::foreground(kTertiaryColor()); }

QColor LaundryColors::background() const {
    return ShopAppearance::color(ShopAppearance::surfaceHex(appearance.presetId));
}

QColor LaundryColors::kTextColor() const { return readableOr(secondary(), background(), forestPanel()); }

QColor LaundryColors::kPrimaryColor() const { return readableOr(primary(), background(), forestAction()); }

QLinearGradient LaundryColors::kPrimaryGradient() const {
    QLinearGradient gradient(0, 0, 1, 0);
    // In this mode 0 to 1 spans the painted shape, so the same gradient fits any width.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, secondary());
    gradient.setColorAt(1, secondary());
    return gradient;
}

} // namespace corvela
