/*
 * Turns a shop's appearance into a full desktop theme and attaches it to widgets. desktopTheme
 * derives the brand colours first, then the accent shades, and from both the palette and the style
 * sheet. applyTo stores the theme as a dynamic property on a root widget, and controls find it by
 * walking up their parents to the nearest widget that has it. adoptDesktopTheme gives a window the
 * theme that holds at another place. The text styles and the fallback theme are built once and
 * shared.
 */
#include "desktop/desktop_theme.h"

#include "core/errors.h"
#include "desktop/desktop_colors.h"
#include "ui/appearance_cache.h"
#include "ui/fonts.h"
#include "ui/popup_windows.h"
#include "ui/wheel_guard.h"

#include <QApplication>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace corvela {

using namespace desk;

namespace {

// The one key under which a theme is stored and found. Its value must be a shared_ptr to a const
// DesktopTheme, since the readers convert it to exactly that type.
constexpr const char *kThemeProperty = "corvelaDesktopTheme";

// Blends two colours channel by channel: t = 0 gives from, t = 1 gives to. Adding 0.5 before the
// cut to int rounds to the nearest value, which holds because a blend with t between 0 and 1 is
// never negative. A channel of 200 blended 0.15 towards 255 is 208.25 and becomes 208.
QColor mix(const QColor &from, const QColor &to, double t) {
    auto lerp = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()),
                  lerp(from.alpha(), to.alpha()));
}

// Leaves out the alpha channel, so a translucent colour comes out opaque; rgba is the one to use
// for those.
QString hex(const QColor &c) { return c.name(QColor::HexRgb).toUpper(); }
QString rgba(const QColor &c, double alpha) {
    // The alpha is written on the 0 to 255 scale: 0.18 becomes 46 and 0.28 becomes 71. The
    // colour's own alpha is ignored.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255 + 0.5));
}

// The palette serves what the style sheet does not reach, such as parts drawn by the widget style.
// It uses the same constants as the sheet, so a colour changed in one place usually has to change
// in the other.
QPalette paletteFor(const Brand &b, const AccentSwatch &accent) {
    QPalette p;
    p.setColor(QPalette::Window, b.surface);
    p.setColor(QPalette::WindowText, kTextPrimary);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, b.surface);
    p.setColor(QPalette::Text, kTextPrimary);
    p.setColor(QPalette::PlaceholderText, kTextTertiary);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, kTextPrimary);
    p.setColor(QPalette::Highlight, accent.normal);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent.normal);
    p.setColor(QPalette::Mid, kLine);
    p.setColor(QPalette::Midlight, kLine);
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, kTextPrimary);
    // setColor without a group sets the role for all groups, so the disabled colours must come
    // after the general ones or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, kTextTertiary);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, kTextTertiary);
    p.setColor(QPalette::Disabled, QPalette::WindowText, kTextTertiary);
    return p;
}

