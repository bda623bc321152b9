/*
 * Defines a three-column table of customer spending, each column pairing the text it shows with a
 * separate key to sort by. The constructor fixes the columns, row identity, starting order and the
 * widget shown when there are no rows; afterwards setCustomers feeds in the data.
 */
#include "desktop/pages/reports/top_customers_list.h"

#include "core/formatters/formatters.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"

namespace corvela::desk {

TopCustomersList::TopCustomersList(QWidget *parent) : DesktopTable<CustomerSpend>(parent) {
    setObjectName(QStringLiteral("topCustomers"));
    std::vector<TableColumn<CustomerSpend>> columns;
    // Names compare by character code, so the order is the same on every computer.
    columns.push_back({QStringLiteral("Customer"), [](const CustomerSpend &c) { return TableCell::plain(c.name); }, 3,
                       std::nullopt, [](const CustomerSpend &c) { return TableSortKey(c.name); }});
    columns.push_back({QStringLiteral("Orders"),
                       [](const CustomerSpend &c) { return TableCell::plain(QString::number(c.orderCount)); }, 1, 80,
                       [](const CustomerSpend &c) { return TableSortKey(double(c.orderCount)); }, true});
    // The cell shows the formatted amount but sorts on the raw number, since text would put
    // "1,000" before "900".
    columns.push_back({QStringLiteral("Spent"), [](const CustomerSpend &c) { return TableCell::plain(formatAmount(c.spend)); },
                       1, 120, [](const CustomerSpend &c) { return TableSortKey(c.spend); }, true});
    setColumns(std::move(columns));
    // Name and phone together keep two customers who share a name apart.
    setRowId([](const CustomerSpend &c) { return c.name + QLatin1Char('-') + c.phone; });
    setRowHeight(44);
    // Column 2 is Spent, counted from 0; false asks for descending order, so a change in column
    // order must change this index too.
    setInitialSort(2, false);
    setEmpty(new EmptyState(glyphs::kPeople, QStringLiteral("No spending yet")));
}

void TopCustomersList::setCustomers(const QList<CustomerSpend> &customers) {
    // An unchanged list leaves the table alone, so a refresh with the same figures does not reset
    // the rows.
    if (customers == rows()) return;
    setRows(customers);
}

// Visibility is asked relative to this table, so the answer holds even while the page around it is
// hidden.
bool TopCustomersList::isEmptyShown() const { return emptyWidget() && emptyWidget()->isVisibleTo(this); }

QStringList TopCustomersList::names() const {
    QStringList out;
    for (int i = 0; i < rowCount(); ++i) out << cellAt(i, 0).text;
    return out;
}

} // namespace corvela::desk
