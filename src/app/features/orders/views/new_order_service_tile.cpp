/*
 * Paints a service button by hand: icon above, label below, and a badge in the upper right corner
 * when it is on. A click does not change the state here; the owner has to answer clicked() and
 * call setSelected(), which stores the value and asks for a repaint.
 */
#include "features/orders/views/new_order_service_tile.h"

#include "features/customers/views/sheet_parts.h"
#include "features/orders/models/order_item_icon.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

char16_t serviceGlyph(ServiceType service) {
    return char16_t(orderItemIconCodePoint(orderItemIconFor(service)));
}

NewOrderServiceTile::NewOrderServiceTile(ServiceType service, QWidget *parent)
    : QAbstractButton(parent), service_(service) {
    setObjectName(QStringLiteral("service-") + serviceTypeName(service));
    setText(serviceTypeLabel(service));
    setAccessibleName(serviceTypeLabel(service));
    setCursor(Qt::PointingHandCursor);
    // Room for two label lines grows with the text scale while the other 52 stay fixed: scale 1
    // gives 78, scale 1.5 gives 91.
    setFixedHeight(int(52 + 2 * 13 * PhonePlatform::instance().textScale()));
}

void NewOrderServiceTile::setSelected(bool on) {
    selected_ = on;
    update();
}

// Passes on the height fixed in the constructor, which keeps the hint in step with the text scale
// used there.
QSize NewOrderServiceTile::sizeHint() const { return {140, height()}; }

void NewOrderServiceTile::paintEvent(QPaintEvent *) {
    const LaundryColors colors = MainAppColors::of(this);
    QPainter p(this);
    const QRectF box = paintChoiceBox(p, rect(), selected_ ? colors.secondary() : QColor(Qt::white),
                                      selected_ ? QPen(colors.primary(), 2) : QPen(QColor(0xE6, 0xE0, 0xD6), 1));
    const QColor ink = selected_ ? colors.onSecondary() : kMutedGrey;
    p.setPen(ink);
    p.setFont(phoneIconFont(24));
    p.drawText(QRectF(box.left(), box.top() + 10, box.width(), 28), Qt::AlignCenter, glyph(serviceGlyph(service_)));
    p.setFont(phoneFont(13, 700));
    // Starts below the icon and takes the remaining height less 4, so the extra room from a larger
    // text scale goes to the label.
    p.drawText(QRectF(box.left() + 4, box.top() + 40, box.width() - 8, box.height() - 44), Qt::AlignHCenter | Qt::AlignTop,
               text());
    if (selected_) {
        p.setFont(phoneIconFont(18));
        p.setPen(colors.onSecondary());
        p.drawText(QRectF(box.right() - 24, box.top() + 4, 20, 20), Qt::AlignCenter, glyph(0xE86C));
    }
}

} // namespace corvela