// Roles (dynamic property "role"):
//   QPushButton: (none) standard, "filled" primary action (+ "destructive" true),
//                "toggle" pill toggle, "subtle" borderless
//   QToolButton: "command" command-bar entry, "icon" small icon button
//   QLineEdit & co: text boxes with a focus underline
//   QFrame "divider"; QLabel "secondary", "tertiary", "caption"; QMenu: menu flyouts
QString styleSheetFor(const Brand &b, const AccentSwatch &a) {
    // The fixed text and line colours are the same for every shop; what varies between shops comes
    // from the brand and the accent swatch.
    const QString text = hex(kTextPrimary), text2 = hex(kTextSecondary), text3 = hex(kTextTertiary);
    const QString line = hex(kLine), surface = hex(b.surface), surfaceAlt = hex(b.surfaceAlt);
    // Hover and press are translucent tints of the highlight colour, so they work on whatever
    // background lies below the control, and press is the stronger of the two.
    const QString hover = rgba(b.highlight, 0.18), press = rgba(b.highlight, 0.28);
    // The order of the rules matters: at equal specificity the later one wins, and a property
    // selector weighs as much as a state such as hover. The destructive rule follows the filled
    // hover and pressed rules, so a destructive button keeps its colour in those states; the
    // filled disabled rule comes later still and overrides it.
    QStringList r;
    // Border plus padding must add up to the same sum in every state of a control, or its content
    // jumps. Sideways, a standard button has 1 + 16 and with focus 2 + 15; a filled one has 0 + 17
    // and 2 + 15; a toggle has 1 + 14, checked 0 + 15 and with focus 2 + 13; a subtle one has 0 +
    // 12 and 2 + 10. At the bottom of a text box it is 1 + 7 and 2 + 6. Placeholder numbers start
    // afresh in each rule.
    r << QStringLiteral("QToolTip { background-color: #FFFFFF; color: %1; border: 1px solid %2;"
                        " border-radius: 4px; padding: 4px 8px; font-size: 12px; }").arg(text, line)
      << QStringLiteral("QLabel { color: %1; background: transparent; }").arg(text)
      << QStringLiteral("QLabel[role=\"secondary\"] { color: %1; }").arg(text2)
      << QStringLiteral("QLabel[role=\"tertiary\"] { color: %1; }").arg(text3)
      << QStringLiteral("QLabel[role=\"caption\"] { color: %1; font-size: 12px; }").arg(text2)
      << QStringLiteral("QFrame[role=\"divider\"] { background-color: %1; border: none;"
                        " min-height: 1px; max-height: 1px; }").arg(line)
      // Buttons. A focused button trades 1 px of padding for its 2 px ring so nothing moves.
      // The ring is the focus mark: no stock focus box inside it.
      << QStringLiteral("QPushButton { background-color: #FFFFFF; color: %1; border: 1px solid %2;"
                        " border-radius: 10px; padding: 6px 16px; min-height: 20px; font-size: 14px;"
                        " font-weight: 600; outline: none; }").arg(text, line)
      << QStringLiteral("QPushButton:hover { background-color: %1; }").arg(surface)
      << QStringLiteral("QPushButton:pressed { background-color: %1; }").arg(surfaceAlt)
      << QStringLiteral("QPushButton:focus { border: 2px solid %1; padding: 5px 15px; }").arg(text)
      << QStringLiteral("QPushButton:disabled { color: %1; background-color: #F7F7F5; }").arg(text3)
      << QStringLiteral("QPushButton[role=\"filled\"] { background-color: %1; color: #FFFFFF; border: none;"
                        " padding: 7px 17px; font-weight: 700; }").arg(hex(a.normal))
      << QStringLiteral("QPushButton[role=\"filled\"]:hover { background-color: %1; }").arg(hex(a.dark))
      << QStringLiteral("QPushButton[role=\"filled\"]:pressed { background-color: %1; }").arg(hex(a.darker))
      << QStringLiteral("QPushButton[role=\"filled\"][destructive=\"true\"] { background-color: %1; }")
             .arg(hex(kDestructive))
      << QStringLiteral("QPushButton[role=\"filled\"]:focus { border: 2px solid %1; padding: 5px 15px; }").arg(text)
      << QStringLiteral("QPushButton[role=\"filled\"]:disabled { background-color: %1; color: #FFFFFF; }")
             .arg(hex(a.lighter))
      << QStringLiteral("QPushButton[role=\"toggle\"] { border-radius: 16px; padding: 5px 14px; min-height: 20px; }")
      << QStringLiteral("QPushButton[role=\"toggle\"]:hover { background-color: %1; }").arg(surfaceAlt)
      << QStringLiteral("QPushButton[role=\"toggle\"]:checked { background-color: %1; color: #FFFFFF;"
                        " border: none; padding: 6px 15px; }").arg(hex(b.secondary))
      << QStringLiteral("QPushButton[role=\"toggle\"]:focus { border: 2px solid %1; padding: 4px 13px; }")
             .arg(hex(a.normal))
      << QStringLiteral("QPushButton[role=\"subtle\"] { background-color: transparent; border: none;"
                        " padding: 7px 12px; }")
      << QStringLiteral("QPushButton[role=\"subtle\"]:hover { background-color: %1; }").arg(hover)
      << QStringLiteral("QPushButton[role=\"subtle\"]:pressed { background-color: %1; }").arg(press)
      << QStringLiteral("QPushButton[role=\"subtle\"]:focus { border: 2px solid %1; padding: 5px 10px; }").arg(text)
      << QStringLiteral("QToolButton { background-color: transparent; color: %1; border: 1px solid transparent;"
                        " border-radius: 6px; padding: 5px 10px; font-size: 14px; font-weight: 600; outline: none; }").arg(text)
      << QStringLiteral("QToolButton:hover { background-color: %1; }").arg(hover)
      << QStringLiteral("QToolButton:pressed, QToolButton:checked { background-color: %1; }").arg(press)
      << QStringLiteral("QToolButton:focus { border: 1px solid %1; }").arg(text)
      << QStringLiteral("QToolButton:disabled { color: %1; }").arg(text3)
      << QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }")
      // A drop-down's arrow sits at the middle of its right end, clear of the text.
      << QStringLiteral("QPushButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: center right;"
                        " width: 10px; height: 10px; right: 2px; }")
      << QStringLiteral("QToolButton[role=\"icon\"] { padding: 4px; border-radius: 4px; }")
      // Text boxes: a grey underline that becomes a 2 px accent line with focus.
      << QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QDateEdit, QComboBox, QSpinBox, QDoubleSpinBox"
                        " { background-color: #FFFFFF; color: %1; border: 1px solid %2; border-bottom-color: %3;"
                        " border-radius: 6px; padding: 6px 10px 7px 10px; font-size: 14px;"
                        " selection-background-color: %4; selection-color: %1; }")
             .arg(text, line, hex(kTextTertiary), hex(a.lightest))
      << QStringLiteral("QLineEdit:hover, QPlainTextEdit:hover, QDateEdit:hover, QComboBox:hover"
                        " { background-color: #FCFCFB; }")
      << QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QDateEdit:focus, QComboBox:focus,"
                        " QSpinBox:focus, QDoubleSpinBox:focus { border-bottom: 2px solid %1; padding-bottom: 6px; }")
             .arg(hex(a.normal))
      << QStringLiteral("QLineEdit:disabled, QDateEdit:disabled, QComboBox:disabled { background-color: %1; color: %2; }")
             .arg(surface, text3)
      << QStringLiteral("QLineEdit[invalid=\"true\"] { border-bottom: 2px solid %1; padding-bottom: 6px; }")
             .arg(hex(kCritical))
      << QStringLiteral("QComboBox::drop-down { border: none; width: 28px; }")
      << QStringLiteral("QDateEdit::drop-down { border: none; width: 0px; }")
      << QStringLiteral("QDateEdit::down-arrow { image: none; width: 0px; }")
      // A choice must look like one: the chevron tells a combo box from a text box.
      << QStringLiteral("QComboBox::down-arrow { image: url(:/desktop/chevron_down.png); width: 16px; height: 16px; }")
      // The list opens below the box as a rounded panel, without the menu-like strips.
      << QStringLiteral("QComboBox { combobox-popup: 0; }")
      << QStringLiteral("QComboBoxPrivateContainer { background: transparent; border: none; }")
      << QStringLiteral("QComboBox QAbstractItemView { background-color: #FFFFFF; border: 1px solid %1; border-radius: 8px;"
                        " selection-background-color: %2; selection-color: %3; outline: none; padding: 4px; }")
             .arg(line, hover, text)
      // Menus and suggestion lists.
      << QStringLiteral("QMenu { background-color: #FFFFFF; border: 1px solid %1; border-radius: 8px; padding: 4px; }")
             .arg(line)
      << QStringLiteral("QMenu::item { color: %1; padding: 7px 28px 7px 12px; border-radius: 4px; font-size: 14px;"
                        " background: transparent; }").arg(text)
      << QStringLiteral("QMenu::item:selected { background-color: %1; }").arg(hover)
      << QStringLiteral("QMenu::item:disabled { color: %1; }").arg(text3)
      << QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 4px 8px; }").arg(line)
      // The completer sizes its list for a frame of 3 px a side: more would scroll.
      << QStringLiteral("QListView[role=\"suggestions\"] { background-color: #FFFFFF; border: 1px solid %1;"
                        " border-radius: 8px; padding: 2px 4px; outline: none; color: %2; font-size: 14px; }")
             .arg(line, text)
      << QStringLiteral("QListView[role=\"suggestions\"]::item { padding: 7px 10px; border-radius: 4px; }")
      << QStringLiteral("QListView[role=\"suggestions\"]::item:selected, QListView[role=\"suggestions\"]::item:hover"
                        " { background-color: %1; color: %2; }").arg(hover, text)
      // Calendar of the date picker.
      << QStringLiteral("QCalendarWidget QWidget { alternate-background-color: #FFFFFF; }")
      << QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #FFFFFF;"
                        " border-bottom: 1px solid %1; }").arg(line)
      << QStringLiteral("QCalendarWidget QToolButton { color: %1; font-weight: 700; }").arg(text)
      << QStringLiteral("QCalendarWidget QAbstractItemView { background-color: #FFFFFF; color: %1;"
                        " selection-background-color: %2; selection-color: #FFFFFF; outline: none; }")
             .arg(text, hex(a.normal))
      << QStringLiteral("QCalendarWidget QAbstractItemView:disabled { color: %1; }").arg(text3)
      << QStringLiteral("QCalendarWidget QSpinBox { padding: 2px 6px; }")
      // Time pickers look like the other text boxes.
      << QStringLiteral("QTimeEdit { background-color: #FFFFFF; color: %1; border: 1px solid %2; border-bottom-color: %3;"
                        " border-radius: 6px; padding: 6px 10px 7px 10px; font-size: 14px;"
                        " selection-background-color: %4; selection-color: %1; }")
             .arg(text, line, hex(kTextTertiary), hex(a.lightest))
      << QStringLiteral("QTimeEdit:focus { border-bottom: 2px solid %1; padding-bottom: 6px; }").arg(hex(a.normal))
      << QStringLiteral("QTimeEdit:disabled { background-color: %1; color: %2; }").arg(surface, text3)
      // Thin scroll bars.
      << QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }")
      << QStringLiteral("QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }")
      << QStringLiteral("QScrollBar::handle { background: %1; border-radius: 3px; }").arg(rgba(kTextSecondary, 0.45))
      << QStringLiteral("QScrollBar::handle:vertical { min-height: 32px; }")
      << QStringLiteral("QScrollBar::handle:horizontal { min-width: 32px; }")
      << QStringLiteral("QScrollBar::handle:hover { background: %1; }").arg(hex(kTextSecondary))
      << QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }")
      << QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
      << QStringLiteral("QScrollArea { background: transparent; border: none; }")
      << QStringLiteral("QScrollArea > QWidget > QWidget { background: transparent; }")
      << QStringLiteral("QCheckBox { color: %1; spacing: 8px; }").arg(text);
    // Qt parses the joined text as one sheet, so a syntax error in a single rule can cost the
    // styling of all. Property selectors are matched when a widget is polished: a role set later
    // shows only after the widget is polished again.
    return r.join(QLatin1Char('\n'));
}

