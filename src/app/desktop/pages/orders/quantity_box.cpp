/*
 * A spin box for quantities that is lenient while the user types and strict once the text is
 * committed. validate() refuses what is not a short run of digits but lets an empty or
 * out-of-range text stand, and fixup() then turns such a text into a quantity within the limits.
 * Painting is split between the style sheet, which draws the buttons, and paintEvent(), which adds
 * the arrows.
 */
#include "desktop/pages/orders/quantity_box.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "features/orders/data/new_order_draft.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionSpinBox>

namespace corvela::desk {

QuantityBox::QuantityBox(QWidget *parent) : QSpinBox(parent) {
    setRange(kQuantityMin, kQuantityMax);
    setValue(kQuantityMin);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAccelerated(true);
    // The right padding is wider than the 24px buttons, so the digits stay clear of them.
    setStyleSheet(QStringLiteral(
        "QSpinBox { padding-right: 28px; }"
        "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border; width: 24px; border: none;"
        " border-left: 1px solid %1; background: transparent; }"
        "QSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 6px; }"
        "QSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: 6px; }"
        "QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: %2; }")
                      .arg(kLine.name(), QColor(0, 0, 0, 12).name(QColor::HexArgb)));
}

QValidator::State QuantityBox::validate(QString &input, int &) const {
    // Nine digits at most, so the conversion below cannot overflow. A minus sign or a letter is
    // refused as it is typed.
    static const QRegularExpression digits(QStringLiteral("^\\d{0,9}$"));
    const QString t = input.trimmed();
    if (!digits.match(t).hasMatch()) return QValidator::Invalid;
    if (t.isEmpty()) return QValidator::Intermediate;
    const qint64 n = t.toLongLong();
    // Out of range is Intermediate rather than Invalid, or the keystroke would be blocked: 12 is
    // acceptable, while 0 and 1500 may stand until fixup() corrects them.
    return n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void QuantityBox::paintEvent(QPaintEvent *event) {
    // The base class paints first; otherwise its buttons would cover the chevrons.
    QSpinBox::paintEvent(event);
    // The style sheet draws the two buttons; the chevrons are ours.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setFont(iconFont(16));
    const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    const QRect down = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, this);
    // A chevron goes pale when its step is impossible: the upper one at the maximum, the lower one
    // at the minimum, both when the box is disabled.
    painter.setPen(value() < maximum() && isEnabled() ? kTextSecondary : kTextTertiary);
    painter.drawText(up, Qt::AlignCenter, glyphText(0xE5CE));
    painter.setPen(value() > minimum() && isEnabled() ? kTextSecondary : kTextTertiary);
    painter.drawText(down, Qt::AlignCenter, glyphText(0xE5CF));
}

// An empty text fails to parse and goes on as no value, which becomes 1; 1500 becomes 999.
void QuantityBox::fixup(QString &input) const {
    const QString t = input.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    input = QString::number(ItemDraft::clampQuantity(ok ? std::optional<qint64>(n) : std::nullopt));
}

} // namespace corvela::desk
