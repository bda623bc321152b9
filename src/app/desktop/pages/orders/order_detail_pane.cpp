/*
 * Turns one order and the page's callbacks into the widgets that DetailPane lays out. The
 * constructor hands two lists to its base: paneActions makes the buttons, chosen by the user's
 * rights and the order's payment state, and paneBody makes the labelled rows. Clicks go back to
 * the page through copies of its callbacks, so nothing here changes an order. The branch name and
 * the customer's balance are looked up in the repositories while the pane is built, with the
 * order's own data as the fallback.
 */
#include "desktop/pages/orders/order_detail_pane.h"

#include "core/data/app_data.h"
#include "core/data/perms.h"
#include "core/formatters/formatters.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/controls/section_label.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/drift_customers_repository.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

// The click handlers hold copies of the callbacks, because `cb` is only a reference and may be
// gone by the time a button is pressed. Each connection has its button as context and so ends with
// it.
QList<QAbstractButton *> paneActions(const Order &order, const OrderPaneCallbacks &cb) {
    QList<QAbstractButton *> actions;
    const bool writes = Perms::writesOrders();

    auto *status = new QPushButton(orderStatusName(order.status));
    status->setObjectName(QStringLiteral("paneStatus"));
    status->setAccessibleName(QStringLiteral("Status"));
    status->setFixedWidth(150);
    // Without the right to write orders the box still shows the status but is disabled.
    status->setEnabled(writes);
    auto *menu = new MenuFlyout(status);
    menu->setObjectName(QStringLiteral("paneStatusMenu"));
    for (OrderStatus s : kOrderStatuses) {
        QAction *a = menu->addAction(orderStatusName(s));
        a->setCheckable(true);
        // The current status is ticked but can still be chosen, so onStatus may be called with the
        // status the order already has.
        a->setChecked(s == order.status);
        QObject::connect(a, &QAction::triggered, status, [onStatus = cb.onStatus, s] {
            // Calling an empty std::function throws, so a callback the page left unset is skipped.
            if (onStatus) onStatus(s);
        });
    }
    status->setMenu(menu);
    actions << status;

    // A fully paid order, or a user who may not write orders, gets no payment button at all; the
    // status box is only disabled in that case.
    if (!order.isFullyPaid() && writes) {
        auto *pay = new QPushButton(QStringLiteral("Record payment"));
        pay->setObjectName(QStringLiteral("panePayment"));
        pay->setProperty("role", QStringLiteral("filled"));
        pay->setIcon(glyphIcon(glyphs::kPayments, Qt::white, 16, 4));
        QObject::connect(pay, &QPushButton::clicked, pay, [f = cb.onPayment] {
            if (f) f();
        });
        actions << pay;
    }

    auto iconButton = [](const QString &name, char16_t glyph, const QString &tip, const std::function<void()> &f) {
        auto *b = new QToolButton;
        b->setObjectName(name);
        b->setProperty("role", QStringLiteral("icon"));
        b->setIcon(glyphIcon(glyph, kTextSecondary, 18));
        b->setIconSize(QSize(18, 18));
        b->setToolTip(tip);
        // The button carries no text, so the tooltip also serves as its name for screen readers.
        b->setAccessibleName(tip);
        QObject::connect(b, &QToolButton::clicked, b, [f] {
            if (f) f();
        });
        return b;
    };
    actions << iconButton(QStringLiteral("panePrint"), glyphs::kPrint, QStringLiteral("Print receipt"), cb.onPrint);
    // Whether the callback is set stands for the right to delete: the page fills it only for an
    // order this user may delete.
    if (cb.onDelete)
        actions << iconButton(QStringLiteral("paneDelete"), glyphs::kDelete, QStringLiteral("Delete order"), cb.onDelete);
    return actions;
}

// Without a database, or when the branch isn't found, the id itself is shown in place of the name.
QString branchName(const QString &branchId) {
    if (AppData::hasDatabase()) {
        if (const auto b = AppData::branches().byId(branchId)) return b->name;
    }
    return branchId;
}

// Either part may be missing: "2 May" with "10-12" gives "2 May · 10-12", the slot alone gives
// "10-12", and neither gives an empty string.
QString pickupText(const Order &order) {
    QStringList parts;
    if (order.pickupDate && !order.pickupDate->isEmpty()) parts << *order.pickupDate;
    if (order.pickupTimeSlot && !order.pickupTimeSlot->isEmpty()) parts << *order.pickupTimeSlot;
    return parts.join(QStringLiteral(" · "));
}