// The first three values of a style are its pixel size, weight and letter spacing, which font()
// turns into a QFont; the last is its colour. A letter spacing of 0 leaves the font's own spacing.
// No colour here depends on the shop, so one set serves every theme.
DesktopTextStyles makeTextStyles() {
    DesktopTextStyles s;
    s.display = {44, 800, -0.4, 1.1, kTextPrimary};
    s.largeTitle = {34, 800, -0.4, 1.15, kTextPrimary};
    s.title = {28, 800, -0.4, 1.2, kTextPrimary};
    s.subtitle = {19, 700, 0, 0, kTextPrimary};
    s.largeBody = {16, 600, 0, 0, kTextPrimary};
    s.strongBody = {14, 700, 0, 0, kTextPrimary};
    s.body = {14, 500, 0, 0, kTextPrimary};
    s.caption = {12, 500, 0, 0, kTextSecondary};
    return s;
}

} // namespace

// The three main colours come from the appearance itself, while both surface colours follow from
// the preset's id.
Brand::Brand(const ShopAppearance &appearance)
    : primary(ShopAppearance::color(appearance.primaryColor)),
      secondary(ShopAppearance::color(appearance.secondaryColor)),
      highlight(ShopAppearance::color(appearance.highlightColor)) {
    const QString &id = appearance.presetId;
    // The alternate surface for any id not listed below. A new preset with its own surface needs a
    // branch here too, or its pressed buttons get this shade.
    QString alt = QStringLiteral("#EFE8DC");
    if (id == QLatin1String("mono")) alt = QStringLiteral("#F2F2F2");
    else if (id == QLatin1String("ash")) alt = QStringLiteral("#E6E6E3");
    else if (id == QLatin1String("graphite")) alt = QStringLiteral("#DCDCD9");
    else if (id == QLatin1String("slate")) alt = QStringLiteral("#E3E8EE");
    surface = ShopAppearance::color(ShopAppearance::surfaceHex(id));
    surfaceAlt = ShopAppearance::color(alt);
}

