#pragma once

#include <QString>

class QWidget;

namespace corvela::desk {

// Asks the enclosing shell to show the order on the orders page, once the event that
// asked has returned: the shell may remove the asking page as it switches sections.
// Nothing happens outside a shell.
void openOrderSoon(const QWidget *from, const QString &orderId);

} // namespace corvela::desk
