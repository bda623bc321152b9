#include "desktop/pages/orders/orders_table.h"

#include "core/formatters/formatters.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/orders/order_filter.h"
#include "features/orders/models/status_pill_colors.h"

namespace corvela::desk {

std::vector<TableColumn<const Order *>> orderColumns() {
    // Where the window is too narrow for every text (the detail pane open at 1280 px),
    // the customer's phone goes first, then the columns the pane shows for the
    // selected order: items, pickup and total. Number, customer, status and balance stay.
    // A long name is cut with an ellipsis before any of that.
    constexpr int kDropsFirst = 1;
    std::vector<TableColumn<const Order *>> c;
    c.push_back({QStringLiteral("Order"), [](const Order *const &o) { return TableCell::plain(o->id, 600); }, 1, 130,
                 [](const Order *const &o) { return TableSortKey(o->id); }});
    c.push_back({QStringLiteral("Customer"),
                 [](const Order *const &o) { return TableCell::withTrailing(o->customer->name, o->customer->phone); }, 3,
                 std::nullopt, [](const Order *const &o) { return TableSortKey(FoldedText{o->customer->name}); }, false, 0,
                 true});
    c.push_back({QStringLiteral("Items"), [](const Order *const &o) { return TableCell::plain(itemsSummary(*o)); }, 3,
                 std::nullopt, nullptr, false, kDropsFirst});
    c.push_back({QStringLiteral("Status"),
                 [](const Order *const &o) {
                     const StatusPillColors colors = statusPillColors(o->status);
                     return TableCell::pill(orderStatusName(o->status), colors.foreground, colors.background);
                 },
                 1, 112, [](const Order *const &o) { return TableSortKey(qint64(o->status)); }});
    c.push_back({QStringLiteral("Pickup"),
                 [](const Order *const &o) {
                     return TableCell::plain(o->pickupDate && !o->pickupDate->isEmpty() ? *o->pickupDate : QStringLiteral("—"));
                 }, 2,
                 std::nullopt, [](const Order *const &o) { return TableSortKey(o->pickupDate.value_or(QString())); }, false,
                 kDropsFirst + 1});
    c.push_back({QStringLiteral("Total"), [](const Order *const &o) { return TableCell::plain(formatAmount(o->total())); }, 1,
                 112, [](const Order *const &o) { return TableSortKey(o->total()); }, true, kDropsFirst + 2});
    c.push_back({QStringLiteral("Balance"),
                 [](const Order *const &o) {
                     return o->isFullyPaid() ? TableCell::colored(QStringLiteral("Paid"), kTextTertiary)
                                            : TableCell::plain(formatAmount(o->balanceDue()), 600);
                 },
                 1, 112, [](const Order *const &o) { return TableSortKey(o->balanceDue()); }, true});
    return c;
}

} // namespace corvela::desk
