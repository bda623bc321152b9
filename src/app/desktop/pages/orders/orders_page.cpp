/*
 * Shows the orders as a filtered, searchable table with a detail pane, and swaps in the new order
 * form when asked. The page keeps its own Record of each order; the table's rows point into these
 * records, so a record must outlive its row. A full reload rebuilds everything, while a change
 * notice for single orders updates records and counts and then mends only the touched rows.
 * Selection is held as an order id, and updateSelection derives the table mark, the commands and
 * the pane from it. Actions on orders go to OrderActions, and the results come back as change
 * notices.
 */
#include "desktop/pages/orders/orders_page.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "core/data/perms.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/controls/toast.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/orders/new_order_form_host.h"
#include "desktop/pages/orders/order_actions.h"
#include "desktop/pages/orders/order_detail_pane.h"
#include "desktop/shell/shell_controller.h"
#include "features/orders/data/drift_orders_repository.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corvela::desk {

namespace {

// Reads the repository, not the page's records; without a database there is simply no order.
std::optional<Order> orderById(const QString &id) {
    if (!AppData::hasDatabase()) return std::nullopt;
    return AppData::orders().byId(id);
}

QStringList filterLabels(const OrderCounts &counts) {
    QStringList labels;
    for (OrderFilter f : kOrderFilters) labels << QStringLiteral("%1 (%2)").arg(orderFilterLabel(f)).arg(counts.count(f));
    return labels;
}

// Delete stands for sales users too (only their own orders are enabled); auditors
// never see it.
bool showsDelete() {
    const auto role = Perms::role();
    if (role == StaffRole::auditing) return false;
    return Perms::deletesOrders() || role == StaffRole::sales;
}

} // namespace

// Deriving from Order lets a record's address serve directly as a table row and be cast back by
// recordOf. `seq` grows down the list and gives the row order; `shown` must agree with the rows
// the table holds, since the row edits are worked out from it.
struct OrdersPage::Record : Order {
    qint64 seq = 0;     // place in the repository's list
    QString searchText; // once the page has searched
    bool shown = false; // in the table's rows
};

namespace {
// Valid only for pointers that came from the page's records, as the table's rows do; any other
// Order isn't a Record and the cast would be undefined.
const OrdersPage::Record &recordOf(const Order *order) { return *static_cast<const OrdersPage::Record *>(order); }
} // namespace

