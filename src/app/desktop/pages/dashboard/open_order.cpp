/*
 * Finds the shell at once but opens the order from a zero timer, on a later turn of the event
 * loop.
 */
#include "desktop/pages/dashboard/open_order.h"

#include "desktop/shell/shell_controller.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace corvela::desk {

void openOrderSoon(const QWidget *from, const QString &orderId) {
    QPointer<ShellController> shell = ShellScope::maybeOf(from);
    if (!shell) return;
    // With the shell as context, the timer's call is dropped if the shell is destroyed first.
    QTimer::singleShot(0, shell, [shell, orderId] {
        if (shell) shell->openOrder(orderId);
    });
}

} // namespace corvela::desk
