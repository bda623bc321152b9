#include "features/auth/views/auth_palette.h"

#include "phone_widgets/phone_style.h"

#include <QPainter>
#include <QPixmap>

namespace corvela::auth {

QString authInputStyle(const LaundryColors &colors, bool invalid) {
    const QString rest = invalid ? kAuthError.name() : kAuthBorder.name();
    const QString focus = invalid ? kAuthError.name() : colors.kPrimaryColor().name();
    const int restWidth = invalid ? 2 : 1;
    const int pad = 14 - restWidth;
    return QStringLiteral("QLineEdit { background-color: #FFFFFF; color: %1; border: %2px solid %3; border-radius: 14px;"
                          " padding: %4px %5px; }"
                          " QLineEdit:focus { border: 2px solid %6; padding: 11px 13px; }")
        .arg(colors.kTextColor().name())
        .arg(restWidth)
        .arg(rest)
        .arg(pad - 1)
        .arg(pad + 1)
        .arg(focus);
}

QIcon authGlyphIcon(char16_t code, const QColor &color, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(color);
    p.setFont(phoneIconFont(size));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph(code));
    p.end();
    return QIcon(pixmap);
}

} // namespace corvela::auth
