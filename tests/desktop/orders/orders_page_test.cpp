/*
 * Drives the Orders page through its widgets, shortcuts and commands, then reads back the table,
 * detail pane, toasts, stored orders and recorded operations. A test puts orders straight into the
 * local store, or on the fake server to arrive through a refresh, and opens the page before acting
 * on it. Session facts, the stores and the form factory are global rather than owned by the page,
 * so a test sets them before the step that reads them. The later tests attach signal spies to the
 * table's model, after any sorting or filtering, to show that changed data mends rows in place
 * instead of rebuilding the list.
 */
#include "orders_fixture.h"

#include "core/data/perms.h"
#include "core/formatters/formatters.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/table_skeleton.h"
#include "desktop/pages/orders/new_order_form_host.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/drift_orders_repository.h"

#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

namespace corvela::test {
namespace {

using namespace desk;

// Adds a small mixed set of orders and a reader for the row menu. Nothing is seeded automatically,
// because several tests need an empty store or their own orders.
class OrdersPageTest : public OrdersTest {
protected:
    // The page's orders: paid, unpaid by half a cent, paid within half a cent, delivered.
    void seed() {
        // Each store call puts its order at the front, so the unsorted table shows these four in
        // reverse: DDDD, CCCC, BBBB, AAAA. Tests that address rows by number rely on this
        // sequence.
        store(makeOrder("TR-AAAA0001", 40, OrderStatus::Pending, 0, "Ama Mensah", "024 400-0111"));
        store(makeOrder("TR-BBBB0002", 10.005, OrderStatus::Ready, 10, "kofi Boateng", "0205556666"));
        store(makeOrder("TR-CCCC0003", 10.004, OrderStatus::Washing, 10, "Esi Appiah", ""));
        Order d = makeOrder("TR-DDDD0004", 25, OrderStatus::Delivered, 25, "Yaw Darko", "0551112222");
        // The first item comes with the fixture's order and is renamed here. Two copies of the
        // extra item follow, which is what the items cell sums up as "Duvet +2 more".
        d.items.first().name = "Duvet";
        OrderItem extra;
        extra.name = "Curtains";
        d.items << extra << extra;
        store(d);
    }

