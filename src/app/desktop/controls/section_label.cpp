/*
 * Capitalises the text before QLabel stores it, so text() returns the capitals; font, role and
 * margins are set once.
 */
#include "desktop/controls/section_label.h"

#include "desktop/desktop_theme.h"

namespace corvela::desk {

SectionLabel::SectionLabel(const QString &text, QWidget *parent) : QLabel(text.toUpper(), parent) {
    setFont(desktopFont(11, 700, 0.8));
    setProperty("role", QStringLiteral("tertiary"));
    setContentsMargins(0, 14, 0, 4);
}

} // namespace corvela::desk
