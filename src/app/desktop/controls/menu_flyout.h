#pragma once

#include <QMenu>

namespace corvela::desk {

// A menu with rounded corners, opened at a pointer position or under a control.
class MenuFlyout : public QMenu {
    Q_OBJECT
public:
    explicit MenuFlyout(QWidget *parent = nullptr);
    // Opens at a global position (a right click's, say).
    void showAt(const QPoint &globalPos);
};

} // namespace corvela::desk
