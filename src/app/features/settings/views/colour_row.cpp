/*
 * Paints a clickable row for one palette colour: the name on top, purpose and code beneath, the
 * swatch at the right. setHex is the only way a code gets in, and it renews the accessible
 * description together with the picture.
 */
#include "features/settings/views/colour_row.h"

#include "features/settings/models/hex_colour.h"
#include "features/settings/models/shop_appearance.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

ColourRow::ColourRow(const QString &name, const QString &purpose, QWidget *parent)
    : QAbstractButton(parent), name_(name), purpose_(purpose) {
    setObjectName(QStringLiteral("colour-") + name.toLower());
    setAccessibleName(name);
    setText(name);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(64);
}

void ColourRow::setHex(const QString &hex) {
    hex_ = hex;
    setAccessibleDescription(purpose_ + QLatin1Char('\n') + hex);
    update();
}

void ColourRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.6);
    p.setPen(MainAppColors::of(this).kTextColor());
    p.setFont(phoneFont(15, 700));
    // The text starts at 16 and ends 64 px from the right edge, 8 px short of the swatch, which
    // starts 56 px from it.
    p.drawText(QRectF(16, 8, width() - 80, 22), Qt::AlignLeft | Qt::AlignVCenter, name_);
    p.setPen(kMutedGrey);
    p.setFont(phoneFont(12, 500));
    p.drawText(QRectF(16, 30, width() - 80, 30), Qt::AlignLeft | Qt::AlignTop, purpose_ + QLatin1Char('\n') + hex_);
    // An invalid code still appears as text but gets no swatch.
    if (isHexColour(hex_)) {
        p.setPen(QPen(QColor(0xE6, 0xE0, 0xD6), 1));
        p.setBrush(ShopAppearance::color(hex_));
        p.drawRoundedRect(QRectF(width() - 56, (height() - 36) / 2.0, 36, 36), 10, 10);
    }
}

} // namespace corvela
