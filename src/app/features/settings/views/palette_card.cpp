/*
 * Draws one palette as a selectable card, with overlapping swatches above the label. Label and
 * palette are fixed at construction; the selected flag is what changes later, and paintEvent
 * derives the border and the check mark from it.
 */
#include "features/settings/views/palette_card.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

PaletteCard::PaletteCard(const QString &label, ShopAppearance palette, QWidget *parent)
    : QAbstractButton(parent), label_(label), palette_(std::move(palette)) {
    setObjectName(QStringLiteral("palette-") + palette_.presetId);
    setAccessibleName(label);
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(76);
}

// An unchanged flag causes no repaint, so an owner can call this on each card after a choice.
void PaletteCard::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void PaletteCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor action = MainAppColors::of(this).kPrimaryColor();
    const double border = selected_ ? 2.5 : 1.0;
    // A stroke lies half on each side of its path, so the box moves in by half the border, 1.25 px
    // when selected and 0.5 otherwise, to keep the whole line inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(selected_ ? action : QColor(0xE6, 0xE0, 0xD6), border));
    p.setBrush(Qt::white);
    if (!isEnabled()) p.setOpacity(0.85);
    p.drawRoundedRect(box, 14, 14);
    // Three swatches, overlapping a little, over the label.
    const double d = 24;
    double x = 14;
    for (const QString *hex : {&palette_.primaryColor, &palette_.secondaryColor, &palette_.highlightColor}) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(ShopAppearance::color(*hex));
        p.drawEllipse(QRectF(x, 12, d, d));
        // Steps by 18 px, so the 24 px circles start at 14, 32 and 50 and overlap by 6.
        x += d - 6;
    }
    p.setPen(MainAppColors::of(this).kTextColor());
    p.setFont(phoneFont(14, 700));
    const QRectF textBox(14, 42, width() - 28, height() - 50);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(label_, Qt::ElideRight, int(textBox.width())));
    if (selected_) {
        p.setPen(action);
        p.setFont(phoneIconFont(22));
        p.drawText(QRectF(width() - 38, 10, 26, 28), Qt::AlignCenter, glyph(0xE86C));
    }
}

} // namespace corvela