// Finds the brand of the nearest themed widget, starting with place itself. parentWidget also
// leads from a dialog to the widget it was opened for, so a dialog with a parent inside the themed
// tree is covered.
Brand Brand::of(const QWidget *place) {
    for (const QWidget *w = place; w; w = w->parentWidget()) {
        const QVariant v = w->property(kThemeProperty);
        // An invalid variant means that the property was never set on this widget. The stored
        // pointer is used without a test, so a null theme must never be stored under the key.
        if (v.isValid()) return v.value<std::shared_ptr<const DesktopTheme>>()->brand();
    }
    // Unlike desktopThemeAt there is no fallback: a null place, or a control not yet below a
    // themed widget, ends here. Callers must therefore ask only once the control has its parent.
    throw StateError(QStringLiteral("no desktop theme above this control"));
}

// Derives seven shades from one colour, in the order of the fields from darkest to lightest, with
// the colour itself in the middle. For a channel of 100 the dark side gives 55, 70 and 85, and the
// light side runs from 123 up to 170.
AccentSwatch AccentSwatch::from(const QColor &p) {
    const QColor black(0, 0, 0), white(255, 255, 255);
    return {mix(p, black, 0.45), mix(p, black, 0.30), mix(p, black, 0.15), p,
            mix(p, white, 0.15), mix(p, white, 0.30), mix(p, white, 0.45)};
}

