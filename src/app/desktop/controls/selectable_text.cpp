/*
 * Sets up a QLabel for selection and shows its text literally, so markup in it is not interpreted.
 */
#include "desktop/controls/selectable_text.h"

namespace corvela::desk {

SelectableText::SelectableText(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setCursor(Qt::IBeamCursor);
    // Must follow the interaction flags, because keyboard selection sets a strong focus policy
    // that would add the label to the tab order.
    setFocusPolicy(Qt::ClickFocus);
}

} // namespace corvela::desk
