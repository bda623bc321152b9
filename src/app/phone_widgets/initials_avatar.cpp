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
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAccessibleName(name);
}

void InitialsAvatar::paintEvent(QPaintEvent *) {
    const QColor primary = MainAppColors::of(this).kPrimaryColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(primary, 0.10));
    const QRectF box(0, 0, size_, size_);
    p.drawRoundedRect(box, 0.3 * size_, 0.3 * size_);
    p.setPen(primary);
    p.setFont(phoneFont(std::max(1, int(std::lround(0.36 * size_))), 700));
    p.drawText(box, Qt::AlignCenter, initials_);
}

} // namespace corvela
