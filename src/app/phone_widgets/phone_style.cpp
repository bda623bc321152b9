/*
 * Makes the fonts, glyph icons and style hooks that phone widgets share. The font functions
 * register the bundled fonts first, so callers need no setup.
 */
#include "phone_widgets/phone_style.h"

#include "ui/fonts.h"
#include "ui/laundry_theme.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace corvela {

QFont phoneFont(int pixelSize, int weight) {
    registerBundledFonts();
    QFont f;
    f.setFamilies({kTextFontFamily, kSymbolFontFamily});
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont phoneIconFont(int pixelSize) {
    registerBundledFonts();
    QFont f(kIconFontFamily);
    f.setPixelSize(pixelSize);
    return f;
}

QFont phoneMonoFont(int pixelSize, int weight) {
    registerBundledFonts();
    QFont f(kMonoFontFamily);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QString glyph(char16_t code) { return QString(QChar(code)); }

// The pixmap has a device pixel ratio of 2, so painting uses logical units: size 20 gives 40 by 40
// pixels, drawn on as 20 by 20.
QIcon glyphIcon(char16_t code, QColor color, int pixelSize) {
    const int side = pixelSize;
    QPixmap pixmap(2 * side, 2 * side);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(color);
    p.setFont(phoneIconFont(pixelSize));
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, glyph(code));
    return QIcon(pixmap);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Style rules that select on a property are not matched again when it changes, so the widget is
// unpolished and polished to apply the new role.
void setRole(QWidget *widget, const char *role) {
    widget->setProperty("laundryRole", QString::fromLatin1(role));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace corvela
