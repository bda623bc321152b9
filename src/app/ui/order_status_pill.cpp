/*
 * Draws an order status as a rounded label whose size follows its text. The constructor sets the
 * font on the widget, so sizeHint measures with the same font that paintEvent draws with.
 */
#include "ui/order_status_pill.h"

#include "features/orders/models/status_pill_colors.h"
#include "ui/fonts.h"

#include <QPainter>

namespace corvela {

OrderStatusPill::OrderStatusPill(OrderStatus status, QWidget *parent) : QWidget(parent), status_(status) {
    // The faces must be registered before the font is used, or the text would be measured in a
    // substitute.
    registerBundledFonts();
    QFont f(kTextFontFamily);
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(orderStatusName(status));
}

QSize OrderStatusPill::sizeHint() const {
    // A name 60 wide in a font 16 high gives 84 by 28.
    return {fontMetrics().horizontalAdvance(orderStatusName(status_)) + 24, fontMetrics().height() + 12};
}

void OrderStatusPill::paintEvent(QPaintEvent *) {
    const StatusPillColors colors = statusPillColors(status_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.background);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setPen(colors.foreground);
    p.drawText(rect(), Qt::AlignCenter, orderStatusName(status_));
}

} // namespace corvela
