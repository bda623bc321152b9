#include "desktop/controls/menu_flyout.h"

#include "desktop/desktop_theme.h"

namespace corvela::desk {

MenuFlyout::MenuFlyout(QWidget *parent) : QMenu(parent) {
    // Menus are windows: rounded corners need a frameless, translucent one.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(desktopTextStyles().body.font());
}

void MenuFlyout::showAt(const QPoint &globalPos) { popup(globalPos); }

} // namespace corvela::desk