    // Opens the row menu by keyboard and returns its entries in order, with "-" for a separator.
    // The order must be visible under the current filter and search, as the menu key acts on the
    // selected row. An unopened menu gives an empty list, so the caller's comparison fails instead
    // of the test crashing. The menu is closed again so that a later call in the same test starts
    // without a popup.
    std::vector<QString> menuTexts(const QString &orderId) {
        page->select(orderId);
        const int row = page->table()->selectedRow();
        EXPECT_GE(row, 0);
        // Keys are sent to the focused widget, so the table view needs the focus before the menu
        // key is pressed.
        page->table()->view()->setFocus();
        key(Qt::Key_Menu);
        std::vector<QString> texts;
        QMenu *menu = page->table()->openMenu();
        if (!menu) return texts;
        for (QAction *a : menu->actions()) texts.push_back(a->isSeparator() ? QStringLiteral("-") : a->text());
        menu->close();
        return texts;
    }
};

// Checks the filter labels, the subtitle, and filter and search used together. Of the seeded
// orders only AAAA (40 due) and BBBB (10.005 - 10 = 0.005 due) count as unpaid; CCCC owes 0.004,
// which is treated as settled.
TEST_F(OrdersPageTest, FilterCountsSubtitleAndSearch) {
    seed();
    openPage();
    // Counts ignore the search; the subtitle ignores filter and search.
    const QStringList labels = {"All (4)",     "Open (3)",   "Unpaid (2)", "Pending (1)",
                                "Washing (1)", "Drying (0)", "Ready (1)",  "Delivered (1)"};
    // Buttons are addressed by position, so this loop also fixes the order of the filter bar.
    // Later tests depend on it: 2 is Unpaid, 4 is Washing and 6 is Ready.
    for (int i = 0; i < labels.size(); ++i) EXPECT_EQ(page->filterBar()->button(i)->text(), labels[i]);
    auto *subtitle = findByName<QLabel>(page, "pageSubtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), "3 open · 1 ready for pickup · 2 unpaid");

    // One filter and search text with the rows expected from the two combined, listed from top to
    // bottom.
    struct Case {
        OrderFilter filter;
        const char *search;
        QStringList ids;
    };
    // The searches cover surrounding spaces, letter case, part of an order number and an item that
    // is not the first of its order. The last case matches an order that the Open filter excludes,
    // so both conditions must hold.
    const std::vector<Case> cases = {
        {OrderFilter::all, "", {"TR-DDDD0004", "TR-CCCC0003", "TR-BBBB0002", "TR-AAAA0001"}},
        // 0.005 is unpaid, 0.004 is paid.
        {OrderFilter::unpaid, "", {"TR-BBBB0002", "TR-AAAA0001"}},
        {OrderFilter::open, "", {"TR-CCCC0003", "TR-BBBB0002", "TR-AAAA0001"}},
        {OrderFilter::delivered, "", {"TR-DDDD0004"}},
        {OrderFilter::all, "  KOFI ", {"TR-BBBB0002"}},
        {OrderFilter::all, "tr-cccc", {"TR-CCCC0003"}},
        {OrderFilter::all, "curtain", {"TR-DDDD0004"}},
        // Phones match only as stored.
        {OrderFilter::all, "400-01", {"TR-AAAA0001"}},
        {OrderFilter::all, "4000111", {}},
        {OrderFilter::open, "yaw", {}},
    };
    // The page is kept across the cases, so filter and search are both set each time and nothing
    // carries over from the previous case. The Unpaid label is read again to show that it does not
    // follow the search.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        page->setFilter(c.filter);
        page->searchBox()->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(shownIds(), c.ids);
        EXPECT_EQ(page->filterBar()->button(2)->text(), "Unpaid (2)");
    }
    // The balance cells: 0.004 reads "Paid", 0.005 an amount.
    page->setFilter(OrderFilter::all);
    // With filter and search cleared, row 0 is DDDD, row 1 is CCCC and row 2 is BBBB. Column 6
    // holds the balance and column 2 the items.
    page->searchBox()->clear();
    EXPECT_EQ(page->table()->cellAt(1, 6).text, "Paid");
    EXPECT_EQ(page->table()->cellAt(2, 6).text, formatAmount(0.005));
    EXPECT_EQ(page->table()->cellAt(0, 2).text, "Duvet +2 more");
    // No match among existing orders.
    page->searchBox()->setText("nobody");
    auto *empty = qobject_cast<EmptyState *>(page->table()->emptyWidget());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_NE(empty->findChild<QLabel *>() , nullptr);
    // The texts of all labels are gathered, so the check does not depend on which label carries
    // the title, and a failure prints what was shown.
    QStringList texts;
    for (QLabel *l : empty->findChildren<QLabel *>()) texts << l->text();
    EXPECT_TRUE(texts.contains("No orders match")) << texts.join('|').toStdString();
}

// Pickup dates are free text and sort as such: "12 Mar" comes before "5 Mar" because "1" precedes
// "5", although the 5th is the earlier day. An order without a date sorts ahead of both and shows
// a dash.
TEST_F(OrdersPageTest, SortingByPickupIsTextOrder) {
    Order a = makeOrder("TR-A0000001", 10);
    a.pickupDate = "5 Mar";
    Order b = makeOrder("TR-B0000002", 10);
    b.pickupDate = "12 Mar";
    Order c = makeOrder("TR-C0000003", 10);
    c.pickupDate.reset();
    store(a);
    store(b);
    store(c);
    openPage();
    click(page->table()->sortButton(4));
    EXPECT_EQ(shownIds(), QStringList({"TR-C0000003", "TR-B0000002", "TR-A0000001"}));
    EXPECT_EQ(page->table()->cellAt(0, 4).text, "—");
}

// An empty table has two meanings: not loaded yet, which shows placeholder rows, and loaded with
// no orders, which shows the empty state. The refresh separates them even though it brings no
// orders.
TEST_F(OrdersPageTest, PlaceholderRowsUntilTheFirstRefreshThenTheEmptyState) {
    openPage();
    // The placeholder may take a moment to appear, so it is waited for. Once the refresh task has
    // finished, it must already be gone.
    EXPECT_TRUE(waitUntil([&] { return page->table()->skeleton()->isVisible(); }));
    runTask(DesktopRefresh::instance().refreshAll());
    EXPECT_FALSE(page->table()->skeleton()->isVisible());
    auto *empty = page->table()->emptyWidget();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_NE(empty->findChild<QPushButton *>("emptyNewOrder"), nullptr);
    // Pressing it asks the shell for the form, which the page then shows.
    click(empty->findChild<QPushButton *>("emptyNewOrder"));
    EXPECT_TRUE(page->formShowing());

    // An auditor gets no button.
    AppData::setStaffSessionFacts(QString("USR-1"), QString("auditing"));
    // The page is opened again after the role is set, so the check covers what a page built for
    // that role contains.
    openPage();
    ASSERT_NE(page->table()->emptyWidget(), nullptr);
    EXPECT_EQ(page->table()->emptyWidget()->findChild<QPushButton *>("emptyNewOrder"), nullptr);
}

// Runs the same checks for the owner and three staff roles. The staff user is USR-1 throughout, so
// one pending order is the user's own and the other belongs to a colleague, which separates the
// right to delete one's own orders from the right to delete others'.
TEST_F(OrdersPageTest, RoleMatrixOfCommandsAndMenu) {
    Order mine = makeOrder("TR-MINE0001", 30);
    mine.createdBy = "USR-1";
    Order theirs = makeOrder("TR-THEM0002", 30);
    theirs.createdBy = "USR-2";
    Order delivered = makeOrder("TR-DONE0003", 30, OrderStatus::Delivered, 30);
    delivered.createdBy = "USR-1";
    store(mine);
    store(theirs);
    store(delivered);

    // What a role may do. No role stands for the owner. The delete command being present and being
    // usable are separate facts: sales staff have it, but it is enabled only for the order they
    // created.
    struct Role {
        std::optional<QString> role;
        bool writes, deleteShown, deleteMine, deleteTheirs;
    };
    const std::vector<Role> roles = {
        {std::nullopt, true, true, true, true},
        {QString("manager"), true, true, true, true},
        {QString("sales"), true, true, true, false},
        {QString("auditing"), false, false, false, false},
    };
    for (const Role &r : roles) {
        SCOPED_TRACE(r.role.value_or("owner").toStdString());
        // The owner has neither a staff id nor a role, so both are left out together.
        AppData::setStaffSessionFacts(r.role ? std::optional<QString>("USR-1") : std::nullopt, r.role);
        openPage();
        // A command the role may not use must be missing from the page, not merely disabled, hence
        // the comparison with null.
        EXPECT_EQ(command("cmdNewOrder") != nullptr, r.writes);
        EXPECT_EQ(command("cmdAdvance") != nullptr, r.writes);
        EXPECT_EQ(command("cmdPayment") != nullptr, r.writes);
        EXPECT_EQ(command("cmdDelete") != nullptr, r.deleteShown);
        EXPECT_NE(command("cmdRefresh"), nullptr);
        if (r.deleteShown) {
            // Nothing is selected on a fresh page, so even a role that may delete starts with the
            // command disabled.
            EXPECT_FALSE(command("cmdDelete")->isEnabled());
            page->select(QString("TR-MINE0001"));
            EXPECT_EQ(command("cmdDelete")->isEnabled(), r.deleteMine);
            page->select(QString("TR-THEM0002"));
            EXPECT_EQ(command("cmdDelete")->isEnabled(), r.deleteTheirs);
        }
        // The colleague's order is the telling one for the pane and the menu. For sales the
        // toolbar keeps a disabled Delete, while the pane and the menu leave it out.
        page->select(QString("TR-THEM0002"));
        ASSERT_NE(page->detailPane(), nullptr);
        EXPECT_EQ(page->detailPane()->findChild<QWidget *>("paneDelete") != nullptr, r.deleteTheirs);
        EXPECT_EQ(page->detailPane()->findChild<QWidget *>("panePayment") != nullptr, r.writes);
        // The status button stays in the pane for an auditor, who can read the status but not
        // change it.
        EXPECT_EQ(page->detailPane()->findChild<QWidget *>("paneStatus")->isEnabled(), r.writes);

        // Built in the order of the menu, since the comparison is exact. Reading entries are for
        // every role here, writing entries come after "Open details", and the separator appears
        // only together with Delete. A pending order's next status is Washing.
        std::vector<QString> expected = {"Open details"};
        if (r.writes) expected.insert(expected.end(), {"Mark as Washing", "Set status", "Record payment…"});
        expected.insert(expected.end(), {"Print receipt…", "Save receipt as PDF", "Copy order number"});
        if (r.deleteTheirs) expected.insert(expected.end(), {"-", "Delete…"});
        EXPECT_EQ(menuTexts("TR-THEM0002"), expected);
    }
    // A Delivered order: "Next status", disabled, and no "Mark as".
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    openPage();
    page->select(QString("TR-DONE0003"));
    // This order is delivered and fully paid (30 of 30), so there is no status to advance to and
    // no balance to record. "Set status" must still be offered.
    EXPECT_EQ(command("cmdAdvance")->text(), "Next status");
    EXPECT_FALSE(command("cmdAdvance")->isEnabled());
    EXPECT_FALSE(command("cmdPayment")->isEnabled());
    const auto texts = menuTexts("TR-DONE0003");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QString("Set status")), 1);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const QString &t) { return t.startsWith("Mark as"); }), 0);
}

