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
    QFont f = desktopFont(11, 700);
    f.setPointSizeF(kTextPx * 72.0 / logicalDpiY());
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QColor Pill::fillColor() const {
    if (background_) return *background_;
    QColor c = color_;
    c.setAlphaF(0.12f);
    return c;
}

QSize Pill::sizeHint() const {
    const qreal w = QFontMetricsF(font()).horizontalAdvance(text_);
    return {int(std::ceil(w)) + 2 * kPadX, kHeight};
}

void Pill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    const QRectF r = QRectF(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(color_);
    p.drawText(r, Qt::AlignCenter, text_);
}

} // namespace corvela::desk
