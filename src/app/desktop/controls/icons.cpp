/*
 * Draws icons as text in an icon font, so a glyph can take any size and colour.
 */
#include "desktop/controls/icons.h"

#include "ui/fonts.h"

#include <QPainter>
#include <QPixmap>

namespace corvela::desk {

QFont iconFont(int pixelSize) {
    // The font must be registered before its family name can be found.
    registerBundledFonts();
    QFont f(kIconFontFamily);
    f.setPixelSize(pixelSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString glyphText(char16_t code) { return QString(QChar(code)); }

QIcon glyphIcon(char16_t code, const QColor &color, int size, int gap) {
    QIcon icon;
    // One pixmap for each pixel ratio: size 16 with gap 8 gives 24x16 and 48x32 pixels, both
    // painted in the same logical coordinates.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pm(QSize(int((size + gap) * ratio), int(size * ratio)));
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(iconFont(size));
        p.setPen(color);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyphText(code));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace corvela::desk
