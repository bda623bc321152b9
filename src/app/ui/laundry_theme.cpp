/*
 * Turns a shop's appearance into a palette, fonts and a style sheet, and puts them on a widget
 * tree. laundryTheme derives the colour scheme first, then the palette and style sheet from it.
 * applyTo leaves the colours as a property on the root, where MainAppColors::of finds them, and
 * sets up a PaletteKeeper that hands the palette to present and later descendants. That property
 * also marks where one theme ends and a nested one begins.
 */
#include "ui/laundry_theme.h"

#include "ui/appearance_cache.h"
#include "ui/fonts.h"
#include "ui/main_app_colors.h"
#include "ui/popup_windows.h"
#include "ui/wheel_guard.h"

#include <QChildEvent>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace corvela {

namespace {

// Sizes are the design's points, which are logical pixels here; radii and heights too.
constexpr int kBodySize = 14;
constexpr int kFieldLabelSize = 12;
constexpr int kHintSize = 14;
constexpr int kTitleSize = 24;
constexpr int kTitleWeight = 800;
constexpr double kTitleLetterSpacing = -0.8;
constexpr int kRaisedLabelSize = 15;
constexpr int kRaisedLabelWeight = 700;

// These four are the same for every shop; they do not follow its appearance.
const QColor kError = QColor(0xAA, 0x33, 0x25);
const QColor kOutline = QColor(0xE6, 0xE0, 0xD6);
const QColor kFieldHint = QColor(0x71, 0x6F, 0x65);
const QColor kScrollThumb = QColor(0xC9, 0xC2, 0xB6);

// HexRgb drops the alpha channel, so a translucent colour would come out opaque in the style
// sheet.
QString hex(const QColor &c) { return c.name(QColor::HexRgb).toUpper(); }

void registerSymbolFallback() {
    static bool done = false;
    if (done) return;
    done = true;
    // This has to come first: it puts the emoji face ahead of DejaVu Sans among the text family's
    // substitutes, while a substitute inserted below goes to the end of the list.
    registerBundledFonts();
    QFont::insertSubstitution(kSymbolFontFamily, QStringLiteral("DejaVu Sans"));
    // Style-sheet fonts name one family; what Manrope cannot draw (the cedi sign) then
    // comes from DejaVu Sans too.
    QFont::insertSubstitution(kTextFontFamily, QStringLiteral("DejaVu Sans"));
}

// onPrimary is worked out from the primary chosen here, so the two must change together. Surface
// and background are plain white in every scheme; the tinted screen colour is c.background(),
// which the palette and style sheet read directly.
LaundryColorScheme schemeFor(const LaundryColors &c) {
    LaundryColorScheme s;
    s.primary = c.kPrimaryColor();
    s.onPrimary = ShopAppearance::foreground(s.primary);
    s.secondary = c.secondary();
    s.onSecondary = c.onSecondary();
    s.tertiary = c.kTertiaryColor();
    s.onTertiary = c.onHighlight();
    s.error = kError;
    s.onError = Qt::white;
    s.surface = Qt::white;
    s.onSurface = c.kTextColor();
    s.background = Qt::white;
    s.onBackground = Qt::black;
    s.outline = kOutline;
    return s;
}

// setColor without a colour group sets active, inactive and disabled alike, so a disabled control
// gets no dimmer colours from here. Roles that are not set stay unresolved and come from the
// palette Qt would use otherwise.
QPalette paletteFor(const LaundryColors &c, const LaundryColorScheme &s) {
    QPalette p;
    p.setColor(QPalette::Window, c.background());
    p.setColor(QPalette::WindowText, c.kTextColor());
    p.setColor(QPalette::Base, s.surface);
    p.setColor(QPalette::AlternateBase, c.background());
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, kFieldHint);
    // Push buttons are the filled ones: the shop's raw action colour, whatever its contrast.
    p.setColor(QPalette::Button, c.primary());
    p.setColor(QPalette::ButtonText, c.onPrimary());
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::Mid, s.outline);
    return p;
}

QFont textFont() {
    QFont f;
    // Families are tried in order: the symbol family serves only the characters that the text
    // family lacks.
    f.setFamilies({kTextFontFamily, kSymbolFontFamily});
    f.setPixelSize(kBodySize);
    return f;
}

