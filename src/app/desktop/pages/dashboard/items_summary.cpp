/*
 * Condenses an order's items into one line by naming the first and counting the others.
 */
#include "desktop/pages/dashboard/items_summary.h"

namespace corvela::desk {

QString itemsSummary(const Order &order) {
    if (order.items.isEmpty()) return QStringLiteral("\u2014");
    const QString &first = order.items.first().name;
    QString text = first.isEmpty() ? QStringLiteral("Item") : first;
    // The first item is already named, so three items give "+2 more".
    if (order.items.size() > 1) text += QStringLiteral(" +%1 more").arg(order.items.size() - 1);
    return text;
}

} // namespace corvela::desk
