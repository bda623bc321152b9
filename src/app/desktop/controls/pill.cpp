/*
 * Draws a short text on a rounded fill and sizes itself to that text. The static helpers hold the
 * font, size and drawing rules, and the widget goes through them too, so a pill painted in a table
 * cell looks the same. A caller without a widget takes pillFont first, measures with pillSize,
 * then sets that font on the painter before paintPill.
 */
#include "desktop/controls/pill.h"

#include "desktop/desktop_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvela::desk {

namespace {
constexpr int kPadX = 10, kHeight = 22;
constexpr double kTextPx = 11.5;
} // namespace

Pill::Pill(const QString &text, const QColor &color, std::optional<QColor> background, QWidget *parent)
    : QWidget(parent), text_(text), color_(color), background_(background) {
    // Pixel sizes are whole numbers; 11.5 px goes through points at the screen's dpi.
    setFont(pillFont(this));
    // Fixed in both directions, so layouts keep the pill at its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QColor Pill::fillColor() const {
    if (background_) return *background_;
    QColor c = color_;
    c.setAlphaF(0.12f);
    return c;
}

QFont Pill::pillFont(const QPaintDevice *device) {
    // Pixel sizes are whole numbers; 11.5 px goes through points at the device's dpi.
    QFont f = desktopFont(11, 700);
    // Points are 1/72 inch: at 96 dpi this gives 11.5 * 72 / 96 = 8.625 pt. It replaces the 11 px
    // set above.
    f.setPointSizeF(kTextPx * 72.0 / device->logicalDpiY());
    return f;
}

QSizeF Pill::pillSize(const QFont &font, const QString &text) {
    const qreal w = QFontMetricsF(font).horizontalAdvance(text);
    // The text width is rounded up so that no glyph is squeezed: 30.2 becomes 31, plus 10 on each
    // side, 51 wide. The height does not depend on the font.
    return {std::ceil(w) + 2 * kPadX, double(kHeight)};
}

QSize Pill::sizeHint() const { return pillSize(font(), text_).toSize(); }

void Pill::paintPill(QPainter &p, const QRectF &r, const QString &text, const QColor &color, const QColor &fill) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A radius of half the height makes the ends full semicircles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

void Pill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setFont(font());
    paintPill(p, QRectF(rect()), text_, color_, fillColor());
}

} // namespace corvela::desk
