/*
 * Draws a clickable two-line order row entirely in paintEvent(), leaving presses, keyboard and
 * clicked() to QAbstractButton. The enter and leave handlers flip hovered_ and ask for a repaint,
 * which picks the background.
 */
#include "desktop/pages/customers/order_link_row.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace corvela::desk {

namespace {
constexpr char16_t kChevronRight = 0xE5CC;
constexpr int kHeight = 52;
} // namespace

OrderLinkRow::OrderLinkRow(const QString &orderId, const QString &facts, QWidget *parent)
    : QAbstractButton(parent), facts_(facts) {
    // The button's own text holds the identifier, which orderId() reads back and paintEvent()
    // draws.
    setText(orderId);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(orderId);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The fixed vertical policy makes this height binding, while the width of 240 is only a preference
// and the row can stretch.
QSize OrderLinkRow::sizeHint() const { return {240, kHeight}; }

void OrderLinkRow::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OrderLinkRow::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void OrderLinkRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hovered_ || isDown() || hasFocus()) {
        QPainterPath shape;
        shape.addRoundedRect(r, 6, 6);
        p.fillPath(shape, desktopThemeAt(this)->brand().surface);
    }
    const auto &styles = desktopTextStyles();
    // Keeps the text clear of the chevron. At a width of 240 the text ends at 206 and the
    // chevron's box starts at 210; longer text is cut with an ellipsis.
    const int textRight = width() - 34;
    p.setFont(styles.strongBody.font());
    p.setPen(kTextPrimary);
    const QRect top(10, 7, textRight - 10, 20);
    p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(text(), Qt::ElideRight, top.width()));
    p.setFont(styles.caption.font());
    p.setPen(kTextSecondary);
    const QRect bottom(10, 27, textRight - 10, 18);
    p.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(facts_, Qt::ElideRight, bottom.width()));
    p.setFont(iconFont(18));
    p.setPen(kTextTertiary);
    p.drawText(QRect(width() - 30, 0, 22, height()), Qt::AlignCenter, glyphText(kChevronRight));
}

} // namespace corvela::desk