QWidget *itemRow(const OrderItem &item) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("paneItem"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);
    auto *icon = new QLabel(glyphText(char16_t(orderItemIconCodePoint(item.icon))));
    icon->setFont(iconFont(18));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(kTextSecondary.name()));
    icon->setFixedWidth(18);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(item.name.isEmpty() ? QStringLiteral("Item") : item.name);
    name->setWordWrap(true);
    QString detail = item.servicesLabel();
    if (!item.quantityLabel.isEmpty()) detail += QStringLiteral(" · ") + item.quantityLabel;
    auto *services = new QLabel(detail);
    services->setFont(desktopFont(12, 500));
    services->setStyleSheet(QStringLiteral("color: %1;").arg(kTextSecondary.name()));
    services->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(services);
    layout->addLayout(texts, 1);
    auto *price = new QLabel(formatAmount(item.price));
    layout->addWidget(price, 0, Qt::AlignTop);
    // The thin line under each item.
    row->setStyleSheet(QStringLiteral("#paneItem { border-bottom: 1px solid %1; }").arg(kLine.name()));
    // The attribute makes the row paint its style sheet. The sheet selects by object name, so the
    // labels inside the row don't get the border as well.
    row->setAttribute(Qt::WA_StyledBackground);
    return row;
}

QList<QWidget *> paneBody(const Order &order) {
    QList<QWidget *> body;
    body << new SectionLabel(QStringLiteral("Customer"));
    body << new FieldRow(QStringLiteral("Name"), order.customer->name, true);
    body << new FieldRow(QStringLiteral("Phone"), order.customer->phone);
    // Asked of the customer's record, not of this order, so it can exceed the balance due below.
    // Zero and negative balances add no row.
    const double owes = customerOwesNow(order);
    if (owes > 0) body << new FieldRow(QStringLiteral("Owes in total"), formatAmount(owes));

    body << new SectionLabel(QStringLiteral("Order"));
    body << new FieldRow(QStringLiteral("Branch"), branchName(order.branchId));
    body << new FieldRow(QStringLiteral("Pickup"), pickupText(order));
    if (order.notes && !order.notes->isEmpty()) body << new FieldRow(QStringLiteral("Notes"), *order.notes);

    body << new SectionLabel(QStringLiteral("Items (%1)").arg(order.items.size()));
    for (const OrderItem &item : order.items) body << itemRow(item);

    body << new SectionLabel(QStringLiteral("Payment"));
    body << new FieldRow(QStringLiteral("Subtotal"), formatAmount(order.subtotal()));
    // No tax row at 0.004 or less, so neither zero nor a tiny floating-point remainder adds a
    // line, while a tax of 0.01 does.
    if (order.tax() > 0.004) body << new FieldRow(taxLabel(order.taxRate()), formatAmount(order.tax()));
    body << new FieldRow(QStringLiteral("Total"), formatAmount(order.total()), true);
    body << new FieldRow(QStringLiteral("Paid"), formatAmount(order.amountPaid));
    auto *balance = new FieldRow(QStringLiteral("Balance due"),
                                 order.isFullyPaid() ? QStringLiteral("Paid in full") : formatAmount(order.balanceDue()), true);
    balance->setObjectName(QStringLiteral("paneBalance"));
    body << balance;
    return body;
}

} // namespace

double customerOwesNow(const Order &order) {
    // The customer's own record moves with every order change; the order's copy of the
    // customer is only what it was when the order was last stored.
    const QString &id = order.customer->id;
    // A record that is found wins even when its balance is unset, which counts as 0: with 40 in
    // the order's copy and 15 in the record the result is 15. The order's copy is used only
    // without an id, a database or a record.
    if (!id.isEmpty() && AppData::hasDatabase())
        if (const std::optional<Customer> record = AppData::customers().byId(id)) return record->outstandingBalance.value_or(0);
    return order.customer->outstandingBalance.value_or(0);
}

// Both lists are built as base class arguments, before order_ and customerOwes_ are set, so the
// helpers work from the `order` parameter. The two members keep what was shown, and the page
// compares them with newer data to decide on a rebuild.
OrderDetailPane::OrderDetailPane(const Order &order, const OrderPaneCallbacks &callbacks, QWidget *parent)
    : DetailPane(order.id, order.date, callbacks.onClose, paneActions(order, callbacks), paneBody(order), parent),
      order_(order), customerOwes_(customerOwesNow(order)) {
    setObjectName(QStringLiteral("orderDetailPane"));
}

} // namespace corvela::desk