// The names are matched exactly, including case. An unknown name gives an invalid QColor, which a
// caller can tell by isValid.
QColor AccentSwatch::shade(const QString &name) const {
    if (name == QLatin1String("darkest")) return darkest;
    if (name == QLatin1String("darker")) return darker;
    if (name == QLatin1String("dark")) return dark;
    if (name == QLatin1String("normal")) return normal;
    if (name == QLatin1String("light")) return light;
    if (name == QLatin1String("lighter")) return lighter;
    if (name == QLatin1String("lightest")) return lightest;
    return {};
}

QFont desktopFont(int pixelSize, int weight, double letterSpacing) {
    // The bundled fonts must be registered before the family is asked for, or Qt would put another
    // font in its place.
    registerBundledFonts();
    QFont f(kTextFontFamily);
    // A size in pixels matches the pixel sizes in the style sheet and does not depend on the
    // screen's point scaling.
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    // The spacing is absolute, in pixels, so -0.4 draws the letters of a large title slightly
    // closer together whatever its size.
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    // Without hinting the glyphs keep their designed shapes instead of being fitted to the pixel
    // grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont DesktopTextStyle::font() const { return desktopFont(size, weight, letterSpacing); }

const DesktopTextStyles &desktopTextStyles() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const DesktopTextStyles styles = makeTextStyles();
    return styles;
}