// Each arg call fills the lowest-numbered marker left, so the calls follow the numbers and not the
// places in the text: in the field rule the family is %4 and stands before the size, %3. A rule
// with a laundryRole is more specific than the plain one for its type and overrides only what it
// names, so an outlined button keeps the 20px side padding. A field's border and padding add up to
// 13px above and 15px at the side, focused (2 + 11, 2 + 13) or not (1 + 12, 1 + 14).
QString styleSheetFor(const LaundryColors &c, const LaundryColorScheme &s) {
    const QString bg = hex(c.background());
    const QString text = hex(c.kTextColor());
    const QString action = hex(c.primary());
    const QString onAction = hex(c.onPrimary());
    const QString outline = hex(s.outline);
    const QString surface = hex(s.surface);

    QStringList rules;
    rules << QStringLiteral("*[laundryRole=\"screen\"] { background-color: %1; }").arg(bg)
          << QStringLiteral("*[laundryRole=\"appBar\"] { background-color: %1; color: %2; border: none; }")
                 .arg(bg, text)
          << QStringLiteral("*[laundryRole=\"appBar\"] QLabel, *[laundryRole=\"appBar\"] QToolButton"
                            " { background-color: transparent; color: %1; border: none; }")
                 .arg(text)
          << QStringLiteral("QLabel[laundryRole=\"appBarTitle\"] { color: %1; font-family: \"Manrope\"; font-size: %2px; font-weight: %3;"
                            " qproperty-alignment: 'AlignLeft | AlignVCenter'; }")
                 .arg(text)
                 .arg(kTitleSize)
                 .arg(kTitleWeight)
          // No `color` here: it would also recolour the hint, which the palette keeps
          // apart. The focused border is thicker by a pixel; the padding gives it back.
          << QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit"
                            " { background-color: %1; border: 1px solid %2; border-radius: 14px;"
                            " padding: 12px 14px; font-family: \"%4\"; font-size: %3px; }")
                 .arg(surface, outline)
                 .arg(kHintSize)
                 .arg(kTextFontFamily)
          << QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus,"
                            " QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus"
                            " { border: 2px solid %1; padding: 11px 13px; }")
                 .arg(action)
          // Drop-down lists open below their box as rounded panels (finishPopupMenus): a plain
          // list, without the menu-like strips that a bare X server paints black.
          << QStringLiteral("QComboBox { combobox-popup: 0; }")
          << QStringLiteral("QComboBoxPrivateContainer { background: transparent; border: none; }")
          << QStringLiteral("QComboBox QAbstractItemView { background-color: %1; border: 1px solid %2; border-radius: 8px; }")
                 .arg(surface, outline)
          << QStringLiteral("QLabel[laundryRole=\"fieldLabel\"] { color: %1; font-family: \"Manrope\"; font-size: %2px; }")
                 .arg(hex(kFieldHint))
                 .arg(kFieldLabelSize)
          << QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: 16px;"
                            " min-height: 54px; padding: 0px 20px; font-family: \"%5\"; font-size: %3px; font-weight: %4; }")
                 .arg(action, onAction)
                 .arg(kRaisedLabelSize)
                 .arg(kRaisedLabelWeight)
                 .arg(kTextFontFamily)
          << QStringLiteral("QPushButton[laundryRole=\"outlined\"] { background-color: transparent; color: %1;"
                            " border: 1px solid %2; border-radius: 14px; min-height: 48px; font-family: \"Manrope\"; font-size: %3px;"
                            " font-weight: 500; }")
                 .arg(text, outline)
                 .arg(kBodySize)
          << QStringLiteral("QPushButton[laundryRole=\"fab\"] { background-color: %1; color: %2; border: none;"
                            " border-radius: 16px; min-width: 56px; min-height: 56px; padding: 0px; }")
                 .arg(action, onAction)
          << QStringLiteral("QFrame[laundryRole=\"card\"] { background-color: %1; border: none; border-radius: 18px;"
                            " margin: 0px; }")
                 .arg(surface)
          << QStringLiteral("QDialog, *[laundryRole=\"dialog\"] { background-color: %1; border-radius: 24px; }").arg(bg)
          // Menus are rounded windows like the dialogs (their corners: ui/popup_windows).
          << QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; border-radius: 8px; padding: 6px 4px; }")
                 .arg(surface, outline)
          << QStringLiteral("QMenu::item { color: %1; padding: 10px 24px 10px 14px; border-radius: 6px;"
                            " font-family: \"%3\"; font-size: %2px; background: transparent; }")
                 .arg(text)
                 .arg(kBodySize)
                 .arg(kTextFontFamily)
          << QStringLiteral("QMenu::item:selected { background-color: rgba(%1, %2, %3, 26); }")
                 .arg(c.primary().red())
                 .arg(c.primary().green())
                 .arg(c.primary().blue())
          << QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 4px 8px; }").arg(outline)
          << QStringLiteral("*[laundryRole=\"bottomSheet\"] { background-color: %1; border-top-left-radius: 24px;"
                            " border-top-right-radius: 24px; }")
                 .arg(bg)
          << QStringLiteral("*[laundryRole=\"dragHandle\"] { background-color: %1; border-radius: 2px;"
                            " min-width: 32px; max-width: 32px; min-height: 4px; max-height: 4px; }")
                 .arg(outline)
          << QStringLiteral("*[laundryRole=\"divider\"] { background-color: %1; border: none;"
                            " min-height: 1px; max-height: 1px; }")
                 .arg(outline)
          // Thin overlay-like scroll bars: a rounded thumb, no arrows, no track.
          << QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0px; border: none; }"
                            " QScrollBar:horizontal { background: transparent; height: 6px; margin: 0px 2px; border: none; }"
                            " QScrollBar::handle { background: %1; border-radius: 3px; }"
                            " QScrollBar::handle:vertical { min-height: 32px; }"
                            " QScrollBar::handle:horizontal { min-width: 32px; }"
                            " QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }"
                            " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                 .arg(hex(kScrollThumb));
    return rules.join(QLatin1Char('\n'));
}