// Follows one order from arrow keys to pane, toolbar, stored status and recorded operations, then
// leaves with Esc.
TEST_F(OrdersPageTest, KeyboardSelectionPaneStatusAndEscape) {
    seed();
    openPage();
    page->table()->view()->setFocus();
    // With nothing selected, the first Down lands on the top row, DDDD. The second moves to CCCC,
    // which is Washing.
    key(Qt::Key_Down);
    EXPECT_EQ(page->selectedId(), QString("TR-DDDD0004"));
    key(Qt::Key_Down);
    ASSERT_NE(page->detailPane(), nullptr);
    EXPECT_EQ(page->detailPane()->order().id, "TR-CCCC0003");
    EXPECT_EQ(command("cmdAdvance")->text(), "Mark Drying");
    // The pane: paid within half a cent reads "Paid in full"; pickup date and slot.
    auto *balance = page->detailPane()->findChild<FieldRow *>("paneBalance");
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->valueText(), "Paid in full");

    command("cmdAdvance")->trigger();
    EXPECT_EQ(AppData::orders().byId("TR-CCCC0003")->status, OrderStatus::Drying);
    EXPECT_TRUE(toastText().contains("TR-CCCC0003 is now Drying."));
    EXPECT_EQ(command("cmdAdvance")->text(), "Mark Ready");
    // Seeding records no operation, so the count starts at zero and this one belongs to the status
    // change alone.
    EXPECT_EQ(ops().size(), 1u);
    // The pane's status box: the current status writes nothing, another one does.
    auto *status = page->detailPane()->findChild<QPushButton *>("paneStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Drying");
    // Entry 2 of the status menu is Drying, which the order already has, so the count must stay at
    // 1. Entry 0 is Pending: going back is allowed and raises the count to 2.
    status->menu()->actions()[2]->trigger();
    EXPECT_EQ(ops().size(), 1u);
    // The button is looked up again so that the test does not depend on the pane keeping the same
    // widget.
    status = page->detailPane()->findChild<QPushButton *>("paneStatus");
    status->menu()->actions()[0]->trigger();
    EXPECT_EQ(AppData::orders().byId("TR-CCCC0003")->status, OrderStatus::Pending);
    EXPECT_EQ(ops().size(), 2u);

    // A filter that hides the order leaves the pane open.
    page->setFilter(OrderFilter::delivered);
    EXPECT_NE(page->detailPane(), nullptr);
    page->setFilter(OrderFilter::all);
    // Focus goes back to the table first, because Esc is delivered to the focused widget. There it
    // clears the selection, and the pane closes with it.
    page->table()->view()->setFocus();
    key(Qt::Key_Escape);
    EXPECT_EQ(page->selectedId(), std::nullopt);
    EXPECT_EQ(page->detailPane(), nullptr);
}