OrdersPage::OrdersPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ordersPage"));
    stack_ = new QStackedLayout(this);

    // The write and delete commands are made only if the user's rights allow them when the page is
    // built. Otherwise their pointers stay unset, which is why updateCommands tests them.
    const bool writes = Perms::writesOrders();
    QList<QAction *> commands;
    if (writes) {
        newOrder_ = new QAction(glyphIcon(glyphs::kAdd, kTextPrimary, 16, 4), QStringLiteral("New order"), this);
        newOrder_->setToolTip(QStringLiteral("Ctrl+N"));
        newOrder_->setObjectName(QStringLiteral("cmdNewOrder"));
        connect(newOrder_, &QAction::triggered, this, [this] {
            // With a controller the request goes through it, and onNewOrder opens the form once
            // the request can be taken; a page without one opens the form itself.
            if (controller_) controller_->startNewOrder();
            else showForm();
        });
        advance_ = new QAction(QStringLiteral("Next status"), this);
        advance_->setObjectName(QStringLiteral("cmdAdvance"));
        connect(advance_, &QAction::triggered, this, &OrdersPage::advance);
        payment_ = new QAction(glyphIcon(glyphs::kPayments, kTextPrimary, 16, 4), QStringLiteral("Record payment"), this);
        payment_->setObjectName(QStringLiteral("cmdPayment"));
        connect(payment_, &QAction::triggered, this, [this] {
            if (selectedId_) payment(*selectedId_);
        });
        commands << newOrder_ << advance_ << payment_;
    }
    if (showsDelete()) {
        delete_ = new QAction(glyphIcon(glyphs::kDelete, kTextPrimary, 16, 4), QStringLiteral("Delete"), this);
        delete_->setToolTip(QStringLiteral("Del"));
        delete_->setObjectName(QStringLiteral("cmdDelete"));
        connect(delete_, &QAction::triggered, this, [this] {
            if (selectedId_) remove(*selectedId_);
        });
        commands << delete_;
    }
    refresh_ = new QAction(glyphIcon(glyphs::kRefresh, kTextPrimary, 16, 4), QStringLiteral("Refresh"), this);
    refresh_->setToolTip(QStringLiteral("F5"));
    refresh_->setObjectName(QStringLiteral("cmdRefresh"));
    connect(refresh_, &QAction::triggered, this,
            [] { fireAndForget(DesktopRefresh::instance().refreshAll(), QStringLiteral("orders refresh")); });
    commands << refresh_;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(12);
    // The counts are still zero here; reloadAll, at the end of the constructor, puts the real ones
    // into the labels.
    filters_ = new PillToggleGroup(filterLabels(counts_), 0);
    filters_->setObjectName(QStringLiteral("orderFilters"));
    // The clamp keeps the array access in range: an index of -1 is read as 0, the "All" filter.
    connect(filters_, &PillToggleGroup::currentChanged, this,
            [this](int index) { setFilter(kOrderFilters[size_t(std::clamp(index, 0, int(kOrderFilters.size()) - 1))]); });
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("ordersSearch"));
    search_->setFixedWidth(280);
    search_->setPlaceholderText(QStringLiteral("Search orders, customers, items (Ctrl+F)"));
    search_->addAction(glyphIcon(glyphs::kSearch, kTextSecondary, 16), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &OrdersPage::refilter);
    filterRow->addWidget(filters_, 1, Qt::AlignLeft);
    column->addLayout(filterRow);

    auto *content = new QHBoxLayout;
    content->setSpacing(16);
    table_ = new OrdersTable;
    table_->setObjectName(QStringLiteral("ordersTable"));
    table_->setColumns(orderColumns());
    table_->setRowId([](const Order *const &o) { return o->id; });
    // The id is passed on, not the row's pointer, because a reload replaces the records while the
    // selection has to last.
    table_->setOnSelect([this](const Order *const &o) { select(o->id); });
    table_->setOnOpen([this](const Order *const &o) { select(o->id); });
    table_->setMenu([this](const Order *const &o) { return menuFor(*o); });
    content->addWidget(table_, 1);
    paneSlot_ = new QWidget;
    paneSlot_->setObjectName(QStringLiteral("orderPaneSlot"));
    auto *slotLayout = new QVBoxLayout(paneSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    paneSlot_->hide();
    content->addWidget(paneSlot_);
    column->addLayout(content, 1);

    // The search sits beside the title: beside the eight filters it would widen the page
    // past a 1280 px window.
    listPage_ = new DesktopPage(QStringLiteral("Orders"), QString(), commands, body, search_);
    listPage_->setObjectName(QStringLiteral("ordersList"));
    stack_->addWidget(listPage_);

    // Both shortcuts work only while the focus is within the list page. The form is a sibling in
    // the stack, so Escape and Delete pressed there don't reach them.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), listPage_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { select(std::nullopt); });
    auto *del = new QShortcut(QKeySequence(Qt::Key_Delete), listPage_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // This key exists even when the Delete command doesn't; deleteOrder checks the user's rights
    // itself.
    connect(del, &QShortcut::activated, this, [this] {
        if (selectedId_) remove(*selectedId_);
    });

    connect(AppData::notifier(), &AppDataNotifier::changed, this, &OrdersPage::applyChange);
    connect(&DesktopRefresh::instance(), &DesktopRefresh::changed, this, &OrdersPage::updateLoading);

    // The load comes before the controller is attached, since attaching may at once select and
    // scroll to a requested order, which needs the table, the filters and the records in place.
    reloadAll();
    attachController();
}

// The controller may outlive the page, so its connections are cut before the members go. The
// search focus is given back only if it is still this page's box, so that another page's isn't
// cleared.
OrdersPage::~OrdersPage() {
    for (const auto &link : controllerLinks_) disconnect(link);
    if (controller_ && controller_->searchFocus() == search_) controller_->setSearchFocus(nullptr);
}

bool OrdersPage::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    // The controller is looked up from the page's place in the widget tree, so a new parent may
    // bring a different one or none.
    if (event->type() == QEvent::ParentChange) attachController();
    return handled;
}

