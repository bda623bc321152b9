/*
 * Shows the shop's customers in a table with a filter, a search and a detail pane, and runs the
 * add, edit and delete flows. A data change takes one of three paths: a full rebuild(), an
 * in-place update by showNamed(), or showCustomers() with the changed identifiers when showNamed()
 * declines. showNamed() works from the figures, balances and row positions left by the last
 * showCustomers(), so these must be kept in step. The selection is held as a row key, not a
 * record, and showCustomers() looks it up again. The flows are coroutines that can outlive the
 * page.
 */
#include "desktop/pages/customers/customers_page.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/perms.h"
#include "core/formatters/formatters.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/desktop_table.h"
#include "desktop/controls/menu_flyout.h" // desktop_table_base.h needs it whole
#include "desktop/controls/empty_state.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/flow_layout.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/controls/section_label.h"
#include "desktop/controls/toast.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/customers/customer_dialog.h"
#include "desktop/pages/customers/customer_rules.h"
#include "desktop/pages/customers/order_link_row.h"
#include "desktop/shell/shell_controller.h"
#include "features/customers/data/customer_edits.h"
#include "features/orders/data/drift_customers_repository.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

constexpr char16_t kContentCopy = 0xE14D;

} // namespace

// Permissions are read while the commands are made, and editCommand_ stays null without the edit
// permission, so its users test it first. The filter, search box, table and frame must exist
// before the closing rebuild(), which uses them.
CustomersPage::CustomersPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customersPage"));
    QList<QAction *> commands;
    if (AppData::isOwner()) {
        auto *add = new QAction(glyphIcon(glyphs::kAdd, kTextPrimary, 16, 4), QStringLiteral("New customer"), this);
        add->setObjectName(QStringLiteral("newCustomer"));
        connect(add, &QAction::triggered, this, [this] { edit(std::nullopt); });
        commands << add;
    }
    if (Perms::writesOrders()) {
        auto *order = new QAction(glyphIcon(glyphs::kReceipt, kTextPrimary, 16, 4), QStringLiteral("New order"), this);
        order->setObjectName(QStringLiteral("newOrder"));
        order->setToolTip(QStringLiteral("Ctrl+N"));
        connect(order, &QAction::triggered, this, [this] {
            if (ShellController *shell = ShellScope::maybeOf(this)) shell->startNewOrder();
        });
        commands << order;
    }
    if (Perms::editsCustomers()) {
        editCommand_ = new QAction(glyphIcon(glyphs::kEdit, kTextPrimary, 16, 4), QStringLiteral("Edit"), this);
        editCommand_->setObjectName(QStringLiteral("editCustomer"));
        connect(editCommand_, &QAction::triggered, this, [this] {
            // The record is looked up at the click, so the dialog opens on the customer as listed
            // now, not as it was when selected. A walk-in has no identifier and is passed over.
            if (const auto c = selectedCustomer(); c && !c->id.isEmpty()) edit(*c);
        });
        commands << editCommand_;
    }

    auto *body = new QWidget;
    bodyRow_ = new QHBoxLayout(body);
    bodyRow_->setContentsMargins(0, 0, 0, 0);
    bodyRow_->setSpacing(16);
    auto *main = new QVBoxLayout;
    main->setSpacing(12);
    // Beside the detail pane the row can be too narrow for both: the search box then takes
    // a line of its own, whole, rather than slide under the pane.
    auto *filterRow = new QWidget;
    auto *filters = new FlowLayout(filterRow, 12, 8);
    filter_ = new PillToggleGroup({QStringLiteral("All (0)"), QStringLiteral("Owes money (0)")}, 0);
    filter_->setObjectName(QStringLiteral("customerFilter"));
    filter_->button(0)->setObjectName(QStringLiteral("filterAll"));
    filter_->button(1)->setObjectName(QStringLiteral("filterOwes"));
    connect(filter_, &PillToggleGroup::currentChanged, this, [this](int index) {
        owesOnly_ = index == 1;
        rebuild();
    });
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("customerSearch"));
    search_->setFixedWidth(280);
    search_->setPlaceholderText(QStringLiteral("Search name or phone (Ctrl+F)"));
    search_->addAction(glyphIcon(glyphs::kSearch, kTextSecondary, 16), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(false);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    filters->addWidget(filter_);
    filters->addWidget(search_);
    filters->setAlignment(search_, Qt::AlignRight);
    main->addWidget(filterRow);
    table_ = new DesktopTable<Customer>;
    table_->setObjectName(QStringLiteral("customersTable"));
    buildTable();
    main->addWidget(table_, 1);
    bodyRow_->addLayout(main, 1);

    frame_ = new DesktopPage(QStringLiteral("Customers"), QString(), commands, body, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // Works while the focus is on the page or a widget inside it, the search box included, so
    // Escape pressed elsewhere in the window leaves the selection alone.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { clearSelection(); });
    if (ShellController *shell = ShellScope::maybeOf(this)) shell->setSearchFocus(search_);
    connect(AppData::notifier(), &AppDataNotifier::changed, this, [this](const DataChange &change) {
        // The selected customer given the server's identifier stays selected under it.
        if (selected_) change.followRenamedCustomer(*selected_);
        if (change.other || change.customers.all || change.ordersReloaded) {
            rebuild();
            return;
        }
        QList<QString> named = change.namedCustomers();
        auto name = [&named](const QString &id) {
            if (!id.isEmpty() && !named.contains(id)) named.append(id);
        };
        // Each changed order moves its count from the customer it had to the one it has;
        // both rows are drawn again, and the pane when it shows either.
        for (const OrderChange &c : change.orders) {
            // A new order has no entry in orderCustomer_, so `had` is empty and only a gain is
            // counted. A change that carries no order leaves `has` empty, and only the loss is
            // counted.
            const QString had = orderCustomer_.value(c.id);
            const QString has = c.order ? c.order->customer->id : QString();
            name(had);
            name(has);
            if (had == has) continue;
            // Moving an order from a customer with 1 local order to one with 2 takes the first to
            // 0, which drops its entry, and the second to 3. A dropped entry reads as 0 through
            // value().
            if (!had.isEmpty() && --localOrders_[had] <= 0) localOrders_.remove(had);
            if (has.isEmpty()) {
                orderCustomer_.remove(c.id);
            } else {
                ++localOrders_[has];
                orderCustomer_.insert(c.id, has);
            }
        }
        // A declining showNamed() has changed nothing, so showCustomers() can start over from the
        // lists. It does not recount the orders then, which is why the counts are moved above.
        if (!named.isEmpty() && !showNamed(named)) showCustomers(&named);
    });
    rebuild();
}

CustomersPage::~CustomersPage() = default;

void CustomersPage::buildTable() {
    std::vector<TableColumn<Customer>> columns;
    // The name is cut with an ellipsis before a phone number loses its digits.
    columns.push_back({QStringLiteral("Name"), [](const Customer &c) { return TableCell::avatar(c.name); }, 3, std::nullopt,
                       [](const Customer &c) { return TableSortKey(FoldedText{c.name}); }, false, 0, true});
    columns.push_back({QStringLiteral("Phone"),
                       [](const Customer &c) { return TableCell::plain(c.phone.isEmpty() ? QStringLiteral("\u2014") : c.phone); },
                       2, std::nullopt, [](const Customer &c) { return TableSortKey(c.phone); }});
    // A customer without a stored count shows the local orders but sorts as 0.
    columns.push_back({QStringLiteral("Orders"),
                       [this](const Customer &c) {
                           // A stored count wins, even a stored 0 over local orders. Walk-ins are
                           // left out of localOrders_, so without a stored count they show 0.
                           return TableCell::plain(QString::number(c.totalOrders.value_or(localOrders_.value(c.id))));
                       },
                       1, 90, [](const Customer &c) { return TableSortKey(qint64(c.totalOrders.value_or(0))); }, true});
    columns.push_back({QStringLiteral("Last order"),
                       [](const Customer &c) { return TableCell::plain(c.lastOrderDate.value_or(QStringLiteral("\u2014"))); },
                       2, std::nullopt, [](const Customer &c) { return TableSortKey(c.lastOrderDate.value_or(QString())); },
                       false, 1}); // goes first where the room is short: the detail pane shows it too
    columns.push_back({QStringLiteral("Balance"),
                       [](const Customer &c) {
                           return owesMoney(c) ? TableCell::plain(formatAmount(balanceOf(c)), 600)
                                               : TableCell::plain(QStringLiteral("\u2014"));
                       },
                       1, 120, [](const Customer &c) { return TableSortKey(balanceOf(c)); }, true});
    table_->setColumns(std::move(columns));
    table_->setInitialSort(0, true);
    table_->setRowHeight(44);
    // Row ids and selected_ both come from customerRowKey(), so the key given to setSelectedId()
    // matches a row id only while the two are built alike.
    table_->setRowId([](const Customer &c) { return customerRowKey(c); });
    table_->setOnSelect([this](const Customer &c) { select(c); });
    table_->setOnOpen([this](const Customer &c) { select(c); });
    table_->setMenu([this](const Customer &c) {
        std::vector<TableMenuEntry> entries;
        entries.push_back(TableMenuEntry::item(QStringLiteral("Open details"), [this, c] { select(c); }));
        if (!c.phone.isEmpty())
            entries.push_back(TableMenuEntry::item(
                QStringLiteral("Copy phone number"), [phone = c.phone] { QGuiApplication::clipboard()->setText(phone); },
                kContentCopy));
        // A walk-in has no record of its own to change.
        if (c.id.isEmpty()) return entries;
        if (Perms::editsCustomers())
            entries.push_back(TableMenuEntry::item(QStringLiteral("Edit\u2026"), [this, c] { edit(c); }, glyphs::kEdit));
        // Offered without looking at the customer's orders; deleteFlow() makes that test and tells
        // the user why it refuses.
        if (AppData::isOwner()) {
            entries.push_back(TableMenuEntry::separatorLine());
            TableMenuEntry del = TableMenuEntry::item(QStringLiteral("Delete\u2026"), [this, c] { remove(c); },
                                                         glyphs::kDelete);
            del.destructive = true;
            entries.push_back(del);
        }
        return entries;
    });
}

void CustomersPage::updateEmptyState(bool anyKnown) {
    const int kind = anyKnown ? 1 : 0;
    // emptyKind_ starts at -1, so the first call always installs a widget. Later calls replace it
    // only when the kind flips between 0, no known customers, and 1, some known but perhaps none
    // that pass the filters.
    if (kind == emptyKind_) return;
    emptyKind_ = kind;
    auto *empty = anyKnown ? new EmptyState(glyphs::kSearch, QStringLiteral("No customers match"),
                                            QStringLiteral("Try a different search."))
                           : new EmptyState(glyphs::kPeople, QStringLiteral("No customers yet"),
                                            QStringLiteral("Customers are added when you take an order, or with New customer."));
    empty->setObjectName(QStringLiteral("customersEmpty"));
    table_->setEmpty(empty);
}

std::optional<Customer> CustomersPage::selectedCustomer() const {
    if (!selected_) return std::nullopt;
    return customerByRowKey(knownCustomers(AppData::customers().customers()), *selected_);
}

// Rebuilds the figures and lookups, then the table, then the pane. A null `changedIds` also
// recounts the local orders and sets the rows afresh; with a list, the caller must have moved the
// counts already.
void CustomersPage::showCustomers(const QList<QString> *changedIds) {
    const QList<Customer> known = knownCustomers(AppData::customers().customers());
    const QList<Customer> visible = visibleCustomers(known, owesOnly_, search_->text());
    // The figures cover the known customers, not the visible ones, so typing in the search box
    // does not change them.
    known_ = known.size();
    owing_ = 0;
    owed_ = {};
    knownBalances_.clear();
    for (const Customer &c : known) {
        if (owesMoney(c)) ++owing_;
        owed_.add(balanceOf(c));
        // Walk-ins count towards owing_ and owed_ but get no entry here, so showNamed() has no old
        // balance to adjust for them.
        if (!c.id.isEmpty()) knownBalances_.insert(c.id, balanceOf(c));
    }
    // Positions are those in `visible`, the list handed to the table, whatever column the rows are
    // sorted by.
    rowOf_.clear();
    for (qsizetype i = 0; i < visible.size(); ++i)
        if (!visible[i].id.isEmpty()) rowOf_.insert(visible[i].id, int(i));
    showFigures();

    // Has to come before the rows are set, because the Orders cells read localOrders_.
    if (!changedIds) countLocalOrders();
    updateEmptyState(!known.isEmpty());
    table_->setSelectedId(selected_);
    if (changedIds) {
        const QSet<QString> changed(changedIds->cbegin(), changedIds->cend());
        table_->updateRows(visible, [&changed](const Customer &c) { return changed.contains(c.id); });
    } else {
        table_->setRows(visible);
    }

    // Looked up among the known customers, so the pane stays open when the filter or the search
    // hides its row.
    const std::optional<Customer> shown = selected_ ? customerByRowKey(known, *selected_) : std::nullopt;
    if (editCommand_) editCommand_->setEnabled(shown && !shown->id.isEmpty());
    // A named change to some other customer leaves the pane alone. With no customer to show, the
    // call removes a pane left open.
    if (!changedIds || !shown || changedIds->contains(shown->id)) rebuildPane(shown);
}

void CustomersPage::showFigures() {
    frame_->setSubtitle(customersSubtitle(known_, owed_.value()));
    filter_->setLabels({QStringLiteral("All (%1)").arg(known_), QStringLiteral("Owes money (%1)").arg(owing_)});
    filter_->setCurrentIndex(owesOnly_ ? 1 : 0);
}

// Works in two passes. The first checks the named customers and changes nothing, so a false return
// leaves the page ready for showCustomers(). The second adjusts the figures by the difference and
// edits the rows where they stand.
bool CustomersPage::showNamed(const QList<QString> &named) {
    // Each named customer is looked up by its identifier and its row by the page's map;
    // one that comes into the list or leaves it, or a walk-in, takes the long way.
    struct Step {
        QString id;
        std::optional<Customer> now;
        int row = -1;
    };
    std::vector<Step> steps;
    for (const QString &id : named) {
        if (id.isEmpty()) return false;
        std::optional<Customer> now = AppData::customers().byId(id);
        if (now && !now->hasIdentity()) now.reset();
        const int row = rowOf_.value(id, -1);
        // knownBalances_ holds the identified customers of the last build, so a mismatch means
        // this one came or went since. One absent both then and now is no mismatch, and the second
        // pass skips it.
        if (now.has_value() != knownBalances_.contains(id)) return false;
        // A row must exist exactly when the customer passes the filters now. With the owes-money
        // filter on, one who has just paid in full still has a row but no longer passes, so the
        // rows have to be worked out again.
        if ((row >= 0) != (now && !visibleCustomers({*now}, owesOnly_, search_->text()).isEmpty())) return false;
        steps.push_back({id, std::move(now), row});
    }
    std::vector<std::pair<int, Customer>> rows;
    std::optional<Customer> shown;
    for (Step &step : steps) {
        if (!step.now) continue;
        double &balance = knownBalances_[step.id];
        // Takes out the old share and puts in the new. From 10 owed to 25, owing_ changes by 1 - 1
        // = 0, while owed_ drops 10 and gains 25. The old share is judged by balance > 0, which
        // has to agree with owesMoney() or owing_ drifts.
        owing_ += int(owesMoney(*step.now)) - int(balance > 0);
        owed_.remove(balance);
        balance = balanceOf(*step.now);
        owed_.add(balance);
        // Copied before the record is moved into `rows` below; the other way round, the pane would
        // get a moved-from customer.
        if (selected_ == step.id) shown = step.now;
        if (step.row >= 0) rows.emplace_back(step.row, std::move(*step.now));
    }
    showFigures();
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    table_->setSelectedId(selected_);
    if (!rows.empty()) table_->editRowsInPlace({}, {}, std::move(rows));
    if (shown) {
        if (editCommand_) editCommand_->setEnabled(true);
        rebuildPane(shown);
    }
    return true;
}

// Fills both maps together so that they agree: orderCustomer_ tells whose count to lower when an
// order later moves or goes. Orders without a customer identifier are left out of both.
void CustomersPage::countLocalOrders() {
    localOrders_.clear();
    orderCustomer_.clear();
    for (const Order &o : appdata::orders()) {
        if (o.customer->id.isEmpty()) continue;
        ++localOrders_[o.customer->id];
        orderCustomer_.insert(o.id, o.customer->id);
    }
}

void CustomersPage::rebuildPane(const std::optional<Customer> &shown) {
    const QList<Order> orders = shown ? ordersOf(*shown, appdata::orders()) : QList<Order>();
    const bool identified = shown && !shown->id.isEmpty();
    const bool canEdit = identified && Perms::editsCustomers();
    const bool canDelete = identified && AppData::isOwner() && orders.isEmpty();
    // Rebuilt only when what it shows changes, so its scroll position stays.
    QString state;
    if (shown) {
        // The two flags are part of the state because they decide which buttons exist, and the
        // order lines because an order can change while the customer's own record does not.
        state = QString::fromStdString(shown->toJson().dump()) + QString::number(canEdit) + QString::number(canDelete);
        for (const Order &o : orders) state += o.id + orderLine(o);
    }
    // Equal state ends the work when a pane is up or none is wanted; a customer to show without a
    // pane is built regardless. With no customer the state is empty, so a pane left from before is
    // still removed.
    if (state == paneState_ && (pane_ || !shown)) return;
    paneState_ = state;
    delete pane_.data();
    if (!shown) return;

    QList<QAbstractButton *> actions;
    if (canEdit) {
        QPushButton *b = paneButton(QStringLiteral("Edit"), glyphs::kEdit, QStringLiteral("paneEdit"));
        // The button keeps its own copy of the customer. When the record's JSON changes, so does
        // the state above, and a new button with a new copy takes its place.
        connect(b, &QPushButton::clicked, this, [this, c = *shown] { edit(c); });
        actions << b;
    }
    if (canDelete) {
        QPushButton *b = paneButton(QStringLiteral("Delete"), glyphs::kDelete, QStringLiteral("paneDelete"));
        connect(b, &QPushButton::clicked, this, [this, c = *shown] { remove(c); });
        actions << b;
    }
    const QString count = QString::number(shown->totalOrders.value_or(orders.size()));
    QList<QWidget *> children{new SectionLabel(QStringLiteral("Details")),
                              new FieldRow(QStringLiteral("Phone"), shown->phone),
                              new FieldRow(QStringLiteral("Address"), shown->address.value_or(QString())),
                              new FieldRow(QStringLiteral("Orders"), count),
                              new FieldRow(QStringLiteral("Last order"), shown->lastOrderDate.value_or(QString())),
                              new FieldRow(QStringLiteral("Owes"), formatAmount(balanceOf(*shown)), true),
                              new SectionLabel(QStringLiteral("Orders"))};
    for (const Order &o : orders) {
        auto *row = new OrderLinkRow(o.id, orderLine(o));
        row->setObjectName(QStringLiteral("paneOrder"));
        connect(row, &OrderLinkRow::clicked, this, [this, id = o.id] {
            if (ShellController *shell = ShellScope::maybeOf(this)) shell->openOrder(id);
        });
        children << row;
    }
    if (orders.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No orders on this computer yet."));
        none->setObjectName(QStringLiteral("paneNoOrders"));
        none->setProperty("role", QStringLiteral("secondary"));
        children << none;
    }
    const QString subtitle = shown->phone.isEmpty() ? QStringLiteral("No phone number") : shown->phone;
    pane_ = new DetailPane(shown->name, subtitle, [this] { clearSelection(); }, actions, children);
    pane_->setObjectName(QStringLiteral("customerPane"));
    bodyRow_->addWidget(pane_);
    // Shown at its final size at once: laid out later, a pane that fits kept a scroll bar.
    pane_->show();
    bodyRow_->activate();
}

void CustomersPage::select(const Customer &customer) {
    selected_ = customerRowKey(customer);
    rebuild();
}

void CustomersPage::clearSelection() {
    selected_.reset();
    rebuild();
}

void CustomersPage::edit(std::optional<Customer> customer) {
    fireAndForget(editFlow(QPointer<CustomersPage>(this), std::move(customer)), QStringLiteral("edit a customer"));
}

// The flow takes the customer by value, because the reference can belong to a menu entry or a pane
// button that is gone before the user answers.
void CustomersPage::remove(const Customer &customer) {
    fireAndForget(deleteFlow(QPointer<CustomersPage>(this), customer), QStringLiteral("delete a customer"));
}

// Static, with the page held in a QPointer, because the page can be destroyed while the dialog is
// open; the pointer is tested after the waits. An empty `customer` means adding one, otherwise
// that one is edited.
QCoro::Task<void> CustomersPage::editFlow(QPointer<CustomersPage> page, std::optional<Customer> customer) {
    // A new customer's identifier is drawn while the dialog is open, ready when it closes.
    AppData::Generation started = AppData::generation();
    std::optional<QCoro::Task<QString>> drawing;
    if (!customer) drawing.emplace(AppData::customers().newCustomerId());
    auto dialog = showCustomerDialog(page, customer);
    const std::optional<Customer> result = co_await dialog;
    if (!customer) {
        // Awaited even when the dialog was cancelled, so the draw has finished before the
        // coroutine ends. The page is tested after this wait, as it can go during either one.
        QString id = co_await *drawing;
        if (!result || !page) co_return;
        if (!AppData::isCurrent(started)) {
            // Drawn in another shop's records.
            started = AppData::generation();
            // The generation is taken again before this second draw, so another change of records
            // while it runs is noticed, and the customer is then not added.
            auto again = AppData::customers().newCustomerId();
            id = co_await again;
            if (!page || !AppData::isCurrent(started)) co_return;
        }
        Customer added = *result;
        // The identifier must be set before the customer is added and before its row key is taken;
        // without one the key would be the phone.
        added.id = id;
        AppData::customers().add(added);
        page->selected_ = customerRowKey(added);
        page->rebuild();
        showToast(page, added.name + QStringLiteral(" added."));
    } else {
        if (!result || !page) co_return;
        const Customer saved = onCustomerAsListedNow(*result, EditedFields::contact);
        if (AppData::customers().update(saved))
            showToast(page, saved.name + QStringLiteral(" updated."));
        else
            showToast(page, saved.name + QStringLiteral(" is no longer in your records, so the changes were not saved."),
                      ToastSeverity::Warning, QStringLiteral("Not saved"));
    }
}

// The menu and the pane offer deletion only for a customer with an identifier, so customer.id is
// not empty here.
QCoro::Task<void> CustomersPage::deleteFlow(QPointer<CustomersPage> page, Customer customer) {
    if (!ordersOf(customer, appdata::orders()).isEmpty()) {
        showToast(page, customer.name + QStringLiteral(" has orders, so they stay in your records."), ToastSeverity::Warning,
                  QStringLiteral("Can't delete"));
        co_return;
    }
    auto ask = confirm(page, QStringLiteral("Delete %1?").arg(customer.name),
                       QStringLiteral("This customer has no orders. You cannot undo this."),
                       QStringLiteral("Delete customer"), true);
    const bool yes = co_await ask;
    if (!yes || !page) co_return;
    AppData::customers().deleteCustomer(customer.id);
    page->clearSelection();
}

} // namespace corvela::desk