// Under a style sheet Qt stops handing palettes down (every widget starts again from the
// application palette), which would lose the hint colour and the text roles. This puts
// the theme's palette on each widget of the subtree as it arrives, and the font on child
// windows, which never inherit it. Subtrees under a theme of their own are left to that
// theme's keeper.
class PaletteKeeper : public QObject {
public:
    // applyTo looks the earlier keeper up by this name in order to replace it.
    static constexpr const char *kName = "corvelaLaundryPaletteKeeper";

    // The root owns the keeper, which goes away with it. The subtree that already exists is
    // adopted at once; later arrivals come through eventFilter.
    PaletteKeeper(QWidget *root, const QPalette &palette, const QFont &font)
        : QObject(root), root_(root), palette_(palette), font_(font) {
        setObjectName(QString::fromLatin1(kName));
        adopt(root);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::ChildAdded) return false;
        auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
        // A widget keeps this filter after it moves under another theme or gets its own. Asking
        // for the owner at each event stops this keeper from painting over the other theme's
        // palette.
        if (child && ownerOf(static_cast<QWidget *>(watched)) == root_) adopt(child);
        // The event is only observed; the watched widget must still receive it.
        return false;
    }

private:
    // The nearest widget with the colours property, w included, is the root of the theme in force.
    // The walk goes through parentWidget, so it crosses from a dialog to the window that owns it.
    static QWidget *ownerOf(QWidget *w) {
        for (; w; w = w->parentWidget())
            if (w->property(MainAppColors::kPropertyName).isValid()) return w;
        return nullptr;
    }

    // Works down the whole subtree, since ChildAdded reaches only the direct parent and a widget
    // may arrive with children of its own. Adopting a widget twice does no harm: Qt moves a filter
    // that is already installed instead of adding it again.
    void adopt(QWidget *w) {
        // Another theme's root ends the descent, so nothing below it is touched either.
        if (w != root_ && w->property(MainAppColors::kPropertyName).isValid()) return;
        w->installEventFilter(this);
        w->setPalette(palette_);
        if (w != root_ && w->isWindow()) w->setFont(font_); // windows do not inherit fonts
        for (QObject *child : w->children())
            if (auto *cw = qobject_cast<QWidget *>(child)) adopt(cw);
    }

    QPointer<QWidget> root_;
    QPalette palette_;
    QFont font_;
};

} // namespace

// Can be called again on the same root to change its theme. The property has to be there before
// children are added, because the keeper's ownerOf check relies on it.
void LaundryTheme::applyTo(QWidget *root) const {
    root->setProperty(MainAppColors::kPropertyName, QVariant::fromValue(colors));
    // Two keepers on one root would both set palettes on each new child. Deleting the old one also
    // removes its filters; the first time none is found and deleting null does nothing. Only
    // direct children are searched, so the keepers of nested themes stay.
    delete root->findChild<QObject *>(QString::fromLatin1(PaletteKeeper::kName), Qt::FindDirectChildrenOnly);
    new PaletteKeeper(root, palette, font);
    root->setFont(font);
    root->setAutoFillBackground(true);
    root->setStyleSheet(styleSheet);
    // This installs one filter for the whole application on the first call and returns early
    // afterwards, so calling it for each themed root costs nothing.
    finishPopupMenus();
    keepWheelForPages();
}

// The steps build on each other: fallbacks are registered before a font is made, the scheme needs
// the colours, and the palette and style sheet need both. The title font starts as a copy of the
// text font, so it keeps the same families.
LaundryTheme laundryTheme(const ShopAppearance &appearance) {
    registerSymbolFallback();
    LaundryTheme theme;
    theme.colors = LaundryColors{appearance};
    theme.scheme = schemeFor(theme.colors);
    theme.scaffoldBackground = theme.colors.background();
    theme.palette = paletteFor(theme.colors, theme.scheme);
    theme.font = textFont();
    theme.appBarTitleFont = theme.font;
    theme.appBarTitleFont.setPixelSize(kTitleSize);
    theme.appBarTitleFont.setWeight(QFont::Weight(kTitleWeight));
    theme.appBarTitleFont.setLetterSpacing(QFont::AbsoluteSpacing, kTitleLetterSpacing);
    theme.styleSheet = styleSheetFor(theme.colors, theme.scheme);
    return theme;
}

// laundryTheme runs only when the appearance object differs from the last one. A theme that a
// caller still holds stays alive after the cache has moved on to another.
std::shared_ptr<const LaundryTheme> cachedLaundryTheme(const std::shared_ptr<const ShopAppearance> &appearance) {
    return cachedForAppearance<LaundryTheme>(appearance, laundryTheme);
}

} // namespace corvela