void DesktopTheme::applyTo(QWidget *root) const {
    // Stored before the palette, font and style sheet are set, because those send change events
    // and a control that looks up its theme while handling one must find the new theme. The
    // property holds a copy, so the root does not depend on the lifetime of this object. Each call
    // stores a new pointer, which adoptDesktopTheme then sees as a different theme.
    root->setProperty(kThemeProperty, QVariant::fromValue(std::make_shared<const DesktopTheme>(*this)));
    root->setPalette(palette);
    root->setFont(font);
    // Under a style sheet, widgets added later (toasts, dialogs, menus, tooltips) start
    // from the application font rather than their parent's; the desktop interface is the
    // only one shown, so the application font is the theme's.
    QApplication::setFont(font);
    // Restyles the root and everything below it, which is costly in a large tree.
    // DesktopApp::rebuild therefore calls applyTo only when the theme pointer has changed.
    root->setStyleSheet(styleSheet);
    // This call and the next run each time a theme is applied, not just the first time.
    finishPopupMenus();
    keepWheelForPages();
}

// The steps build on each other: the swatch needs the brand's primary colour, and the palette and
// style sheet need both. Nothing is applied to a widget here, so a theme can be built before any
// window exists.
DesktopTheme desktopTheme(const ShopAppearance &appearance) {
    DesktopTheme t;
    t.extension.brand = Brand(appearance);
    t.accent = AccentSwatch::from(t.extension.brand.primary);
    t.text = desktopTextStyles();
    t.palette = paletteFor(t.extension.brand, t.accent);
    // The body style doubles as the base font of the interface, so changing its size or weight
    // changes every control that sets no font of its own.
    t.font = t.text.body.font();
    t.styleSheet = styleSheetFor(t.extension.brand, t.accent);
    return t;
}

std::shared_ptr<const DesktopTheme> cachedDesktopTheme(const std::shared_ptr<const ShopAppearance> &appearance) {
    // DesktopApp::rebuild compares the returned pointer with the one it holds, so a different
    // pointer means a full restyle even if the colours are equal. It passes a null appearance
    // while nobody is signed in.
    return cachedForAppearance<DesktopTheme>(appearance, desktopTheme);
}

// The same walk as Brand::of, but it returns the whole theme and always finds one. Controls call
// it while painting, as ToggleSwitch does, so it must stay cheap: it reads one property per
// ancestor and copies a shared pointer.
std::shared_ptr<const DesktopTheme> desktopThemeAt(const QWidget *place) {
    for (const QWidget *w = place; w; w = w->parentWidget()) {
        const QVariant v = w->property(kThemeProperty);
        if (v.isValid()) return v.value<std::shared_ptr<const DesktopTheme>>();
    }
    // The default theme for a null place or a control outside any themed tree. It is built at the
    // first need and never freed, so it can still be used while the program shuts down.
    static const auto *forest =
        new std::shared_ptr<const DesktopTheme>(std::make_shared<const DesktopTheme>(desktopTheme(ShopAppearance::defaultAppearance())));
    return *forest;
}

// Returns the widget that carries the theme rather than the theme itself, again the nearest one,
// starting with place.
QWidget *desktopThemeRoot(QWidget *place) {
    for (QWidget *w = place; w; w = w->parentWidget())
        if (w->property(kThemeProperty).isValid()) return w;
    // With no themed ancestor the top-level window stands in; a null place gives null, so the
    // caller must test the result.
    return place ? place->window() : nullptr;
}

// Gives window the theme that holds at place, for a window that does not lie below the themed
// root. Unlike applyTo it leaves the application font alone. window must not be null, while a null
// place means the default theme.
void adoptDesktopTheme(QWidget *window, const QWidget *place) {
    const auto theme = desktopThemeAt(place);
    const QVariant held = window->property(kThemeProperty);
    // Compares pointers, not contents: a window that already holds this very theme is left as it
    // is, which makes repeated calls cheap, for instance each time the window is opened.
    if (held.isValid() && held.value<std::shared_ptr<const DesktopTheme>>() == theme) return;
    // Stores the shared pointer itself, not a copy of the theme, so the test above succeeds at the
    // next call. As in applyTo, it comes before the setters that send change events.
    window->setProperty(kThemeProperty, QVariant::fromValue(theme));
    window->setPalette(theme->palette);
    window->setFont(theme->font);
    window->setStyleSheet(theme->styleSheet);
}

} // namespace corvela
