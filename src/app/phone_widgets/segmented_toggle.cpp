/*
 * Paints a two-part switch and turns taps into a selection. A tap goes through setSelected(), the
 * same way as a change from code, so both repaint and send the signal alike. paintEvent() derives
 * the highlight's place from selected_ alone.
 */
#include "phone_widgets/segmented_toggle.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvela {

SegmentedToggle::SegmentedToggle(const QString &first, const QString &second, QWidget *parent)
    : QWidget(parent), labels_{first, second} {
    setObjectName(QStringLiteral("segmentedToggle"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(44);
}

void SegmentedToggle::setSelected(int index) {
    // Choosing the current segment again sends no signal, so a slot that sets the same index back
    // does not loop.
    if (index < 0 || index > 1 || index == selected_) return;
    selected_ = index;
    update();
    emit selectedChanged(index);
}

void SegmentedToggle::mouseReleaseEvent(QMouseEvent *event) {
    if (rect().contains(event->position().toPoint())) setSelected(event->position().x() < width() / 2.0 ? 0 : 1);
}

void SegmentedToggle::paintEvent(QPaintEvent *) {
    const LaundryColors colors = MainAppColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one pixel outline falls inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(kHairline, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const double half = box.width() / 2;
    // The highlight sits 4 pixels inside its half. At a width of 240 the box is 239 wide and half
    // is 119.5, so index 1 starts at 124 and ends at 235.5, 4 short of the box's edge.
    const QRectF chosen(box.left() + 4 + selected_ * half, box.top() + 4, half - 8, box.height() - 8);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.kPrimaryColor());
    p.drawRoundedRect(chosen, chosen.height() / 2, chosen.height() / 2);
    for (int i = 0; i < 2; ++i) {
        p.setPen(i == selected_ ? ShopAppearance::foreground(colors.kPrimaryColor()) : colors.kTextColor());
        p.setFont(phoneFont(13, i == selected_ ? 700 : 500));
        p.drawText(QRectF(box.left() + i * half, box.top(), half, box.height()), Qt::AlignCenter, labels_[i]);
    }
}

} // namespace corvela