void OrdersPage::attachController() {
    ShellController *controller = ShellScope::maybeOf(this);
    // An unchanged controller keeps its connections; connecting again would run each handler
    // twice.
    if (controller == controller_) return;
    for (const auto &link : controllerLinks_) disconnect(link);
    controllerLinks_.clear();
    controller_ = controller;
    if (!controller_) return;
    controllerLinks_ << connect(controller_, &ShellController::newOrderTickChanged, this, &OrdersPage::onNewOrder);
    controllerLinks_ << connect(controller_, &ShellController::focusOrderChanged, this, &OrdersPage::onFocusOrder);
    // While the form is open the search box is hidden, so it isn't offered for focus; closeForm
    // does that later.
    if (!form_) controller_->setSearchFocus(search_);
    // Requests made before this page existed (Ctrl+N or an order opened elsewhere).
    onNewOrder();
    onFocusOrder();
}

void OrdersPage::onNewOrder() {
    // The request is taken, not just looked at, so the call in attachController and the signal
    // don't both act on the same one.
    if (controller_ && controller_->takeNewOrderRequest()) showForm();
}

void OrdersPage::onFocusOrder() {
    if (!controller_ || !controller_->focusOrder()) return;
    // A copy, because the controller's value is cleared at the end of this method.
    const QString id = *controller_->focusOrder();
    closeForm();
    // With the filter and the search reset, a known order is sure to have a row to select and
    // scroll to. filter_ is set before the buttons, so a currentChanged signal finds nothing to do
    // in setFilter.
    filter_ = OrderFilter::all;
    filters_->setCurrentIndex(0);
    {
        // Clearing the box would otherwise run refilter through textChanged, and it runs just
        // below anyway.
        const QSignalBlocker quiet(search_);
        search_->clear();
    }
    refilter();
    select(id);
    table_->scrollToSelected();
    controller_->clearFocusOrder();
}

void OrdersPage::showForm() {
    // A second request while a form is open keeps that form and what has been typed into it.
    if (form_) return;
    NewOrderFormHandlers handlers;
    // The handlers hold a guarded pointer, so a form that calls back after the page is gone does
    // nothing.
    QPointer<OrdersPage> self(this);
    handlers.onCancel = [self] {
        if (self) self->closeForm();
    };
    handlers.onSaved = [self](const Order &order) {
        if (self) self->formSaved(order);
    };
    form_ = createNewOrderForm(this, std::move(handlers));
    stack_->addWidget(form_);
    stack_->setCurrentWidget(form_);
    if (controller_ && controller_->searchFocus() == search_) controller_->setSearchFocus(nullptr);
    form_->setFocus();
}

void OrdersPage::closeForm() {
    if (!form_) return;
    QWidget *form = form_;
    // Cleared first: updateSelection does nothing while form_ is set, and a second closeForm from
    // within this one returns at once.
    form_ = nullptr;
    stack_->setCurrentWidget(listPage_);
    stack_->removeWidget(form);
    form->hide();
    // The form may be closing from inside its own signal.
    form->deleteLater();
    if (controller_) controller_->setSearchFocus(search_);
    // Catches up on the changes that came in while the form was open, when the selection, commands
    // and pane were left alone.
    updateSelection();
    table_->setFocus();
}

// The form has to be closed first, or select would store the new id without updating the table and
// the pane. If the change notice for the order hasn't arrived yet, updateSelection reads it from
// the repository.
void OrdersPage::formSaved(const Order &order) {
    closeForm();
    filter_ = OrderFilter::all;
    filters_->setCurrentIndex(0);
    refilter();
    select(order.id);
    table_->scrollToSelected();
    table_->setFocus();
    // Both values go into one arg call, so a "%2" inside the order number would not be taken for
    // the second placeholder.
    showToast(this, QStringLiteral("%1 saved for %2.").arg(order.id, order.customer->name));
}

void OrdersPage::setFilter(OrderFilter filter) {
    // Ends the loop when setCurrentIndex below reports the same filter back through
    // currentChanged.
    if (filter_ == filter) return;
    filter_ = filter;
    // The cast relies on the enum, kOrderFilters and the buttons all standing in the same order.
    filters_->setCurrentIndex(int(filter));
    refilter();
}

void OrdersPage::select(const std::optional<QString> &orderId) {
    // Selecting the same order again does nothing, so a repeated click doesn't rebuild the pane.
    if (selectedId_ == orderId) return;
    selectedId_ = orderId;
    updateSelection();
}