// Requests travel through the shell controller, which outlives the page. The page must therefore
// pick up one made before it existed as well as those made while it is open.
TEST_F(OrdersPageTest, ShellHandOverOfNewOrderAndFocusOrder) {
    seed();
    // Ctrl+N on another page: the request waits for the page.
    controller.startNewOrder();
    openPage();
    EXPECT_TRUE(page->formShowing());
    // Esc in the form gives up: back to the list as it was.
    page->form()->setFocus();
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !page->formShowing(); }));

    // This filter and search would hide AAAA, so opening it proves that both are reset. The form
    // is opened as well, since it has to give way to the order.
    page->setFilter(OrderFilter::delivered);
    page->searchBox()->setText("yaw");
    // An order opened from elsewhere: filter all, search cleared, order selected.
    controller.startNewOrder();
    EXPECT_TRUE(page->formShowing());
    controller.openOrder("TR-AAAA0001");
    EXPECT_FALSE(page->formShowing());
    EXPECT_EQ(page->filter(), OrderFilter::all);
    EXPECT_TRUE(page->searchBox()->text().isEmpty());
    EXPECT_EQ(page->selectedId(), QString("TR-AAAA0001"));
    // The page uses up the request; left in place, it would still name an order already handled.
    EXPECT_FALSE(controller.focusOrder().has_value());
    // An unknown order selects nothing visible.
    controller.openOrder("TR-NONE0000");
    EXPECT_EQ(page->detailPane(), nullptr);
    EXPECT_EQ(page->table()->selectedRow(), -1);
}

