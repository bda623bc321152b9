/*
 * Draws a person's initials on a tinted rounded square, either as a widget or, through the static
 * paint(), into any painter.
 */
#include "phone_widgets/initials_avatar.h"

#include "core/formatters/initials.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

#include <cmath>

namespace corvela {

InitialsAvatar::InitialsAvatar(const QString &name, double size, QWidget *parent)
    : QWidget(parent), initials_(personInitials(name)), size_(size) {
    setObjectName(QStringLiteral("initialsAvatar"));
    // A fractional size is rounded up for the widget, while the drawing keeps the exact value:
    // 36.5 gives a widget of 37 and a box of 36.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAccessibleName(name);
}

void InitialsAvatar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paint(p, QRectF(0, 0, size_, size_), initials_, MainAppColors::of(this).kPrimaryColor());
}

void InitialsAvatar::paint(QPainter &p, const QRectF &box, const QString &initials, const QColor &primary) {
    const double size = box.width();
    // The painter may belong to a caller that goes on drawing, so its state is put back at the
    // end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(primary, 0.10));
    p.drawRoundedRect(box, 0.3 * size, 0.3 * size);
    p.setPen(primary);
    // A box of 40 gives 14.4, rounded to 14; the lower bound stops a tiny box from asking for a
    // font of size 0.
    p.setFont(phoneFont(std::max(1, int(std::lround(0.36 * size))), 700));
    p.drawText(box, Qt::AlignCenter, initials);
    p.restore();
}

} // namespace corvela
