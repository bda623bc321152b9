/*
 * Paints a checkable navigation button by hand, from back to front: tint, focus ring, selection
 * bar, icon, badge and label. The label comes last because the badge decides how much width is
 * left for it. The text and the checked state live in QAbstractButton, the count in badge_.
 */
#include "desktop/controls/nav_item.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_theme.h"

#include <QPainter>

namespace corvela::desk {

NavItem::NavItem(char16_t icon, const QString &text, QWidget *parent) : QAbstractButton(parent), icon_(icon) {
    setText(text);
    setCheckable(true);
    // Buttons with the same parent form one group: checking an entry unchecks the one before it,
    // and clicking the checked entry leaves it checked.
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

void NavItem::setBadge(int count) {
    // A negative count is stored as 0. The accessible description gives the exact number where the
    // badge is capped: 120 is described as 120 but drawn as 99+.
    badge_ = std::max(0, count);
    setAccessibleDescription(badge_ ? QString::number(badge_) : QString());
    update();
}

QString NavItem::badgeText(int count) {
    if (count <= 0) return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QSize NavItem::sizeHint() const { return {224, 40}; }

void NavItem::paintEvent(QPaintEvent *) {
    const Brand brand = desktopThemeAt(this)->brand();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0, 2, 0, -2);
    const bool selected = isChecked();
    int tint = 0;
    // Pressed wins over hover and selection: white at about 16% against 9%.
    if (isDown()) tint = 0x29;
    else if (underMouse() || selected) tint = 0x17;
    if (tint) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, tint));
        p.drawRoundedRect(r, 6, 6);
    }
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(brand.highlight);
        p.drawRoundedRect(QRectF(r.left(), r.center().y() - 8, 3, 16), 1.5, 1.5);
    }
    const QColor iconColor = selected ? QColor(Qt::white) : QColor(255, 255, 255, 178);
    p.setFont(iconFont(20));
    p.setPen(iconColor);
    p.drawText(QRectF(r.left() + 14, r.top(), 22, r.height()), Qt::AlignCenter, glyphText(icon_));
    p.setFont(desktopFont(14, selected ? 700 : 600));
    p.setPen(selected ? QColor(Qt::white) : QColor(255, 255, 255, 0xC7));
    const qreal textLeft = r.left() + 48;
    qreal right = r.right() - 12;
    if (badge_ > 0) {
        const QString n = badgeText(badge_);
        QFont bf = desktopFont(11, 700);
        // At least 20 px, so that one digit sits in a circle; longer text gets 5 px on each side,
        // so 17 px of text makes 27.
        const qreal w = std::max<qreal>(20, QFontMetricsF(bf).horizontalAdvance(n) + 10);
        const QRectF badge(r.right() - 12 - w, r.center().y() - 10, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(brand.primary);
        p.drawRoundedRect(badge, 10, 10);
        p.setFont(bf);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, n);
        // The badge changed the font and the pen; the label and its elision below need their own
        // back.
        p.setFont(desktopFont(14, selected ? 700 : 600));
        p.setPen(selected ? QColor(Qt::white) : QColor(255, 255, 255, 0xC7));
        // In an entry 224 px wide a 20 px badge starts at 192, so the label runs from 48 to 184
        // instead of 212.
        right = badge.left() - 8;
    }
    p.drawText(QRectF(textLeft, r.top(), right - textLeft, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(right - textLeft)));
}

} // namespace corvela::desk
