/*
 * Checks how a shop's three chosen colours become a theme, and how that theme reaches widgets.
 * LaundryColors keeps the raw colours beside readable variants, laundryTheme turns them into a
 * scheme, palette and font, and applyTo puts the result on a widget tree. Later tests render such
 * a tree to an image and read pixels, palettes and fonts back. The last two cover the cache of the
 * built theme and the lookup of the colours that apply to a given widget.
 */
#include "ui/laundry_theme.h"
#include "ui/main_app_colors.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace corvela;

namespace {

// Gives text so that a failure prints a readable colour. Alpha is left out, so colours that differ
// only in transparency compare equal.
std::string hex(const QColor &c) { return c.name(QColor::HexRgb).toUpper().toStdString(); }

ShopAppearance custom(const char *primary, const char *secondary, const char *highlight) {
    return ShopAppearance{QStringLiteral("custom"), QString::fromLatin1(primary), QString::fromLatin1(secondary),
                          QString::fromLatin1(highlight), 0};
}

// An unknown id marks the test as failed but still returns the default appearance, so the caller
// can run to its end.
ShopAppearance preset(const char *id) {
    for (const auto &[label, a] : ShopAppearance::presets())
        if (a.presetId == QLatin1String(id)) return a;
    ADD_FAILURE() << id;
    return ShopAppearance::defaultAppearance();
}

// Holds only the expected readable roles and surface; the raw roles are compared with the
// appearance itself.
struct ColorsCase {
    const char *name;
    ShopAppearance appearance;
    const char *kPrimaryColor;
    const char *kTextColor;
    const char *background;
};

TEST(LaundryColors, ReadableRolesFallBackToForestAndSurfaceFollowsPalette) {
    // The surface follows the preset and not the three colours: the custom rows stay on cream
    // #F6F2EB whatever their highlight, while mono and slate bring their own. White as an action
    // colour cannot be read on cream, so its readable role becomes #B84E2F.
    const ColorsCase cases[] = {
        {"forest", ShopAppearance::defaultAppearance(), "#B84E2F", "#243B32", "#F6F2EB"},
        {"mono", preset("mono"), "#111111", "#1C1C1C", "#FFFFFF"},
        {"slate", preset("slate"), "#3B5266", "#2A3844", "#F0F3F6"},
        {"custom on cream", custom("#1B4D8C", "#3A2E5C", "#FFFFFF"), "#1B4D8C", "#3A2E5C", "#F6F2EB"},
        {"white action", custom("#FFFFFF", "#243B32", "#F5C8AE"), "#B84E2F", "#243B32", "#F6F2EB"},
        {"light panel", custom("#B84E2F", "#D9D4CC", "#000000"), "#B84E2F", "#243B32", "#F6F2EB"},
        // Just under 4.5:1 on cream: the shop's own colours give way.
        {"borderline", custom("#C0583A", "#6F7A74", "#FFFFFF"), "#B84E2F", "#243B32", "#F6F2EB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LaundryColors colors{c.appearance};
        EXPECT_EQ(hex(colors.kPrimaryColor()), std::string(c.kPrimaryColor));
        EXPECT_EQ(hex(colors.kTextColor()), std::string(c.kTextColor));
        EXPECT_EQ(hex(colors.background()), std::string(c.background));
        // The raw roles always stay the shop's own.
        EXPECT_EQ(hex(colors.primary()), c.appearance.primaryColor.toUpper().toStdString());
        // hex() writes capitals, so the shop's own text is raised to capitals before comparing.
        EXPECT_EQ(hex(colors.secondary()), c.appearance.secondaryColor.toUpper().toStdString());
        EXPECT_EQ(hex(colors.kTertiaryColor()), c.appearance.highlightColor.toUpper().toStdString());
    }
    EXPECT_EQ(LaundryColors::defaultInstance().appearance, ShopAppearance::defaultAppearance());
}

// Each foreground is black or white, whichever suits the colour below it: white on #B84E2F and
// #243B32, black on the light highlight and on the light panel #D9D4CC.
TEST(LaundryColors, ForegroundsAndGradientDeriveFromTheShopColours) {
    const LaundryColors forest = LaundryColors::defaultInstance();
    EXPECT_EQ(hex(forest.onPrimary()), std::string("#FFFFFF"));
    EXPECT_EQ(hex(forest.onSecondary()), std::string("#FFFFFF"));
    EXPECT_EQ(hex(forest.onHighlight()), std::string("#000000"));

    // A panel colour too light for text still paints the panels.
    const LaundryColors light{custom("#B84E2F", "#D9D4CC", "#000000")};
    EXPECT_EQ(hex(light.onSecondary()), std::string("#000000"));
    // The end points are in unit coordinates and run from left to right. Both stops hold the same
    // raw panel colour, so the gradient paints a flat #D9D4CC and not the readable fallback
    // #243B32.
    const QLinearGradient g = light.kPrimaryGradient();
    EXPECT_EQ(g.start(), QPointF(0, 0));
    EXPECT_EQ(g.finalStop(), QPointF(1, 0));
    ASSERT_EQ(g.stops().size(), 2);
    for (const auto &stop : g.stops()) EXPECT_EQ(hex(stop.second), std::string("#D9D4CC"));
}

TEST(LaundryTheme, SchemeAndPaletteSplitRawActionFromReadableAccent) {
    // White action colour, as the server may send it: buttons stay white with black
    // labels, every accent that must read on the surface falls back to forest.
    const LaundryTheme t = laundryTheme(custom("#FFFFFF", "#D9D4CC", "#000000"));
    EXPECT_EQ(hex(t.scheme.primary), std::string("#B84E2F"));
    EXPECT_EQ(hex(t.scheme.onPrimary), std::string("#FFFFFF"));
    EXPECT_EQ(hex(t.palette.color(QPalette::Highlight)), std::string("#B84E2F"));
    EXPECT_EQ(hex(t.palette.color(QPalette::Link)), std::string("#B84E2F"));
    // The Button role takes the raw action colour while scheme.primary above takes the readable
    // one, so code that paints a button must pair Button with ButtonText and not with onPrimary.
    EXPECT_EQ(hex(t.palette.color(QPalette::Button)), std::string("#FFFFFF"));
    EXPECT_EQ(hex(t.palette.color(QPalette::ButtonText)), std::string("#000000"));
    EXPECT_EQ(hex(t.scheme.secondary), std::string("#D9D4CC"));
    EXPECT_EQ(hex(t.scheme.onSecondary), std::string("#000000"));
    // Text on the surface cannot use the light panel colour, although scheme.secondary keeps it
    // for the panels.
    EXPECT_EQ(hex(t.scheme.onSurface), std::string("#243B32"));
    EXPECT_EQ(hex(t.palette.color(QPalette::WindowText)), std::string("#243B32"));
    EXPECT_EQ(hex(t.palette.color(QPalette::Text)), std::string("#243B32"));
    EXPECT_EQ(hex(t.palette.color(QPalette::Window)), std::string("#F6F2EB"));
    EXPECT_EQ(hex(t.scaffoldBackground), std::string("#F6F2EB"));
    EXPECT_EQ(hex(t.scheme.error), std::string("#AA3325"));
    EXPECT_EQ(hex(t.scheme.outline), std::string("#E6E0D6"));
    // The fallbacks do not overwrite the appearance; the theme still carries the colours as they
    // were given.
    EXPECT_EQ(t.colors.appearance.primaryColor.toStdString(), "#FFFFFF");
}

// A phone-like tree: app bar with its title, a field, a filled and an outlined button.
struct Sample {
    // Declared first, so it exists when the members below name it as their parent. As the parent
    // it deletes them, so the pointers must not be deleted separately.
    QWidget root;
    QWidget *appBar = new QWidget(&root);
    QLabel *title = new QLabel(QStringLiteral("Orders GH\u20B5"), appBar);
    QLabel *fieldLabel = new QLabel(QStringLiteral("Customer name"), &root);
    QLineEdit *field = new QLineEdit(&root);
    QPushButton *filled = new QPushButton(QStringLiteral("Save order"), &root);
    QPushButton *outlined = new QPushButton(QStringLiteral("Cancel"), &root);

    explicit Sample(const LaundryTheme &theme) {
        // The style sheet picks widgets by this dynamic property. It is set before applyTo because
        // Qt does not restyle a widget by itself when a property used in a selector changes later.
        appBar->setProperty("laundryRole", QStringLiteral("appBar"));
        // Lets a plain QWidget paint the background that the style sheet gives it.
        appBar->setAttribute(Qt::WA_StyledBackground);
        title->setProperty("laundryRole", QStringLiteral("appBarTitle"));
        // The font is set on the label itself; the checks on size, weight and spacing later
        // confirm that the style sheet leaves it in force.
        title->setFont(theme.appBarTitleFont);
        fieldLabel->setProperty("laundryRole", QStringLiteral("fieldLabel"));
        field->setPlaceholderText(QStringLiteral("e.g. Ama Mensah"));
        outlined->setProperty("laundryRole", QStringLiteral("outlined"));
        auto *barLayout = new QVBoxLayout(appBar);
        barLayout->addWidget(title);
        auto *layout = new QVBoxLayout(&root);
        layout->addWidget(appBar);
        layout->addWidget(fieldLabel);
        layout->addWidget(field);
        layout->addWidget(filled);
        layout->addWidget(outlined);
        // The stretch takes the spare height, so the buttons keep their natural heights, which the
        // test compares with the minimums.
        layout->addStretch(1);
        theme.applyTo(&root);
        root.resize(360, 420);
    }
};

TEST(LaundryTheme, StyleSheetPaintsTheRolesOnWidgets) {
    const struct {
        const char *name;
        ShopAppearance appearance;
        const char *button;
        const char *buttonLabel;
    } cases[] = {
        {"forest", ShopAppearance::defaultAppearance(), "#B84E2F", "#FFFFFF"},
        {"white-action", custom("#FFFFFF", "#243B32", "#F5C8AE"), "#FFFFFF", "#000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LaundryTheme t = laundryTheme(c.appearance);
        Sample s(t);
        // Created after applyTo has run, to show that the theme also reaches widgets that were not
        // in the tree at that time.
        auto *late = new QLabel(QStringLiteral("Added later"), &s.root);
        s.root.layout()->addWidget(late);
        // Renders the tree without showing it, and brings layout and styling up to date first. The
        // positions, heights and palettes below are therefore read after this call.
        const QImage shot = s.root.grab().toImage();
        // Saves the rendering for viewing when the variable names a directory. The result of
        // saving is not checked, so a wrong path does not fail the test.
        if (const QString dir = qEnvironmentVariable("CORVELA_THEME_SNAPSHOT_DIR"); !dir.isEmpty())
            shot.save(dir + QStringLiteral("/theme_%1.png").arg(QLatin1String(c.name)));

        // Widget positions are in logical units and the image is in device pixels: at a ratio of
        // 2, the point (180, 200) is read at (360, 400). The centre must not fall on a letter, so
        // changing a button's text can change the colour found.
        const auto pixelAt = [&](const QWidget *w) {
            return hex(shot.pixelColor(w->mapTo(&s.root, w->rect().center()) * shot.devicePixelRatio()));
        };
        EXPECT_EQ(pixelAt(s.filled), c.button);
        EXPECT_EQ(hex(s.filled->palette().color(QPalette::ButtonText)), c.buttonLabel);
        EXPECT_GE(s.filled->height(), 54);
        EXPECT_GE(s.outlined->height(), 48);
        EXPECT_EQ(hex(s.outlined->palette().color(QPalette::ButtonText)), std::string("#243B32"));
        // Two pixels from the left edge lies within the layout's margin, where no child covers the
        // root's own background.
        EXPECT_EQ(hex(shot.pixelColor(2, shot.height() - 2)), std::string("#F6F2EB"));
        EXPECT_EQ(hex(s.title->palette().color(QPalette::WindowText)), std::string("#243B32"));
        EXPECT_EQ(s.title->font().pixelSize(), 24);
        EXPECT_EQ(s.title->font().weight(), QFont::ExtraBold);
        // Stored in 26.6 fixed point.
        EXPECT_NEAR(s.title->font().letterSpacing(), -0.8, 1.0 / 64);
        EXPECT_EQ(hex(s.fieldLabel->palette().color(QPalette::WindowText)), std::string("#716F65"));
        // The placeholder has a muted colour of its own; the next check makes sure that typed text
        // keeps the normal text colour.
        EXPECT_EQ(hex(s.field->palette().color(QPalette::PlaceholderText)), std::string("#716F65"));
        EXPECT_EQ(hex(s.field->palette().color(QPalette::Text)), std::string("#243B32"));
        EXPECT_EQ(pixelAt(s.field), std::string("#FFFFFF"));
        // Style sheets cut Qt's palette inheritance; widgets added afterwards still get the theme.
        EXPECT_EQ(hex(late->palette().color(QPalette::WindowText)), std::string("#243B32"));
        EXPECT_EQ(late->font().families().join(u',').toStdString(), "Manrope,LaundrySymbols");
        // A dialog is a window of its own but still takes the theme through its parent. It is
        // declared after s and so destroyed first, which removes it from root before root deletes
        // its children.
        QDialog dialog(&s.root);
        EXPECT_EQ(hex(dialog.palette().color(QPalette::Window)), std::string("#F6F2EB"));
        EXPECT_EQ(dialog.font().families().join(u',').toStdString(), "Manrope,LaundrySymbols");
    }
}

TEST(LaundryTheme, TextFontFallsBackForTheCediSign) {
    const LaundryTheme t = laundryTheme(ShopAppearance::defaultAppearance());
    EXPECT_EQ(t.font.families().join(u',').toStdString(), "Manrope,LaundrySymbols");

    // Glyph runs exist only once the text has been laid out, hence the begin, create and end calls
    // even for a single line.
    QTextLayout layout(QStringLiteral("GH\u20B5 12.00"), t.font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool cediDrawn = false;
    // Qt gives a separate run for each font it really used. Runs in Manrope are skipped; another
    // run must come from DejaVu Sans, which the family list above does not name. If no such run
    // exists, cediDrawn stays false and the test fails.
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        if (raw.familyName() == QLatin1String("Manrope")) continue;
        cediDrawn = raw.supportsCharacter(QChar(0x20B5));
        EXPECT_EQ(raw.familyName().toStdString(), "DejaVu Sans");
    }
    EXPECT_TRUE(cediDrawn);
}

// The key is the identity of the object and not its value: twin holds the same colours as a but
// still causes a new build. Both stay alive throughout the test, so their addresses differ.
TEST(CachedLaundryTheme, RebuildsOnlyForAnotherAppearanceObject) {
    const auto a = std::make_shared<const ShopAppearance>(preset("honey"));
    const auto twin = std::make_shared<const ShopAppearance>(*a);

    const auto first = cachedLaundryTheme(a);
    EXPECT_EQ(cachedLaundryTheme(a), first);
    EXPECT_EQ(first->colors.appearance, *a);

    const auto second = cachedLaundryTheme(twin);
    EXPECT_NE(second, first);
    EXPECT_EQ(cachedLaundryTheme(twin), second);
    // One entry only: going back to the first object builds again.
    EXPECT_NE(cachedLaundryTheme(a), first);

    // A null appearance is allowed and gives the default colours.
    EXPECT_EQ(cachedLaundryTheme(nullptr)->colors, LaundryColors::defaultInstance());
}

TEST(MainAppColors, FindsTheNearestAppliedThemeOrForest) {
    QWidget bare;
    auto *bareChild = new QWidget(&bare);
    // A tree without any theme gives the default colours, as does a null widget below, so callers
    // need no check of their own.
    EXPECT_EQ(MainAppColors::of(bareChild), LaundryColors::defaultInstance());
    EXPECT_EQ(MainAppColors::of(nullptr), LaundryColors::defaultInstance());

    QWidget root;
    laundryTheme(preset("rose")).applyTo(&root);
    // Both widgets are created after the theme was applied, and leaf is two levels down, so the
    // lookup has to go up through the parents.
    auto *inner = new QWidget(&root);
    auto *leaf = new QLabel(inner);
    EXPECT_EQ(MainAppColors::of(leaf).appearance, preset("rose"));
    EXPECT_EQ(MainAppColors::of(&root).appearance, preset("rose"));

    laundryTheme(preset("slate")).applyTo(inner);
    // Two themes now lie above leaf, rose on root and slate on inner, and the nearer one wins.
    EXPECT_EQ(MainAppColors::of(leaf).appearance, preset("slate"));
    EXPECT_EQ(hex(MainAppColors::of(leaf).background()), std::string("#F0F3F6"));

    // The outer theme leaves the inner subtree alone, even for widgets added later.
    auto *lateLeaf = new QLabel(inner);
    EXPECT_EQ(hex(lateLeaf->palette().color(QPalette::Window)), std::string("#F0F3F6"));
    EXPECT_EQ(hex(leaf->palette().color(QPalette::Window)), std::string("#F0F3F6"));
    // Applying a theme to inner must not change its parent: root keeps the cream surface.
    EXPECT_EQ(hex(root.palette().color(QPalette::Window)), std::string("#F6F2EB"));

    // The shop changes its colours: the root is themed again and nothing keeps the old palette.
    laundryTheme(preset("mono")).applyTo(&root);
    auto *afterChange = new QLabel(&root);
    EXPECT_EQ(MainAppColors::of(afterChange).appearance, preset("mono"));
    EXPECT_EQ(hex(afterChange->palette().color(QPalette::Window)), std::string("#FFFFFF"));
    // Theming root again stops at inner, which has a theme of its own: lateLeaf stays slate while
    // the new child of root turns to mono.
    EXPECT_EQ(hex(lateLeaf->palette().color(QPalette::Window)), std::string("#F0F3F6"));
}

} // namespace
