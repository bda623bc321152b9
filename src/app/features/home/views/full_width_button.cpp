/*
 * Paints the button by hand and leaves pressing, keyboard activation and the clicked signal to
 * QAbstractButton, whose text() also holds the label that is drawn.
 */
#include "features/home/views/full_width_button.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

FullWidthButton::FullWidthButton(const QString &label, char16_t icon, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), icon_(icon) {
    setText(label);
    setAccessibleName(label);
    setObjectName(QStringLiteral("fullWidthButton"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(54);
    // The action is moved into the connection and lives as long as the button does, so whatever it
    // captures must stay valid for that time. An empty action is ignored.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void FullWidthButton::paintEvent(QPaintEvent *) {
    const QColor fill = MainAppColors::of(this).primary();
    const QColor ink = ShopAppearance::foreground(fill);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? fill.darker(110) : fill);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    const QFont label = phoneFont(16, 800);
    const int textWidth = QFontMetrics(label).horizontalAdvance(text());
    // Centres icon, gap and label as one group. With width 320 and a label of 100 the group is 130
    // wide, so the icon starts at 95 and the label at 125.
    const int left = (width() - (22 + 8 + textWidth)) / 2;
    p.setPen(ink);
    p.setFont(phoneIconFont(22));
    p.drawText(QRect(left, 0, 22, height()), Qt::AlignCenter, glyph(icon_));
    p.setFont(label);
    // The 2 spare pixels keep the last letter from being clipped if it reaches slightly past its
    // measured width.
    p.drawText(QRect(left + 30, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace corvela
