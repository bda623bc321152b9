#include "desktop/controls/person_avatar.h"

#include "core/formatters/initials.h"

#include "desktop/desktop_theme.h"

#include <QPainter>

namespace corvela::desk {

QString PersonAvatar::initials(const QString &name) { return personInitials(name); }

PersonAvatar::PersonAvatar(const QString &name, int size, QWidget *parent)
    : QWidget(parent), initials_(initials(name)) {
    setFixedSize(size, size);
    setFont(desktopFont(std::max(1, int(size * 0.36 + 0.5)), 600));
    setAccessibleName(name);
}

void PersonAvatar::paintEvent(QPaintEvent *) {
    const auto theme = desktopThemeAt(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme->accent.normal;
    fill.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    p.setPen(theme->accent.darker);
    p.drawText(rect(), Qt::AlignCenter, initials_);
}

} // namespace corvela::desk
