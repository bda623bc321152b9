/*
 * Paints a checkable-looking card by hand: a rounded frame, a row of colour dots and a label. Size
 * and painting share the same constants, so the card height and the positions inside it change
 * together. Selection is set from outside with setSelected; a click does not change it here.
 */
#include "desktop/pages/settings/colour_swatch.h"

#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QPainter>

namespace corvela::desk {

namespace {
constexpr int kWidth = 190, kPadding = 12, kDot = 28, kDotGap = 6, kLabelGap = 8;
}

ColourSwatch::ColourSwatch(const QString &label, const QStringList &colours, QWidget *parent)
    : QAbstractButton(parent), colours_(colours) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints as the pointer comes and goes
    // The card is reached with Tab, and clicking it does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    setFont(desktopTextStyles().strongBody.font());
    // The size depends on the font's height, so the font has to be set first.
    setFixedSize(sizeHint());
}

QSize ColourSwatch::sizeHint() const {
    // With these constants the height is 12 + 28 + 8 + 12 = 60 px plus one line of text.
    return {kWidth, kPadding + kDot + kLabelGap + fontMetrics().height() + kPadding};
}

void ColourSwatch::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = desktopThemeAt(this);
    // A pen draws half its width on either side of the line. Moving the card in by that half, 1 px
    // when selected, keeps the whole stroke inside the widget.
    const qreal border = selected_ ? 2 : 1;
    const QRectF card = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    // Selection outranks focus: a selected card keeps the accent colour when it also has the
    // focus.
    p.setPen(QPen(selected_ ? theme->accent.normal : (hasFocus() ? kTextPrimary : kLine), border));
    p.setBrush(underMouse() || isDown() ? theme->brand().surface : QColor(Qt::white));
    p.drawRoundedRect(card, 8, 8);

    for (int i = 0; i < colours_.size(); ++i) {
        // Dots start at x = 12, 46 and 80 for three colours, one step being 28 + 6 px.
        const QRectF dot(kPadding + i * (kDot + kDotGap), kPadding, kDot, kDot);
        p.setPen(QPen(QColor(0, 0, 0, 28), 1));
        p.setBrush(QColor(colours_[i]));
        p.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.setPen(kTextPrimary);
    p.setFont(font());
    const QRectF label(kPadding, kPadding + kDot + kLabelGap, width() - 2 * kPadding, fontMetrics().height());
    // A label wider than 190 - 24 = 166 px is cut with an ellipsis.
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
}

} // namespace corvela::desk