// Copies the repository's list into fresh records and recounts from zero. Each seq is the order's
// index in that list, so the rows come out in the repository's order; the pass also drops whatever
// single changes had built up.
void OrdersPage::reloadAll() {
    // The old records live until the table holds rows of the new ones.
    auto previous = std::exchange(records_, {});
    sequence_.clear();
    counts_ = {};
    if (AppData::hasDatabase()) {
        const QList<Order> &orders = AppData::orders().orders();
        records_.reserve(size_t(orders.size()));
        sequence_.reserve(orders.size());
        for (qsizetype i = 0; i < orders.size(); ++i) {
            const Order &o = orders[i];
            // The records are held by pointer, so their addresses stay good for sequence_ and the
            // table when the map grows.
            auto &slot = records_[o.id];
            if (slot) continue; // a repeated number: the first one, as byId finds it
            slot = std::make_unique<Record>();
            static_cast<Order &>(*slot) = o;
            slot->seq = i;
            if (searchTexts_) slot->searchText = orderSearchText(o);
            countOrder(counts_, o, 1);
            sequence_.append(slot.get());
        }
    }
    // Indexes start at 0, so the orders that arrive later get -1, -2 and so on and sort before the
    // loaded ones.
    firstSeq_ = 0;
    updateCounts();
    refilter();
}

QString OrdersPage::needle() const { return search_->text().trimmed().toLower(); }

// The texts are made at the first search, so a page that is never searched doesn't pay for them.
// From then on the flag stays set, and reloads and single changes keep the texts up to date.
void OrdersPage::ensureSearchTexts() {
    if (searchTexts_) return;
    searchTexts_ = true;
    for (Record *r : std::as_const(sequence_)) r->searchText = orderSearchText(*r);
}

// Needs the search texts whenever the needle isn't empty; without them a record would match no
// search. refilter makes them first.
bool OrdersPage::shows(const Record &record, const QString &needle) const {
    if (!orderFilterMatches(filter_, record)) return false;
    return needle.isEmpty() || record.searchText.contains(needle);
}

void OrdersPage::refilter() {
    const QString n = needle();
    if (!n.isEmpty()) ensureSearchTexts();
    QList<const Order *> rows;
    rows.reserve(sequence_.size());
    for (Record *r : std::as_const(sequence_)) {
        // Set for hidden records too, so that the flag agrees with the rows handed to the table
        // below.
        r->shown = shows(*r, n);
        if (r->shown) rows.append(r);
    }
    table_->setRows(std::move(rows));
    updateLoading();
    updateSelection();
}

// The order changes go first, so the pane may already have been rebuilt when its customer and
// branch are compared here.
void OrdersPage::applyChange(const DataChange &change) {
    applyOrderChange(change);
    // The pane names its order's branch and what its customer owes.
    const bool customerMoved = pane_ && change.anyCustomers() && customerOwesNow(pane_->order()) != pane_->customerOwes();
    if (customerMoved || (pane_ && (change.branches.all || change.branches.keys.contains(pane_->order().branchId)))) {
        // An order can be equal to the one shown while its branch name or the customer's balance
        // has moved, so updatePane has to be told to rebuild.
        paneStale_ = true;
        updateSelection();
    }
}