// Saving a new order resets the filter but keeps the search. The new order is pending and named
// Abena Owusu, so Delivered would hide it, and so does "kofi".
TEST_F(OrdersPageTest, SavedFormSelectsTheOrderWithTheSearchKept) {
    seed();
    // The form records the order as the real one does, then hands it back.
    setNewOrderFormFactoryForTesting([](QWidget *parent, NewOrderFormHandlers handlers) {
        auto *form = new QPushButton("Save order", parent);
        form->setObjectName("testForm");
        QObject::connect(form, &QPushButton::clicked, form, [handlers] {
            Order o = makeOrder("TR-NEWW0009", 55, OrderStatus::Pending, 0, "Abena Owusu");
            AppData::recordNewOrder(o);
            // The order is read back from the store, so the page is handed the recorded copy and
            // not the local one.
            handlers.onSaved(*AppData::orders().byId(o.id));
        });
        return form;
    });
    openPage();
    page->setFilter(OrderFilter::delivered);
    page->searchBox()->setText("kofi");
    controller.startNewOrder();
    ASSERT_TRUE(page->formShowing());
    click(page->form());
    setNewOrderFormFactoryForTesting({});
    EXPECT_FALSE(page->formShowing());
    EXPECT_EQ(page->filter(), OrderFilter::all);
    EXPECT_EQ(page->searchBox()->text(), "kofi");
    EXPECT_EQ(page->selectedId(), QString("TR-NEWW0009"));
    // Hidden by the search, shown in the pane.
    EXPECT_EQ(page->table()->selectedRow(), -1);
    ASSERT_NE(page->detailPane(), nullptr);
    EXPECT_TRUE(toastText().contains("TR-NEWW0009 saved for Abena Owusu."));
}

// Covers a print that succeeds, one that fails with a message, and copying the order number. The
// fixture's recording printer receives the jobs, so no print dialog is involved.
TEST_F(OrdersPageTest, ReceiptsPrintSaveAndFail) {
    seed();
    openPage();
    page->select(QString("TR-AAAA0001"));
    click(page->detailPane()->findChild<QWidget *>("panePrint"));
    EXPECT_TRUE(waitUntil([&] { return printing.jobs.size() == 1; }));
    EXPECT_EQ(printing.jobs.first(), "Receipt TR-AAAA0001");
    // The recorder notes the job and then throws, so the page meets the failure inside the running
    // print task and must turn it into a toast.
    printing.fail = true;
    click(page->detailPane()->findChild<QWidget *>("panePrint"));
    EXPECT_TRUE(toastText().contains("The receipt could not be created. Please try again."));
    // Copy order number goes to the clipboard without a message.
    page->table()->view()->setFocus();
    key(Qt::Key_Menu);
    ASSERT_NE(page->table()->openMenu(), nullptr);
    // Entry 6 is "Copy order number" in the owner's menu for a pending order: details, mark, set
    // status, payment, print and PDF come before it. The order selected at the start is still the
    // current one.
    page->table()->openMenu()->actions()[6]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "TR-AAAA0001");
}


// What the table's model tells its view, counted.
struct ModelSignals {
    // Counting starts at construction, so create it after any step whose signals should not count.
    // The numbers are signals, not rows: one insertion of two adjacent rows counts as 1.
    explicit ModelSignals(QAbstractItemModel *model)
        : resets(model, &QAbstractItemModel::modelReset), changed(model, &QAbstractItemModel::dataChanged),
          inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          layouts(model, &QAbstractItemModel::layoutChanged) {}
    int total() const { return int(resets.size() + changed.size() + inserted.size() + removed.size() + layouts.size()); }
    QSignalSpy resets, changed, inserted, removed, layouts;
};

// Names the row at the top of the visible area, probing 4 pixels inside the viewport's corner.
// Comparing it before and after a change shows whether the view stayed on the same order.
QString topRowId(desk::OrdersPage *page) {
    return page->table()->rowIdAt(page->table()->view()->indexAt(QPoint(4, 4)).row());
}

