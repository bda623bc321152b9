/*
 * Sets up the generic table for orders: the columns, the row identifier, the callbacks that open
 * an order and the view for an empty list. The constructor does all of this once; afterwards the
 * owner pushes orders in through setOrders() and the base class turns them into cells with the
 * column functions. The remaining methods read back what the table shows.
 */
#include "desktop/pages/dashboard/recent_orders_table.h"

#include "core/formatters/formatters.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/table_skeleton.h"
#include "desktop/pages/orders/order_filter.h"
#include "desktop/shell/shell_controller.h"
#include "features/orders/models/status_pill_colors.h"

#include <QPushButton>

namespace corvela::desk {

RecentOrdersTable::RecentOrdersTable(OpenOrder open, QWidget *parent) : DesktopTable<Order>(parent) {
    setObjectName(QStringLiteral("recentOrders"));
    std::vector<TableColumn<Order>> columns;
    columns.push_back({QStringLiteral("Order"), [](const Order &o) { return TableCell::plain(o.id, 600); }, 1, 130});
    columns.push_back({QStringLiteral("Customer"), [](const Order &o) { return TableCell::plain(o.customer->name); }, 2,
                       std::nullopt, {}, false, 0, true});
    columns.push_back({QStringLiteral("Items"), [](const Order &o) { return TableCell::plain(itemsSummary(o)); }, 2});
    columns.push_back({QStringLiteral("Status"),
                       [](const Order &o) {
                           const StatusPillColors colors = statusPillColors(o.status);
                           return TableCell::pill(orderStatusName(o.status), colors.foreground, colors.background);
                       },
                       1, 120});
    columns.push_back({QStringLiteral("Total"), [](const Order &o) { return TableCell::plain(formatAmount(o.total())); }, 1,
                       120, {}, true});
    setColumns(std::move(columns));
    // Rows are identified by order id and not by position; orderIds() reads the same ids back.
    setRowId([](const Order &o) { return o.id; });
    // DashboardPage fixes the table's height to suit rows of this size, so change both together.
    setRowHeight(44);
    // Every way of pointing at a row opens it; the page never marks one.
    auto opening = [open = std::move(open)](const Order &o) {
        // An empty callback is allowed; the rows then open nothing.
        if (open) open(o.id);
    };
    // Selecting and opening share one callback, so merely moving to a row with an arrow key
    // already opens its order.
    setOnSelect(opening);
    setOnOpen(opening);
    // A right click selects, which opens; the menu it would then show has no entries.
    setMenu([](const Order &) { return std::vector<TableMenuEntry>{}; });

    auto *newOrder = new QPushButton(QStringLiteral("New order"));
    newOrder->setObjectName(QStringLiteral("emptyNewOrder"));
    // Looks the shell up at the click, as the table is constructed before it is placed in a page.
    connect(newOrder, &QPushButton::clicked, this, [this] {
        if (ShellController *shell = ShellScope::maybeOf(this)) shell->startNewOrder();
    });
    setEmpty(new EmptyState(glyphs::kReceipt, QStringLiteral("No orders yet"),
                            QStringLiteral("Press Ctrl+N to take your first order."), newOrder));
}

void RecentOrdersTable::setOrders(const QList<Order> &orders) {
    // The dashboard calls this at every rebuild, often with the same orders. The comparison covers
    // content and sequence, so the same orders in another sequence do replace the rows.
    if (orders == rows()) return; // keeps the row under the mouse
    setRows(orders);
}

// isVisibleTo() tells whether the widget would show if the table did, so the answer also holds
// while the page itself is hidden.
bool RecentOrdersTable::isSkeletonShown() const { return skeleton()->isVisibleTo(this); }
// There may be no empty view, which counts as not shown.
bool RecentOrdersTable::isEmptyShown() const { return emptyWidget() && emptyWidget()->isVisibleTo(this); }

QStringList RecentOrdersTable::orderIds() const {
    QStringList ids;
    for (int i = 0; i < rowCount(); ++i) ids << rowIdAt(i);
    return ids;
}

} // namespace corvela::desk