// Three cases: a reload replaces everything, a notice without orders refreshes at most the loading
// state and selection, and a list of orders is applied one by one. The loop updates records and
// counts and sorts the touched ones into gone, changed and arrived; the table is edited once at
// the end.
void OrdersPage::applyOrderChange(const DataChange &change) {
    if (change.ordersReloaded) {
        reloadAll();
        return;
    }
    if (change.orders.isEmpty()) {
        if (change.other) {
            updateLoading();
            updateSelection();
        }
        return;
    }
    const QString n = needle();
    QSet<const Order *> gone, changed;
    QList<Record *> arrived;
    std::vector<std::unique_ptr<Record>> dropped; // freed once the table lets go of them
    for (const OrderChange &c : change.orders) {
        auto it = records_.find(c.id);
        // A change without an order is a deletion. One for a number the page doesn't know is
        // skipped, so the counts aren't lowered for an order they never held.
        if (!c.order) {
            if (it == records_.end()) continue;
            Record *r = it->second.get();
            countOrder(counts_, *r, -1);
            if (r->shown) gone.insert(r);
            changed.remove(r);
            // An order that arrived and was deleted within the same notice never had a row, so it
            // must not reach the table.
            arrived.removeOne(r);
            sequence_.removeOne(r);
            // Ownership moves here before the map entry goes, because the table's rows and the
            // `gone` set still point at the record.
            dropped.push_back(std::move(it->second));
            records_.erase(it);
            continue;
        }
        Record *r = nullptr;
        if (it == records_.end()) {
            // Orders come into the repository's list at its head.
            auto fresh = std::make_unique<Record>();
            r = fresh.get();
            // The newest gets the lowest number: with -2 as the last one given, the next order
            // gets -3 and stands above it, matching the prepend below.
            r->seq = --firstSeq_;
            records_.emplace(c.id, std::move(fresh));
            sequence_.prepend(r);
        } else {
            r = it->second.get();
            // Taken out with the old values, before they are overwritten, and counted again with
            // the new ones. An order going from Washing to Ready thus moves one from the washing
            // count to the ready count and leaves "All" unchanged.
            countOrder(counts_, *r, -1);
        }
        // Only the Order part is assigned; seq, searchText and shown keep their values, so an
        // edited order stays at its place in the list.
        static_cast<Order &>(*r) = *c.order;
        countOrder(counts_, *r, 1);
        if (searchTexts_) r->searchText = orderSearchText(*r);
        const bool now = shows(*r, n);
        // r->shown still tells whether the table has a row for it, because editRows updates the
        // flag only after the loop. Old and new visibility together choose the set.
        if (r->shown && now) changed.insert(r);
        else if (r->shown) gone.insert(r);
        else if (now && !arrived.contains(r)) arrived.append(r);
        // An order that arrived earlier in this notice may no longer match after a later change to
        // it.
        if (!now) arrived.removeOne(r);
    }
    updateCounts();

    // A change that no row shows leaves the table alone.
    if (!gone.isEmpty() || !changed.isEmpty() || !arrived.isEmpty()) editRows(gone, changed, arrived);
    // From here on no row points at a deleted record, so they can be freed.
    dropped.clear();
    updateSelection();
}

// Relies on the table's rows rising by seq, as refilter and earlier edits leave them. All places
// are first found in the old rows and then turned into places in the new ones.
void OrdersPage::editRows(const QSet<const Order *> &gone, const QSet<const Order *> &changed, QList<Record *> arrived) {
    // The rows stand in the repository's order: the touched ones are found by halving and
    // the table mends its rows where they lie, so no other order is looked at or copied.
    const QList<const Order *> &old = table_->rows();
    // Gives the row holding this seq or, for an arrival, the first old row that comes after it.
    // With rows at -1, 0 and 4, seq 4 gives 2 and seq -2 gives 0.
    const auto placeOf = [&old](qint64 seq) {
        return int(std::lower_bound(old.cbegin(), old.cend(), seq,
                                    [](const Order *o, qint64 s) { return recordOf(o).seq < s; }) -
                   old.cbegin());
    };
    std::vector<int> drops;
    std::vector<std::pair<int, const Order *>> touches;
    for (const Order *o : gone) {
        drops.push_back(placeOf(recordOf(o).seq));
        // The cast only undoes the const of the table's row type; the records themselves aren't
        // const.
        const_cast<Record &>(recordOf(o)).shown = false;
    }
    for (const Order *o : changed) touches.emplace_back(placeOf(recordOf(o).seq), o);
    std::sort(drops.begin(), drops.end());
    std::sort(touches.begin(), touches.end());
    // Sorted by seq so that `arrivals` rises too, as the searches in it need, and several arrivals
    // at one place keep their order.
    std::sort(arrived.begin(), arrived.end(), [](const Record *a, const Record *b) { return a->seq < b->seq; });
    std::vector<int> arrivals; // old places they come before
    for (Record *r : std::as_const(arrived)) {
        arrivals.push_back(placeOf(r->seq));
        r->shown = true;
    }

    // New places: an old row moves up by the drops before it and down by the arrivals
    // before it; an arrival stands after the arrivals sorted before it.
    const auto dropsBefore = [&drops](int at) {
        return int(std::lower_bound(drops.cbegin(), drops.cend(), at) - drops.cbegin());
    };
    std::vector<std::pair<int, const Order *>> came;
    // Two arrivals before old place 3 with a drop at 1 come to stand at 3 - 1 + 0 = 2 and 3 - 1 +
    // 1 = 3.
    for (qsizetype a = 0; a < arrived.size(); ++a)
        came.emplace_back(arrivals[size_t(a)] - dropsBefore(arrivals[size_t(a)]) + int(a), arrived[a]);
    std::vector<std::pair<int, const Order *>> redrawn;
    for (const auto &[t, o] : touches) {
        // upper_bound counts an arrival at the row's own place as well, since it comes in before
        // that row. With a drop at 1 and an arrival at 3, the old row 3 is redrawn at 3 - 1 + 1 =
        // 3.
        const int comeBefore = int(std::upper_bound(arrivals.cbegin(), arrivals.cend(), t) - arrivals.cbegin());
        redrawn.emplace_back(t - dropsBefore(t) + comeBefore, o);
    }
    table_->editRowsInPlace(std::move(drops), std::move(came), std::move(redrawn));
    updateLoading();
}

