/*
 * Paints a round button from a glyph, an optional filled circle and a rotation. The setters only
 * store a value and ask for a repaint; paintEvent then picks the colours, so theme colours are
 * looked up on each paint.
 */
#include "phone_widgets/icon_button.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

IconButton::IconButton(char16_t glyph, const QString &tooltip, QWidget *parent, int size)
    : QAbstractButton(parent), glyph_(glyph), size_(size) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(size, size);
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::setGlyph(char16_t glyph) {
    glyph_ = glyph;
    update();
}

void IconButton::setGlyphColor(QColor color) {
    color_ = color;
    update();
}

void IconButton::setFill(QColor fill) {
    fill_ = fill;
    update();
}

// Once called, the tint stays on, and the colours given to setGlyphColor() and setFill() are no
// longer used.
void IconButton::setPrimaryTint(double fillAlpha) {
    primaryTint_ = true;
    fillAlpha_ = fillAlpha;
    update();
}

void IconButton::setRotation(double degrees) {
    rotation_ = degrees;
    update();
}

void IconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const LaundryColors colors = MainAppColors::of(this);
    const QColor fill = primaryTint_ ? withAlpha(colors.kPrimaryColor(), fillAlpha_) : fill_;
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QColor color = primaryTint_ ? colors.kPrimaryColor() : color_.isValid() ? color_ : colors.kTextColor();
    p.setPen(isEnabled() ? color : withAlpha(color, 0.6));
    p.setFont(phoneIconFont(int(size_ * 0.55)));
    // The origin moves to the middle before rotating, so the glyph turns about its own centre. The
    // circle is already drawn and stays put. For a size of 40 the glyph's box then runs from -20
    // to 20.
    p.translate(rect().center() + QPointF(0.5, 0.5));
    p.rotate(rotation_);
    p.drawText(QRectF(-size_ / 2.0, -size_ / 2.0, size_, size_), Qt::AlignCenter, glyph(glyph_));
}

} // namespace corvela
