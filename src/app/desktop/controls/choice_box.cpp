/*
 * Lets the stock combo box paint itself first, then draws an arrow glyph over its right end, in
 * another colour when disabled.
 */
#include "desktop/controls/choice_box.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"

#include <QPainter>

namespace corvela::desk {

namespace {
constexpr char16_t kExpandMore = 0xE5CF;
// The width the style sheet keeps for the drop-down.
constexpr int kDropWidth = 28;
} // namespace

ChoiceBox::ChoiceBox(QWidget *parent) : QComboBox(parent) {}

void ChoiceBox::paintEvent(QPaintEvent *event) {
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setFont(iconFont(20));
    p.setPen(isEnabled() ? kTextSecondary : kTextTertiary);
    // A box 200 px wide gets the glyph centred between x = 168 and 196.
    p.drawText(QRect(width() - kDropWidth - 4, 0, kDropWidth, height()), Qt::AlignCenter, glyphText(kExpandMore));
}

} // namespace corvela::desk