void OrdersPage::updateCounts() {
    filters_->setLabels(filterLabels(counts_));
    listPage_->setSubtitle(ordersSubtitle(counts_));
}

void OrdersPage::updateLoading() {
    // Shown as loading only while there is nothing to show; with records present a refresh goes on
    // behind the visible rows.
    table_->setLoading(DesktopRefresh::instance().stale() && records_.empty());
    updateEmptyState(!records_.empty());
}

void OrdersPage::updateSelection() {
    // The form covers the list, so the work is put off until closeForm calls this again.
    // paneStale_ stays set meanwhile and isn't lost.
    if (form_) return;
    table_->setSelectedId(selectedId_);
    std::optional<Order> selected;
    if (selectedId_) {
        // A record not yet told of (an order just saved) is read from the repository.
        if (const auto it = records_.find(*selectedId_); it != records_.end()) selected = static_cast<const Order &>(*it->second);
        else selected = orderById(*selectedId_);
    }
    updateCommands(selected);
    updatePane(selected);
}

void OrdersPage::updateEmptyState(bool anyOrders) {
    const bool writes = Perms::writesOrders();
    // 0 means there are orders but none match, 1 no orders with a button to add one, and 2 no
    // orders without that button. Remembering the kind avoids building a new widget at every
    // refresh.
    const int kind = anyOrders ? 0 : (writes ? 1 : 2);
    if (kind == emptyKind_) return;
    emptyKind_ = kind;
    if (anyOrders) {
        table_->setEmpty(new EmptyState(glyphs::kSearch, QStringLiteral("No orders match"),
                                        QStringLiteral("Try a different filter or search.")));
        return;
    }
    QPushButton *button = nullptr;
    if (writes) {
        button = new QPushButton(QStringLiteral("New order"));
        button->setObjectName(QStringLiteral("emptyNewOrder"));
        button->setProperty("role", QStringLiteral("filled"));
        connect(button, &QPushButton::clicked, this, [this] {
            if (controller_) controller_->startNewOrder();
            else showForm();
        });
    }
    table_->setEmpty(new EmptyState(glyphs::kReceipt, QStringLiteral("No orders yet"),
                                    QStringLiteral("Press Ctrl+N to take your first order."), button));
}

void OrdersPage::updateCommands(const std::optional<Order> &selected) {
    if (advance_) {
        // nextOrderStatus gives nothing when there is no further step; the command then goes back
        // to its general text and is disabled.
        const auto next = selected ? nextOrderStatus(selected->status) : std::nullopt;
        advance_->setText(next ? QStringLiteral("Mark ") + orderStatusName(*next) : QStringLiteral("Next status"));
        advance_->setEnabled(next.has_value());
    }
    if (payment_) payment_->setEnabled(selected && !selected->isFullyPaid());
    // The right depends on who created the order, so it is asked anew for each selection.
    if (delete_) delete_->setEnabled(selected && Perms::canDeleteOrder(selected->createdBy));
}

void OrdersPage::updatePane(const std::optional<Order> &selected) {
    if (!selected) {
        if (pane_) {
            delete pane_;
            pane_ = nullptr;
        }
        paneSlot_->hide();
        return;
    }
    // Rebuilt only when what it shows changed, keeping its scroll position.
    if (pane_ && !paneStale_ && pane_->order() == *selected) return;
    paneStale_ = false;
    int scroll = 0;
    if (pane_) {
        // The scroll position is carried over only when the same order is rebuilt; another order
        // starts at the top.
        if (auto *area = pane_->findChild<QScrollArea *>(QStringLiteral("paneScroll")))
            if (pane_->order().id == selected->id) scroll = area->verticalScrollBar()->value();
        delete pane_;
    }
    // The callbacks hold the id by value, because `selected` ends with the caller, long before a
    // button is pressed.
    const QString id = selected->id;
    OrderPaneCallbacks cb;
    cb.onClose = [this] { select(std::nullopt); };
    cb.onStatus = [this, id](OrderStatus s) { OrderActions::setStatus(this, id, s); };
    cb.onPayment = [this, id] { payment(id); };
    cb.onPrint = [this, id] { receipt(id, true); };
    // Left empty without the right, which keeps the delete button out of the pane.
    if (Perms::canDeleteOrder(selected->createdBy)) cb.onDelete = [this, id] { remove(id); };
    pane_ = new OrderDetailPane(*selected, cb);
    paneSlot_->layout()->addWidget(pane_);
    paneSlot_->show();
    if (auto *area = pane_->findChild<QScrollArea *>(QStringLiteral("paneScroll")))
        area->verticalScrollBar()->setValue(scroll);
}

