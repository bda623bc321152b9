/*
 * Paints a checkable, pill-shaped button. The base class handles the toggling; the paint code only
 * reads isChecked() to choose border, fill, text colour and weight.
 */
#include "phone_widgets/phone_chip.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

PhoneChip::PhoneChip(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("phoneChip"));
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measured at the bold weight of the checked state, so checking a chip doesn't change its size.
QSize PhoneChip::sizeHint() const { return {QFontMetrics(phoneFont(13, 700)).horizontalAdvance(text()) + 28, 36}; }

void PhoneChip::paintEvent(QPaintEvent *) {
    const LaundryColors colors = MainAppColors::of(this);
    const QColor primary = colors.kPrimaryColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the wider 1.5 border, used in both states so that the outline stays inside the
    // widget and does not shift.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(isChecked() ? primary : kHairline, isChecked() ? 1.5 : 1.0));
    p.setBrush(isChecked() ? withAlpha(primary, 0.12) : QColor(Qt::white));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(isChecked() ? primary : colors.kTextColor());
    p.setFont(phoneFont(13, isChecked() ? 700 : 500));
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace corvela
