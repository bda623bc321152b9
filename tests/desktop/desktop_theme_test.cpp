/*
 * Checks how a ShopAppearance becomes desktop colours, text styles, a style sheet and a cached
 * theme. The expected values are literals held in tables, so a deliberate change to a colour or
 * size has to be made here as well. No window is shown: the tests read Brand and DesktopTheme
 * values directly, and only the last one needs widgets, to look a brand up from a child.
 */
#include "core/errors.h"
#include "desktop/desktop_theme.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace corvela {
namespace {

// Changes the id alone; the colours stay those of the default appearance, so the result need not
// equal any entry of presets().
ShopAppearance withPreset(const QString &id) {
    ShopAppearance a = ShopAppearance::defaultAppearance();
    a.presetId = id;
    return a;
}

// An id that is empty, unknown or in the wrong case does not fail: it gets the same surfaces as
// forest.
TEST(DesktopThemeTest, SurfacesFollowThePresetExactly) {
    struct Row {
        const char *preset, *surface, *surfaceAlt;
    };
    const Row rows[] = {
        {"mono", "#FFFFFF", "#F2F2F2"},  {"ash", "#F1F1EF", "#E6E6E3"},   {"graphite", "#E8E8E6", "#DCDCD9"},
        {"slate", "#F0F3F6", "#E3E8EE"}, {"forest", "#F6F2EB", "#EFE8DC"}, {"honey", "#F6F2EB", "#EFE8DC"},
        {"custom", "#F6F2EB", "#EFE8DC"}, {"Slate", "#F6F2EB", "#EFE8DC"}, // case-sensitive
        {"", "#F6F2EB", "#EFE8DC"},
    };
    for (const Row &r : rows) {
        const Brand b(withPreset(QString::fromLatin1(r.preset)));
        // QColor::name() writes lower-case hex, hence toUpper() before comparing with the table.
        EXPECT_EQ(b.surface.name().toUpper(), QLatin1String(r.surface)) << r.preset;
        EXPECT_EQ(b.surfaceAlt.name().toUpper(), QLatin1String(r.surfaceAlt)) << r.preset;
    }
}

TEST(DesktopThemeTest, BrandTakesThePaletteColours) {
    // Relies on slate being the last preset; the assertion stops the test if the list is
    // reordered.
    const ShopAppearance slate = ShopAppearance::presets().back().second;
    ASSERT_EQ(slate.presetId, QStringLiteral("slate"));
    const Brand b(slate);
    EXPECT_EQ(b.primary, QColor(0x3B, 0x52, 0x66));
    EXPECT_EQ(b.secondary, QColor(0x2A, 0x38, 0x44));
    EXPECT_EQ(b.highlight, QColor(0xC7, 0xD5, 0xE2));
}

TEST(DesktopThemeTest, AccentSwatchMovesThePrimaryTowardsBlackAndWhite) {
    // In red, 0xB8 is 184: darkest keeps 55% of it (101, 0x65), and lightest closes 45% of the gap
    // to 255 (216, 0xD8).
    const AccentSwatch s = desktopTheme(ShopAppearance::defaultAppearance()).accent; // primary #B84E2F
    const std::pair<const char *, const char *> rows[] = {
        {"darkest", "#652B1A"}, {"darker", "#813721"},  {"dark", "#9C4228"},     {"normal", "#B84E2F"},
        {"light", "#C3694E"},   {"lighter", "#CD836D"}, {"lightest", "#D89E8D"},
    };
    for (const auto &[name, hex] : rows)
        EXPECT_EQ(s.shade(QString::fromLatin1(name)).name().toUpper(), QLatin1String(hex)) << name;
    // An unknown shade name yields an invalid colour instead of falling back to normal.
    EXPECT_FALSE(s.shade(QStringLiteral("mid")).isValid());
}

TEST(DesktopThemeTest, TextStylesAreManropeAtTheirSizes) {
    const DesktopTextStyles &t = desktopTheme(ShopAppearance::defaultAppearance()).text;
    struct Row {
        const DesktopTextStyle *style;
        int size, weight;
        double spacing, lineHeight;
        const char *color;
    };
    const Row rows[] = {
        {&t.display, 44, 800, -0.4, 1.1, "#243B32"},  {&t.largeTitle, 34, 800, -0.4, 1.15, "#243B32"},
        {&t.title, 28, 800, -0.4, 1.2, "#243B32"},    {&t.subtitle, 19, 700, 0, 0, "#243B32"},
        {&t.largeBody, 16, 600, 0, 0, "#243B32"},     {&t.strongBody, 14, 700, 0, 0, "#243B32"},
        {&t.body, 14, 500, 0, 0, "#243B32"},          {&t.caption, 12, 500, 0, 0, "#716F65"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.style->size, r.size);
        EXPECT_EQ(r.style->weight, r.weight);
        EXPECT_DOUBLE_EQ(r.style->letterSpacing, r.spacing);
        EXPECT_DOUBLE_EQ(r.style->lineHeight, r.lineHeight);
        EXPECT_EQ(r.style->color.name().toUpper(), QLatin1String(r.color));
        const QFont f = r.style->font();
        EXPECT_EQ(f.family(), QStringLiteral("Manrope"));
        // Sizes are pixels: a QFont sized in points would report -1 here.
        EXPECT_EQ(f.pixelSize(), r.size);
        EXPECT_EQ(f.weight(), r.weight);
    }
}

TEST(DesktopThemeTest, CacheReusesTheThemeForTheSameAppearanceObjectOnly) {
    auto a = std::make_shared<const ShopAppearance>(ShopAppearance::defaultAppearance());
    const auto first = cachedDesktopTheme(a);
    EXPECT_EQ(cachedDesktopTheme(a), first);
    auto equal = std::make_shared<const ShopAppearance>(*a);
    const auto second = cachedDesktopTheme(equal);
    // The first theme is still held, so the new one cannot reuse its address and make different
    // themes look the same.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->brand(), first->brand());
    EXPECT_EQ(cachedDesktopTheme(equal), second);
}

TEST(DesktopThemeTest, StyleSheetCarriesTheBrandAndTheDestructiveColour) {
    const DesktopTheme t = desktopTheme(ShopAppearance::defaultAppearance());
    // contains() is case-sensitive, so the sheet has to write its colours in upper-case hex.
    EXPECT_TRUE(t.styleSheet.contains(QStringLiteral("#B84E2F"))); // filled buttons
    EXPECT_TRUE(t.styleSheet.contains(QStringLiteral("#243B32"))); // checked toggles, text
    EXPECT_TRUE(t.styleSheet.contains(QStringLiteral("#BA1A1A")));
    EXPECT_EQ(t.palette.color(QPalette::Window), t.brand().surface);
}

TEST(DesktopThemeTest, BrandOfFindsTheThemeAboveAndFailsOutsideOne) {
    QWidget root;
    QWidget child(&root);
    EXPECT_THROW(Brand::of(&child), StateError);
    // A null appearance gives the theme of the default one, as the last comparison shows.
    cachedDesktopTheme(nullptr)->applyTo(&root);
    EXPECT_EQ(Brand::of(&child), Brand(ShopAppearance::defaultAppearance()));
}

} // namespace
} // namespace corvela
