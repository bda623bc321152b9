/*
 * Paints a tile of fixed size: a rounded square in the brand's primary colour with a white glyph
 * centred on it. The brand is looked up at each paint rather than stored.
 */
#include "desktop/controls/logo_tile.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_theme.h"

#include <QPainter>

namespace corvela::desk {

LogoTile::LogoTile(int size, int radius, int glyphSize, QWidget *parent)
    : QWidget(parent), radius_(radius), glyphSize_(glyphSize) {
    setFixedSize(size, size);
}

void LogoTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(desktopThemeAt(this)->brand().primary);
    p.drawRoundedRect(rect(), radius_, radius_);
    // Text is drawn with the pen, which was switched off for the square.
    p.setPen(Qt::white);
    p.setFont(iconFont(glyphSize_));
    p.drawText(rect(), Qt::AlignCenter, glyphText(glyphs::kLaundry));
}

} // namespace corvela::desk