// The entries capture the order number and not the order, whose record may be replaced or freed
// while the menu is open. The rights are read each time the menu is made.
std::vector<TableMenuEntry> OrdersPage::menuFor(const Order &order) {
    const QString id = order.id;
    const bool writes = Perms::writesOrders();
    std::vector<TableMenuEntry> entries;
    entries.push_back(TableMenuEntry::item(QStringLiteral("Open details"), [this, id] { select(id); }));
    const auto next = nextOrderStatus(order.status);
    // A shortcut for the usual next step; the submenu below offers each status, also going back.
    if (next && writes)
        entries.push_back(TableMenuEntry::item(QStringLiteral("Mark as ") + orderStatusName(*next),
                                               [this, id, s = *next] { OrderActions::setStatus(this, id, s); }));
    if (writes) {
        std::vector<TableMenuEntry> statuses;
        for (OrderStatus s : kOrderStatuses)
            statuses.push_back(
                TableMenuEntry::item(orderStatusName(s), [this, id, s] { OrderActions::setStatus(this, id, s); }));
        entries.push_back(TableMenuEntry::submenu(QStringLiteral("Set status"), std::move(statuses)));
    }
    if (!order.isFullyPaid() && writes)
        entries.push_back(TableMenuEntry::item(QStringLiteral("Record payment…"), [this, id] { payment(id); },
                                               glyphs::kPayments));
    entries.push_back(
        TableMenuEntry::item(QStringLiteral("Print receipt…"), [this, id] { receipt(id, true); }, glyphs::kPrint));
    entries.push_back(TableMenuEntry::item(QStringLiteral("Save receipt as PDF"), [this, id] { receipt(id, false); },
                                           glyphs::kReceipt));
    entries.push_back(TableMenuEntry::item(QStringLiteral("Copy order number"),
                                           [id] { QApplication::clipboard()->setText(id); }));
    if (Perms::canDeleteOrder(order.createdBy)) {
        entries.push_back(TableMenuEntry::separatorLine());
        TableMenuEntry del = TableMenuEntry::item(QStringLiteral("Delete…"), [this, id] { remove(id); }, glyphs::kDelete);
        del.destructive = true;
        entries.push_back(std::move(del));
    }
    return entries;
}

void OrdersPage::advance() {
    if (!selectedId_) return;
    // Read afresh from the repository, so the next step follows from the stored status and not
    // from the page's copy.
    const auto order = orderById(*selectedId_);
    if (!order) return;
    if (const auto next = nextOrderStatus(order->status)) OrderActions::setStatus(this, order->id, *next);
}

void OrdersPage::payment(const QString &orderId) {
    // The task takes the number by value, so `orderId` needs to last only until the call returns,
    // even when it refers to selectedId_.
    fireAndForget(OrderActions::recordPayment(this, orderId), QStringLiteral("record payment"));
}

void OrdersPage::receipt(const QString &orderId, bool print) {
    fireAndForget(OrderActions::receipt(this, orderId, print), QStringLiteral("order receipt"));
}

namespace {
// The parameters are by value so that they live in the coroutine across the wait; references could
// be dangling by the time it resumes.
QCoro::Task<void> deleteThenClear(QPointer<OrdersPage> page, QString orderId) {
    auto deleting = OrderActions::deleteOrder(page.data(), orderId);
    const bool gone = co_await deleting;
    // The page may have closed during the wait, or the user may have selected another order, and
    // that selection must stay.
    if (gone && page && page->selectedId() == orderId) page->select(std::nullopt);
}
} // namespace

void OrdersPage::remove(const QString &orderId) {
    fireAndForget(deleteThenClear(this, orderId), QStringLiteral("delete order"));
}

} // namespace corvela::desk