// A refresh that changes and adds many orders must not disturb what the user has set up: sort,
// search, selection and scroll position.
TEST_F(OrdersPageTest, ABurstFromTheServerKeepsSelectionScrollSortAndSearch) {
    // Sixty orders of customers "Client 10".."Client 69", newest first in the list.
    for (int i = 10; i < 70; ++i)
        store(makeOrder(QStringLiteral("TR-KEEP00%1").arg(i), 10 + i, OrderStatus::Pending, 0,
                        QStringLiteral("Client %1").arg(i), QStringLiteral("020%1").arg(i)));
    openPage();
    click(page->table()->sortButton(1)); // by customer, ascending
    page->searchBox()->setFocus();
    QTest::keyClicks(page->searchBox(), "client");
    ASSERT_EQ(page->table()->rowCount(), 60);
    auto *view = page->table()->view();
    // The scroll bar works in pixels. Twenty rows down from "Client 10" puts "Client 30" at the
    // top, and model row 23 is then "Client 33".
    view->verticalScrollBar()->setValue(20 * page->table()->rowHeight());
    const QString top = topRowId(page);
    ASSERT_EQ(top, "TR-KEEP0030");
    // A click on a row in view selects it.
    const QRect cell = view->visualRect(view->model()->index(23, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(waitUntil([&] { return page->selectedId() == QString("TR-KEEP0033"); }));
    const int scroll = view->verticalScrollBar()->value();
    // Attached after sorting, typing and selecting, so it sees the refresh alone.
    ModelSignals seen(view->model());

    // The server, which holds the sixty too, changes the selected order and others around
    // it, and brings new orders that sort above, below and out of the search.
    const QStringList names = {"Client 05", "Client 06", "Client 99", "Nobody Else"};
    // Sorted by customer, 05 and 06 go above "Client 10" and 99 goes below "Client 69". "Nobody
    // Else" does not match the search and must not appear.
    for (int n = 0; n < names.size(); ++n)
        shop().orders.push_back(
            makeOrder(QStringLiteral("TR-NEWS00%1").arg(n + 1), 20, OrderStatus::Pending, 0, names[n], "0209").toJson());
    for (int i = 69; i >= 10; --i) {
        // Client 33 is the selected order and 34 its neighbour, while 12 lies above the rows in
        // view. The other orders are sent exactly as they were stored.
        const bool changed = i == 12 || i == 33 || i == 34 || i == 50;
        shop().orders.push_back(makeOrder(QStringLiteral("TR-KEEP00%1").arg(i), changed ? 99 : 10 + i,
                                          changed ? OrderStatus::Washing : OrderStatus::Pending, changed ? 5 : 0,
                                          QStringLiteral("Client %1").arg(i), QStringLiteral("020%1").arg(i))
                                    .toJson());
    }
    runTask(DesktopRefresh::instance().refreshAll());
    QCoreApplication::processEvents();

    EXPECT_EQ(seen.resets.size(), 0);
    EXPECT_EQ(seen.layouts.size(), 0);
    // Sixty rows plus the three new ones that match the search.
    EXPECT_EQ(page->table()->rowCount(), 63);
    EXPECT_EQ(page->searchBox()->text(), "client");
    EXPECT_EQ(page->table()->sortColumn(), 1);
    EXPECT_TRUE(page->table()->sortAscending());
    EXPECT_EQ(page->selectedId(), QString("TR-KEEP0033"));
    EXPECT_EQ(page->table()->rowIdAt(page->table()->selectedRow()), "TR-KEEP0033");
    // Two rows came above the top one: the view moved with it.
    EXPECT_EQ(topRowId(page), top);
    // The offset grows by the height of the two rows inserted above; with the old value, the view
    // would show orders two places further up the list.
    EXPECT_EQ(view->verticalScrollBar()->value(), scroll + 2 * page->table()->rowHeight());
    const QStringList ids = shownIds();
    EXPECT_EQ(ids.first(), "TR-NEWS001");
    EXPECT_EQ(ids.last(), "TR-NEWS003");
    EXPECT_FALSE(ids.contains("TR-NEWS004"));
    // The pane and the counts show the server's copy.
    ASSERT_NE(page->detailPane(), nullptr);
    EXPECT_EQ(page->detailPane()->order().status, OrderStatus::Washing);
    // Counts ignore the search, so "Nobody Else" is included: 60 + 4 = 64, all with a balance due.
    // Washing has the four changed orders.
    EXPECT_EQ(page->filterBar()->button(2)->text(), "Unpaid (64)");
    EXPECT_EQ(page->filterBar()->button(4)->text(), "Washing (4)");
    EXPECT_TRUE(saveGrab(window.get(), CORVELA_PICTURES_DIR "/orders-after-server-burst.png"));
}

// Under the Ready filter, a change signals the model only if it touches a row on show, and then
// with the smallest fitting signal: one change, one insertion or one removal.
TEST_F(OrdersPageTest, AChangeNobodyCanSeeLeavesTheTableAlone) {
    seed();
    openPage();
    page->setFilter(OrderFilter::ready);
    ASSERT_EQ(shownIds(), QStringList({"TR-BBBB0002"}));
    auto *model = page->table()->view()->model();
    struct Case {
        const char *what;
        QString id;
        std::function<void(Order &)> edit;
        int changed, inserted, removed;
    };
    // The cases build on one another. BBBB is the one row at first, CCCC joins it in the fourth
    // case, and BBBB leaves in the fifth, so CCCC remains at the end.
    const std::vector<Case> cases = {
        {"a pending order stays pending", "TR-AAAA0001", [](Order &o) { o.amount = 41; }, 0, 0, 0},
        {"a delivered order is paid", "TR-DDDD0004", [](Order &o) { o.amountPaid = 30; }, 0, 0, 0},
        {"the ready order is paid", "TR-BBBB0002", [](Order &o) { o.amountPaid = 10.005; }, 1, 0, 0},
        {"a washing order is ready", "TR-CCCC0003", [](Order &o) { o.status = OrderStatus::Ready; }, 0, 1, 0},
        {"the ready order is delivered", "TR-BBBB0002", [](Order &o) { o.status = OrderStatus::Delivered; }, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModelSignals seen(model);
        // A copy of the stored order is edited and written back, so the page learns of the change
        // through the store, as it would from other code.
        Order o = *AppData::orders().byId(c.id);
        c.edit(o);
        AppData::orders().update(o, false);
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.resets.size(), 0);
        EXPECT_EQ(seen.layouts.size(), 0);
        EXPECT_EQ(seen.changed.size(), c.changed);
        EXPECT_EQ(seen.inserted.size(), c.inserted);
        EXPECT_EQ(seen.removed.size(), c.removed);
    }
    EXPECT_EQ(shownIds(), QStringList({"TR-CCCC0003"}));
    EXPECT_EQ(page->filterBar()->button(6)->text(), "Ready (1)");
    // A row click, an arrow key and Esc move the mark, never the rows.
    ModelSignals seen(model);
    page->setFilter(OrderFilter::all);
    // Switching the filter may itself signal the model, so a second set of spies starts afterwards
    // for the click and the keys. Their total of 0 means that selecting and clearing are shown
    // without any data signal.
    ModelSignals after(model);
    const QRect cell = page->table()->view()->visualRect(model->index(1, 1));
    QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(waitUntil([&] { return page->selectedId().has_value(); }));
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    EXPECT_EQ(after.total(), 0);
    EXPECT_EQ(page->selectedId(), std::nullopt);
}
// A change of a few orders mends the table's rows where they lie: the list of rows is
// neither copied nor laid out again, and a row that comes above the top one in view
// leaves that one where it is.
TEST_F(OrdersPageTest, AFewChangedOrdersMendTheRowsWhereTheyLie) {
    // Odd numbers are Pending and even ones Washing. Hence 33 starts inside the Pending filter and
    // can leave it, while 40 starts outside and can come in.
    for (int i = 10; i < 70; ++i)
        store(makeOrder(QStringLiteral("TR-MEND00%1").arg(i), 10 + i, i % 2 ? OrderStatus::Pending : OrderStatus::Washing,
                        0, QStringLiteral("Client %1").arg(i), QStringLiteral("020%1").arg(i)));
    openPage();
    auto *model = page->table()->view()->model();
    // Where the table's list of rows keeps them (a copy would be kept elsewhere).
    const auto storage = [this] { return page->table()->rows().constData(); };
    // Changes one order's status in the store, then lets pending events run so that the table has
    // caught up before it is checked.
    const auto move = [](const QString &id, OrderStatus status) {
        Order o = *AppData::orders().byId(id);
        o.status = status;
        AppData::orders().update(o, false);
        QCoreApplication::processEvents();
    };
    struct Case {
        const char *what;
        OrderFilter filter;
        const char *id;
        OrderStatus status;
        int changed, inserted, removed;
    };
    const Case cases[] = {
        {"a move among all orders", OrderFilter::all, "TR-MEND0041", OrderStatus::Drying, 1, 0, 0},
        {"another", OrderFilter::all, "TR-MEND0012", OrderStatus::Ready, 1, 0, 0},
        {"an order that leaves the filter", OrderFilter::pending, "TR-MEND0033", OrderStatus::Washing, 0, 0, 1},
        {"an order that comes into it", OrderFilter::pending, "TR-MEND0040", OrderStatus::Pending, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        page->setFilter(c.filter);
        // Row count, storage address and spies are all taken after the filter is set, because a
        // new filter may rebuild the list; only the single change that follows is measured.
        const int rows = page->table()->rowCount();
        const auto *before = storage();
        ModelSignals seen(model);
        move(QString::fromLatin1(c.id), c.status);
        EXPECT_EQ(storage(), before) << "the rows were copied";
        EXPECT_EQ(seen.resets.size(), 0);
        EXPECT_EQ(seen.layouts.size(), 0);
        EXPECT_EQ(seen.changed.size(), c.changed);
        EXPECT_EQ(seen.inserted.size(), c.inserted);
        EXPECT_EQ(seen.removed.size(), c.removed);
        EXPECT_EQ(page->table()->rowCount(), rows + c.inserted - c.removed);
        const QStringList ids = shownIds();
        // Under All the order stays whatever its status; under Pending it is shown exactly when
        // its new status is Pending.
        EXPECT_EQ(ids.contains(QString::fromLatin1(c.id)), c.filter == OrderFilter::all || c.status == OrderStatus::Pending);
        // The numbers all have two digits, so descending text order is also newest first. This
        // catches an order that enters the filter at the wrong place, such as 40 put at the head
        // instead of between 41 and 39.
        EXPECT_TRUE(std::is_sorted(ids.cbegin(), ids.cend(), std::greater<>())) << "newest first, as stored";
    }

    // Scrolled down, new orders come at the head: the top row in view stays.
    page->setFilter(OrderFilter::all);
    auto *view = page->table()->view();
    view->verticalScrollBar()->setValue(20 * page->table()->rowHeight());
    const QString top = topRowId(page);
    const int scroll = view->verticalScrollBar()->value();
    ModelSignals seen(model);
    // Both orders are added before events are processed, so the table can take them in together as
    // one insertion. Each goes to the front, which leaves 71 above 70.
    for (const char *id : {"TR-MEND0070", "TR-MEND0071"})
        AppData::orders().addFirst(makeOrder(QString::fromLatin1(id), 5, OrderStatus::Pending, 0, "Walk In", ""), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.resets.size(), 0);
    EXPECT_EQ(seen.inserted.size(), 1) << "the two new rows in one run";
    EXPECT_EQ(shownIds().mid(0, 3), QStringList({"TR-MEND0071", "TR-MEND0070", "TR-MEND0069"}));
    EXPECT_EQ(topRowId(page), top);
    EXPECT_EQ(view->verticalScrollBar()->value(), scroll + 2 * page->table()->rowHeight());
}

// The pane names its order's branch: a branch the server renames shows its new name,
// though the order itself did not change; another branch's rename leaves it alone.
TEST_F(OrdersPageTest, ThePaneFollowsItsBranchByName) {
    for (const auto &[id, name] : {std::pair{"BR-EAST0001", "East Legon"}, std::pair{"BR-WEST0001", "Dansoman"}}) {
        Branch b;
        b.id = QString::fromLatin1(id);
        b.name = QString::fromLatin1(name);
        AppData::branches().add(b, false);
    }
    Order east = makeOrder("TR-EAST0001", 40);
    east.branchId = "BR-EAST0001";
    store(east);
    openPage();
    page->select(QStringLiteral("TR-EAST0001"));
    // Reads the pane afresh at each call, so it holds no pointer to rows that may be replaced.
    // Without a pane the list is empty and the check fails cleanly.
    const auto paneValues = [this] {
        QStringList values;
        if (page->detailPane())
            for (auto *row : page->detailPane()->findChildren<FieldRow *>()) values << row->valueText();
        return values;
    };
    ASSERT_TRUE(paneValues().contains("East Legon"));
    const OrderDetailPane *before = page->detailPane();

    const auto rename = [](const char *id, const char *name) {
        Branch b = *AppData::branches().byId(QString::fromLatin1(id));
        b.name = QString::fromLatin1(name);
        AppData::branches().update(b, false);
        QCoreApplication::processEvents();
    };
    // The unrelated branch is renamed first, while the earlier pane pointer can still be compared;
    // the same pointer means the pane was not rebuilt. After the order's own branch is renamed,
    // only the text and the selection are checked, so the pane is free to be replaced.
    rename("BR-WEST0001", "Dansoman Junction");
    EXPECT_EQ(page->detailPane(), before);
    rename("BR-EAST0001", "East Legon Mall");
    EXPECT_TRUE(paneValues().contains("East Legon Mall"));
    EXPECT_EQ(page->selectedId(), QStringLiteral("TR-EAST0001"));
}
} // namespace
} // namespace corvela::test
