#pragma once

#include "features/settings/models/shop_appearance.h"

#include <QColor>
#include <QLinearGradient>
#include <QMetaType>

namespace corvela {

// The shop's colours as the phone controls read them. Every colour is derived from the
// appearance on each read, so a holder never goes stale against its palette. Text roles
// fall back to the forest colours when the shop's own do not read on the surface.
struct LaundryColors {
    ShopAppearance appearance = ShopAppearance::defaultAppearance();

    // The forest palette; what a place without a shop theme gets.
    static const LaundryColors &defaultInstance();

    QColor primary() const;
    QColor onPrimary() const;
    QColor secondary() const;
    QColor onSecondary() const;
    QColor kTertiaryColor() const;
    QColor onHighlight() const;
    QColor background() const;
    QColor kTextColor() const;
    QColor kPrimaryColor() const;
    // Left to right, both stops the panel colour, in object-bounding coordinates.
    QLinearGradient kPrimaryGradient() const;

    bool operator==(const LaundryColors &) const = default;
};

} // namespace corvela

Q_DECLARE_METATYPE(corvela::LaundryColors)
