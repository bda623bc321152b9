/*
 * Sizes a placeholder shape once, in its constructor, and looks up its nearest Shimmer ancestor at
 * every paint, so a box may be built first and placed under a shimmer later.
 */
#include "ui/skeleton_box.h"

#include "ui/shimmer.h"

#include <QPainter>

namespace corvela {

// A circle ignores `width` and uses the height for both sides. Without a width the box stretches
// sideways at a fixed height. Fractions round to whole pixels.
SkeletonBox::SkeletonBox(std::optional<double> width, double height, double radius, bool circle, QWidget *parent)
    : QWidget(parent), radius_(radius), circle_(circle) {
    const int h = int(std::lround(height));
    if (circle) {
        setFixedSize(h, h);
    } else if (width) {
        setFixedSize(int(std::lround(*width)), h);
    } else {
        setFixedHeight(h);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void SkeletonBox::paintEvent(QPaintEvent *) {
    const Shimmer *shimmer = nullptr;
    for (QWidget *w = parentWidget(); w && !shimmer; w = w->parentWidget()) shimmer = qobject_cast<Shimmer *>(w);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shimmer ? shimmer->brushFor(this) : QBrush(Qt::white));
    if (circle_) p.drawEllipse(QRectF(rect()));
    else p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

} // namespace corvela
