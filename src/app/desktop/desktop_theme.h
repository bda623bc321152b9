#pragma once

#include "features/settings/models/shop_appearance.h"

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QPalette>
#include <QString>

#include <memory>

class QWidget;

namespace corvela {

// The five shop colours every desktop control paints with.
struct Brand {
    QColor primary;    // action colour: accent, filled buttons, selection bars, chart lines
    QColor secondary;  // panel colour: navigation pane, checked toggles, highlighted tiles
    QColor highlight;  // pane selection, selected rows
    QColor surface;
    QColor surfaceAlt;

    Brand() = default;
    explicit Brand(const ShopAppearance &appearance);

    // The brand of the desktop theme in force at place (place included). A widget
    // outside every desktop theme is a programming error: StateError.
    static Brand of(const QWidget *place);

    bool operator==(const Brand &) const = default;
};

// The theme's one extension: it carries the brand to every control.
struct BrandTheme {
    Brand brand;
};

// Seven shades of the accent, made from the primary colour.
struct AccentSwatch {
    QColor darkest, darker, dark, normal, light, lighter, lightest;

    static AccentSwatch from(const QColor &primary);
    // By name: "darkest" ... "lightest"; an invalid colour for any other name.
    QColor shade(const QString &name) const;
};

struct DesktopTextStyle {
    int size = 14;
    int weight = 500;
    double letterSpacing = 0;
    double lineHeight = 0; // 0: the font's own
    QColor color;

    QFont font() const;
};

struct DesktopTextStyles {
    DesktopTextStyle display, largeTitle, title, subtitle, largeBody, strongBody, body, caption;
};

// The desktop theme for one palette: brand, accent, text styles, palette and the one
// generated style sheet. Controls choose their look through the dynamic property
// "role" (see the style sheet in desktop_theme.cpp for the list).
struct DesktopTheme {
    BrandTheme extension;
    AccentSwatch accent;
    DesktopTextStyles text;
    QPalette palette;
    QFont font;
    QString styleSheet;

    const Brand &brand() const { return extension.brand; }
    // Makes this theme the one in force on root and everything below it (its font also
    // becomes the application font).
    void applyTo(QWidget *root) const;
};

DesktopTheme desktopTheme(const ShopAppearance &appearance);

// One-entry cache keyed by the appearance object's identity (null: the forest palette).
// GUI thread only.
std::shared_ptr<const DesktopTheme> cachedDesktopTheme(const std::shared_ptr<const ShopAppearance> &appearance);

// The theme in force at place, or the forest theme outside every desktop theme.
std::shared_ptr<const DesktopTheme> desktopThemeAt(const QWidget *place);

// The widget carrying the theme in force at place (its window outside every theme).
// Windows opened over the interface hang below it, so the style sheet reaches them.
QWidget *desktopThemeRoot(QWidget *place);

// Gives a window that cannot hang below the themed widgets (a completer's list, which
// the completer takes out of its parent) the theme in force at place.
void adoptDesktopTheme(QWidget *window, const QWidget *place);

// The text styles without a widget at hand (they do not depend on the palette).
const DesktopTextStyles &desktopTextStyles();

// "Manrope" with the cedi-capable fallback behind it, at a pixel size and weight.
QFont desktopFont(int pixelSize, int weight, double letterSpacing = 0);

} // namespace corvela

Q_DECLARE_METATYPE(std::shared_ptr<const corvela::DesktopTheme>)
