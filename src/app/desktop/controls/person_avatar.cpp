/*
 * Draws initials centred on a tinted circle. The constructor works out the initials and font once;
 * paintEvent passes them to the static paintAvatar, which can also draw on another widget's
 * painter.
 */
#include "desktop/controls/person_avatar.h"

#include "core/formatters/initials.h"

#include "desktop/desktop_theme.h"

#include <QPainter>

namespace corvela::desk {

QString PersonAvatar::initials(const QString &name) { return personInitials(name); }

PersonAvatar::PersonAvatar(const QString &name, int size, QWidget *parent)
    : QWidget(parent), initials_(initials(name)) {
    setFixedSize(size, size);
    // Rounds to whole pixels: size 40 gives 14.4 + 0.5, cut to 14. The floor of 1 keeps tiny sizes
    // valid, as a pixel size must be above zero.
    setFont(desktopFont(std::max(1, int(size * 0.36 + 0.5)), 600));
    setAccessibleName(name);
}

void PersonAvatar::paintAvatar(QPainter &p, const QRectF &r, const QString &initials, const QWidget *place) {
    const auto theme = desktopThemeAt(place);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme->accent.normal;
    fill.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(r);
    p.setPen(theme->accent.darker);
    // Uses the font already set on the painter, so callers set it first.
    p.drawText(r, Qt::AlignCenter, initials);
    p.restore();
}

void PersonAvatar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setFont(font());
    paintAvatar(p, QRectF(rect()), initials_, this);
}

} // namespace corvela::desk
