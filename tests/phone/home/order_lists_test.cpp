// The Orders tab and "All Orders": search, counts, sorts, the server's first page and
// the remote search.

#include "home_fixture.h"

#include "core/data/app_data_notifier.h"
#include "core/db/worker_delay.h"

#include "features/home/views/bottom_nav_bar.h"
#include "features/home/views/custom_search_field.h"
#include "features/orders/views/all_orders_view.h"
#include "features/orders/views/order_details.h"
#include "features/orders/views/order_card_list.h"
#include "features/orders/views/order_list_filter.h"
#include "features/orders/views/order_view.h"
#include "phone_widgets/order_status_wheel.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <random>

using namespace corvela;
using namespace corvela::test;

namespace {

// Builds an order with just the five fields the filters and sorts look at; the rest keep their
// defaults. The customer is read through the arrow but written through edit(), so both customer
// fields go in that way.
Order listed(const QString &id, const QString &name, const QString &phone, OrderStatus status, double amount) {
    Order o;
    o.id = id;
    o.customer.edit().name = name;
    o.customer.edit().phone = phone;
    o.status = status;
    o.amount = amount;
    return o;
}

// Turns row numbers, which are positions in the given list, into order ids. The order of the rows
// is kept, so a comparison checks the sequence as well as the membership.
QStringList ids(const QList<Order> &orders, const std::vector<int> &rows) {
    QStringList out;
    for (int i : rows) out << orders.at(i).id;
    return out;
}

// The list order stands for newest first. The values are chosen to tell the cases apart: two
// phones start with 0244, two orders are ready, the four amounts differ, and one name begins in
// lower case. The Orders tab test stores the same four, so a change here moves its counts too.
const QList<Order> kOrders{
    listed("TR-AAAA0001", "Zenith Laundry", "0244111222", OrderStatus::Pending, 50),
    listed("TR-BBBB0002", "apex hotel", "0209999888", OrderStatus::Ready, 20),
    listed("TR-CCCC0003", "Ama Mensah", "0244000111", OrderStatus::Ready, 75),
    listed("TR-DDDD0004", "Kofi Boateng", "0555000333", OrderStatus::Delivered, 10),
};

// Each case runs one query through the index and checks both the rows and the count line. The line
// has two forms: a summary with the ready orders when nothing is filtered, and "found" with the
// number of rows otherwise. So " AMA " is trimmed and matched without case, leaves one row, and
// reads "1 order found" in the singular.
TEST(OrderListFilterTest, SearchStatusAndCount) {
    const OrderListIndex index(kOrders);
    struct Case {
        const char *what;
        OrderQuery query;
        QStringList rows;
        QString count;
    } cases[] = {
        {"no filter", {}, {"TR-AAAA0001", "TR-BBBB0002", "TR-CCCC0003", "TR-DDDD0004"}, "4 orders \u00B7 2 ready"},
        {"spaces only keep the summary form", {"   "}, {"TR-AAAA0001", "TR-BBBB0002", "TR-CCCC0003", "TR-DDDD0004"},
         "4 orders \u00B7 2 ready"},
        {"name, any case", {" AMA "}, {"TR-CCCC0003"}, "1 order found"},
        {"order id", {"dddd"}, {"TR-DDDD0004"}, "1 order found"},
        {"digits of a phone", {"0244"}, {"TR-AAAA0001", "TR-CCCC0003"}, "2 orders found"},
        {"status", {"", OrderStatus::Ready}, {"TR-BBBB0002", "TR-CCCC0003"}, "2 orders found"},
        {"status and text", {"apex", OrderStatus::Ready}, {"TR-BBBB0002"}, "1 order found"},
        {"nothing", {"nobody"}, {}, "0 orders found"},
    };
    for (const Case &c : cases) {
        const std::vector<int> rows = index.select(c.query);
        EXPECT_EQ(ids(kOrders, rows), c.rows) << c.what;
        // The number of matches is handed in from the selection just made, while the whole list
        // goes along for the total and the ready count of the summary form.
        EXPECT_EQ(orderCountText(kOrders, c.query, qsizetype(rows.size())), c.count) << c.what;
    }
    // "All Orders" does not search phone numbers.
    OrderQuery noPhone{"0244"};
    // Phone search is on unless switched off: the same "0244" finds two rows in the table above.
    // Here it finds none, since no id or name holds those digits.
    noPhone.searchPhone = false;
    EXPECT_TRUE(index.select(noPhone).empty());
}

TEST(OrderListFilterTest, SortsAndTheirLabels) {
    const OrderListIndex index(kOrders);
    // No text and no status, so all four rows come back and only their sequence differs between
    // the calls.
    auto sorted = [&](OrderSort sort) { return ids(kOrders, index.select({"", std::nullopt, sort})); };
    EXPECT_EQ(sorted(OrderSort::newest), QStringList({"TR-AAAA0001", "TR-BBBB0002", "TR-CCCC0003", "TR-DDDD0004"}));
    // The amounts run 75, 50, 20, 10; the ascending sort is the exact reverse because no two of
    // them are equal.
    EXPECT_EQ(sorted(OrderSort::amountDesc), QStringList({"TR-CCCC0003", "TR-AAAA0001", "TR-BBBB0002", "TR-DDDD0004"}));
    EXPECT_EQ(sorted(OrderSort::amountAsc), QStringList({"TR-DDDD0004", "TR-BBBB0002", "TR-AAAA0001", "TR-CCCC0003"}));
    // Code units: every upper-case letter before every lower-case one, so "apex" after "Zenith".
    EXPECT_EQ(sorted(OrderSort::nameAsc), QStringList({"TR-CCCC0003", "TR-DDDD0004", "TR-AAAA0001", "TR-BBBB0002"}));
    EXPECT_EQ(sorted(OrderSort::nameDesc), QStringList({"TR-BBBB0002", "TR-AAAA0001", "TR-DDDD0004", "TR-CCCC0003"}));
    QStringList labels;
    // The labels are gathered in the sequence of kOrderSorts, so this fixes that sequence as well
    // as the wording.
    for (OrderSort sort : kOrderSorts) labels << orderSortLabel(sort);
    EXPECT_EQ(labels, QStringList({"Newest", "Highest amount", "Lowest amount", "Name (A\u2013Z)", "Name (Z\u2013A)"}));
}

// An index mended after new orders at the head and edits of amounts, names and statuses
// sorts and counts the ready orders exactly as one built again, ties (equal amounts,
// equal names) included.
TEST(OrderListFilterTest, AMendedIndexSortsAsABuiltOne) {
    // The index is built once and then mended sixty times over, so an error left by one step
    // carries into the later ones. The fixed seed makes a failing step come back on the next run.
    QList<Order> orders = kOrders;
    OrderListIndex index(orders);
    std::mt19937 random(49);
    // Four names, and below only the amounts 0, 10, 20 and 30, for a list that keeps growing: ties
    // are certain, and a mend that put equal rows in another sequence would show.
    const QStringList names{"Ama Mensah", "apex hotel", "Kofi Boateng", "Zenith Laundry"};
    for (int step = 0; step < 60; ++step) {
        // None, one or two new orders go to the head at each step, which pushes every older order
        // down by that many rows.
        const int added = int(random() % 3);
        for (int k = 0; k < added; ++k)
            orders.prepend(listed(QStringLiteral("TR-NEW%1-%2").arg(step).arg(k), names[int(random() % 4)], "0200",
                                  OrderStatus::Pending, double(random() % 4) * 10));
        std::vector<qsizetype> changed;
        // The same row may be drawn twice and the rows come in no sequence, so the list given to
        // mend can hold duplicates and is not sorted.
        for (int k = int(random() % 3); k > 0; --k) {
            // The position is taken after the new orders went in, so it counts in the list as it
            // stands now, not as the index last saw it.
            const qsizetype at = qsizetype(random() % quint32(orders.size()));
            switch (random() % 3) {
            case 0: orders[at].amount = double(random() % 4) * 10; break;
            case 1: orders[at].customer.edit().name = names[int(random() % 4)]; break;
            default: orders[at].status = kOrderStatuses[random() % kOrderStatuses.size()]; break;
            }
            // Rows below the added count are new, and mend learns of them from that count alone.
            // With two added, an edit at row 1 is left out, while one at row 5 is reported as 5,
            // although that order stood at row 3 before.
            if (at >= added) changed.push_back(at);
        }
        // True means the index has followed the change. The comparisons below mean nothing without
        // it, so the test stops here if it fails.
        ASSERT_TRUE(index.mend(orders, added, changed));
        const OrderListIndex built(orders);
        ASSERT_EQ(index.ready(), built.ready()) << "step " << step;
        for (OrderSort sort : kOrderSorts) {
            const OrderQuery query{"", std::nullopt, sort};
            // Ids are compared in full sequence for each sort against a fresh index over the same
            // list, which is what catches a tie settled differently.
            ASSERT_EQ(ids(orders, index.select(query)), ids(orders, built.select(query)))
                << "step " << step << ", " << orderSortLabel(sort).toStdString();
        }
    }
    // A list that lost an order cannot be mended.
    orders.removeLast();
    // The list is one shorter though no order was said to be added, so the sizes do not agree and
    // mend answers false; the index then has to be built again.
    EXPECT_FALSE(index.mend(orders, 0, {}));
}

// Rows changed in place: only the rows that differ come or go, a list scattered with
// changes is reset instead, and rows that only moved with the list send nothing.
TEST(OrderListModelTest, UpdatesRowsWhereTheyStand) {
    // Fifty rows each, 0 to 98 and 1 to 99, with none in common: going from one to the other
    // replaces every row in separate places, which is the scattered case.
    std::vector<int> evens, odds;
    for (int i = 0; i < 100; ++i) (i % 2 ? odds : evens).push_back(i);
    struct Case {
        const char *what;
        std::vector<int> before;
        // How far the old rows have moved down because orders went in at the head. An old row r is
        // the same order as the new row r + shift, so {0, 2} with a shift of 1 is already {1, 3}
        // and nothing is sent.
        int shift;
        std::vector<int> after;
        // These count signals, not rows: neighbouring rows go in one signal. "All go" drops two
        // rows with one removal. In "come and go between" row 1 leaves, and 0, 4 and 6 arrive in
        // three separate places, giving three inserts and one removal.
        int inserts, removes, resets;
    } cases[] = {
        {"orders above", {0, 1, 2}, 2, {0, 1, 2, 3, 4}, 1, 0, 0},
        {"a new order the filter hides", {0, 2}, 1, {1, 3}, 0, 0, 0},
        {"one leaves", {0, 1, 2, 3}, 0, {0, 2, 3}, 0, 1, 0},
        {"come and go between", {1, 3, 5}, 0, {0, 3, 4, 5, 6}, 3, 1, 0},
        {"all go", {4, 5}, 0, {}, 0, 1, 0},
        {"into an empty list", {}, 3, {0, 1, 2}, 1, 0, 0},
        {"scattered", evens, 0, odds, 0, 0, 1},
    };
    for (const Case &c : cases) {
        OrderListModel model;
        // Empty orders are enough, as only row numbers matter here; 200 of them cover every row
        // the cases name.
        QList<Order> orders(200);
        model.setSource(&orders);
        model.setRows(c.before);
        // Watches the model while it changes and logs a warning if its signals and its row counts
        // do not agree. It is attached after the first rows are set, so it sees just the update.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        // The spies also start after setRows, so the signals of the first filling are not counted.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The sum is taken before the comparison: updateRows must answer true exactly when at
        // least one signal is expected.
        EXPECT_EQ(model.updateRows(c.after, c.shift), c.inserts + c.removes + c.resets > 0) << c.what;
        EXPECT_EQ(model.rows(), c.after) << c.what;
        EXPECT_EQ(model.rowCount(), int(c.after.size())) << c.what;
        EXPECT_EQ(inserts.size(), c.inserts) << c.what;
        EXPECT_EQ(removes.size(), c.removes) << c.what;
        EXPECT_EQ(resets.size(), c.resets) << c.what;
    }
}

TEST_P(HomeWindowTest, TheOrdersTabFiltersSortsAndFollowsNewOrders) {
    MainView *main = openHome(GetParam());
    // Each order goes in at the head, so the tab shows the four in reverse, with TR-DDDD0004 on
    // top. The counts do not depend on this.
    for (const Order &o : kOrders) AppData::orders().addFirst(o, false);
    click(main->body()->bar()->button(NavigationCubit::kOrders));
    auto *view = qobject_cast<OrderView *>(main->body()->tabScreen());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->countText(), QStringLiteral("4 orders \u00B7 2 ready"));
    EXPECT_EQ(view->list()->orders()->rowCount(), 4);
    typeText(view->search()->edit(), QStringLiteral("0244"));
    EXPECT_EQ(view->countText(), QStringLiteral("2 orders found"));
    view->search()->edit()->clear();
    typeText(view->search()->edit(), QStringLiteral("zz"));
    EXPECT_TRUE(view->showsEmpty());
    // Two keys take away the two letters typed, and the empty search brings the whole list back.
    pressKey(view->search()->edit(), Qt::Key_Backspace);
    pressKey(view->search()->edit(), Qt::Key_Backspace);
    EXPECT_FALSE(view->showsEmpty());

    // Pill 0 stands for every status and the statuses follow by their enum value, hence the 1
    // added here and the click on pill 0 below to lift the filter.
    click(view->wheel()->pills().at(1 + int(OrderStatus::Ready)));
    EXPECT_EQ(view->countText(), QStringLiteral("2 orders found"));
    click(view->wheel()->pills().at(0));
    click(view->sortChip());
    ASSERT_TRUE(waitUntil([&] { return view->sortMenu()->isVisible(); }));
    // The menu's actions stand in the sequence of the OrderSort values, so the value serves as the
    // index.
    view->sortMenu()->actions().at(int(OrderSort::nameAsc))->trigger();
    EXPECT_EQ(view->sortChip()->text(), QStringLiteral("Name (A\u2013Z)"));
    // Row 3 is the last of the four: names are compared by code unit, which puts the lower-case
    // "apex hotel" after the capitals.
    EXPECT_EQ(view->list()->orders()->orderAt(3)->customer->name, QStringLiteral("apex hotel"));
    grab(window.get(), QStringLiteral("orders_tab_sorted"));

    // A change anywhere shows with the turn's notice; a tap opens the order.
    AppData::orders().addFirst(listed("TR-NEW00005", "Yaw Asante", "0244", OrderStatus::Ready, 5), false);
    // Screens hear of a change from the event loop, not from within addFirst; without this turn
    // the count would still be the old one.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->countText(), QStringLiteral("5 orders \u00B7 3 ready"));
    // Back to newest first, so that the order just added is on row 0, the card tapped next.
    view->sortMenu()->actions().at(int(OrderSort::newest))->trigger();
    click(view->list()->viewport(), view->list()->cardRect(0).center());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/orderDetails"));
}

TEST_P(HomeWindowTest, AllOrdersMergesTheFirstPageButLeavesAnOrderWithAQueuedPayment) {
    openHome(GetParam());
    Order paid = makeOrder(QStringLiteral("TR-PAID0001"), OrderStatus::Pending, 80);
    Order mine = makeOrder(QStringLiteral("TR-MINE0001"), OrderStatus::Pending, 30);
    AppData::orders().addFirst(paid, false);
    AppData::orders().addFirst(mine, false);
    AppData::orders().recordPayment(paid.id, 20);
    flush();
    // Copied from the value made before the payment was recorded, so the server's version knows
    // nothing of the 20 paid.
    Order serverPaid = paid;
    serverPaid.customer.edit().name = QStringLiteral("Changed On Server");
    Order serverMine = mine;
    serverMine.customer.edit().name = QStringLiteral("Renamed On Server");
    addServerOrder(serverPaid);
    addServerOrder(serverMine);
    addServerOrder(makeOrder(QStringLiteral("TR-FRESH001"), OrderStatus::Washing, 15));

    nav()->open(RouteRequests::allOrders());
    settle();
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    // The merge is over only when loading ends; checks made earlier could see part of the page.
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-FRESH001")).has_value(), true);
    EXPECT_EQ(AppData::orders().orders().first().id, QStringLiteral("TR-FRESH001"));
    EXPECT_EQ(AppData::orders().byId(mine.id)->customer->name, QStringLiteral("Renamed On Server"));
    // The server's name is refused for this order while its payment waits, though the same page
    // renames the other one. Taking the server's record would also have lost the payment checked
    // next.
    EXPECT_EQ(AppData::orders().byId(paid.id)->customer->name, paid.customer->name);
    EXPECT_EQ(AppData::orders().byId(paid.id)->amountPaid, 20);
    // Two stored orders and one fresh one: those the server sent again were matched by id and not
    // added twice.
    EXPECT_EQ(all->list()->orders()->rowCount(), 3);
}

// Newest first, the Orders tab is told only what changed: a status move redraws its card,
// a move into or out of the status filter and a new order insert or remove a row; the list
// is never laid out afresh and the count follows.
TEST_P(HomeWindowTest, TheOrdersTabTakesChangesRowByRow) {
    MainView *main = openHome(GetParam());
    // Each goes in at the head, so TR-TAB011 is on row 0 and TR-TAB005 on row 11 - 5 = 6, the row
    // checked below.
    for (int i = 0; i < 12; ++i)
        AppData::orders().addFirst(makeOrder(QStringLiteral("TR-TAB%1").arg(i, 3, 10, QChar('0')), OrderStatus::Pending, 10 + i), false);
    click(main->body()->bar()->button(NavigationCubit::kOrders));
    auto *view = qobject_cast<OrderView *>(main->body()->tabScreen());
    ASSERT_TRUE(view);
    settle();
    OrderListModel *rows = view->list()->orders();
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy redrawn(rows, &QAbstractItemModel::dataChanged);
    // Changes a copy, stores it, and lets the event loop run so that the notice reaches the tab
    // before the next check.
    const auto move = [](const char *id, OrderStatus status) {
        Order o = *AppData::orders().byId(QString::fromLatin1(id));
        setOrderStatus(o, status);
        AppData::orders().update(o, false);
        QCoreApplication::processEvents();
    };
    // Read from the model, so it gives what the tab shows under the chosen filter and not what the
    // app holds.
    const auto ids = [rows] {
        QStringList out;
        for (int r = 0; r < rows->rowCount(); ++r) out << rows->orderAt(r)->id;
        return out;
    };

    move("TR-TAB005", OrderStatus::Ready);
    ASSERT_FALSE(redrawn.isEmpty());
    // The signal carries the first and last changed cells; both on row 6 means a single card was
    // redrawn.
    EXPECT_EQ(redrawn.back().at(0).value<QModelIndex>().row(), 6);
    EXPECT_EQ(redrawn.back().at(1).value<QModelIndex>().row(), 6);
    EXPECT_EQ(rows->orderAt(6)->status, OrderStatus::Ready);
    EXPECT_EQ(view->countText(), QStringLiteral("12 orders \u00B7 1 ready"));

    click(view->wheel()->pills().at(1 + int(OrderStatus::Ready)));
    // Choosing a pill may lay the list out afresh. Clearing the spy leaves only what the later
    // data changes cause, which must stay at zero to the end.
    resets.clear();
    move("TR-TAB009", OrderStatus::Ready);
    // The newly ready order goes above TR-TAB005 because it is the newer of the two: a row comes
    // in at its place in the list, not at the end.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("TR-TAB009"), QStringLiteral("TR-TAB005")}));
    move("TR-TAB005", OrderStatus::Delivered);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("TR-TAB009")});
    AppData::orders().addFirst(makeOrder(QStringLiteral("TR-TABNEW"), OrderStatus::Ready, 5), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("TR-TABNEW"), QStringLiteral("TR-TAB009")}));
    EXPECT_EQ(view->countText(), QStringLiteral("2 orders found"));
    move("TR-TABNEW", OrderStatus::Pending);
    move("TR-TAB009", OrderStatus::Pending);
    // The last two rows leave by removals alone, and the empty state must show without a reset.
    EXPECT_TRUE(view->showsEmpty());
    EXPECT_EQ(resets.size(), 0);
}

TEST_P(HomeWindowTest, AllOrdersKeepsItsPlaceAcrossABurstOfChanges) {
    openHome(GetParam());
    // Orders of the server's, stored here: the list's refresh finds them all there.
    for (int i = 0; i < 40; ++i) {
        const Order o = makeOrder(QStringLiteral("TR-BURST%1").arg(i, 3, 10, QChar('0')), OrderStatus::Pending, 10 + i);
        addServerOrder(o);
        AppData::orders().addFirst(o, false);
    }
    flush();
    nav()->open(RouteRequests::allOrders());
    settle();
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
    QScrollBar *bar = all->list()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    // A list that fits the screen cannot scroll, and the checks on its place would then pass
    // without proving anything.
    ASSERT_GT(place, 0);
    QSignalSpy resets(all->list()->orders(), &QAbstractItemModel::modelReset);
    QSignalSpy redrawn(all->list()->orders(), &QAbstractItemModel::dataChanged);

    // Edits in one turn: one notice, the rows redrawn in place.
    for (int i : {3, 20, 21, 39}) {
        Order o = *AppData::orders().byId(QStringLiteral("TR-BURST%1").arg(i, 3, 10, QChar('0')));
        o.status = OrderStatus::Ready;
        AppData::orders().update(o, false);
    }
    // All four edits are made before the event loop runs, so they reach the list together.
    settle();
    EXPECT_EQ(resets.size(), 0);
    // One signal for each edited order, even though TR-BURST020 and TR-BURST021 stand on
    // neighbouring rows.
    EXPECT_EQ(redrawn.size(), 4);
    EXPECT_EQ(bar->value(), place);
    // The model's rows hold positions in the app's order list. The order's position is looked up
    // there first, then the model row that holds this position is found.
    const int row = int(std::find(all->list()->orders()->rows().cbegin(), all->list()->orders()->rows().cend(),
                                  int(AppData::orders().orders().indexOf(*AppData::orders().byId("TR-BURST020")))) -
                        all->list()->orders()->rows().cbegin());
    EXPECT_EQ(all->list()->orders()->orderAt(row)->status, OrderStatus::Ready);

    // A new order at the head: a row inserted above, the cards in view where they were.
    AppData::orders().addFirst(makeOrder(QStringLiteral("TR-BURSTNEW"), OrderStatus::Pending, 5), false);
    settle();
    EXPECT_EQ(all->list()->orders()->rowCount(), 41);
    EXPECT_EQ(all->list()->orders()->orderAt(0)->id, QStringLiteral("TR-BURSTNEW"));
    // The bar moves by exactly one card, the height put in above, which is what keeps the same
    // cards under the user's eyes.
    EXPECT_EQ(bar->value(), place + OrderCardDelegate::kCardHeight);
    EXPECT_EQ(resets.size(), 0);
}

// A new order stands at the head of the list before the screens hear of it at the turn's
// end; a tap in that moment opens the order under the finger, not its neighbour.
TEST_P(HomeWindowTest, AllOrdersOpensTheTappedOrderWhileANewOneIsNotYetToldOf) {
    openHome(GetParam());
    // Orders the server holds too: the list's refresh lets go of any it does not.
    for (int i = 0; i < 3; ++i)
        AppData::orders().addFirst(makeOrder(QStringLiteral("TR-TAP%1").arg(i), OrderStatus::Pending, 10 + i), false);
    for (const Order &o : AppData::orders().orders()) addServerOrder(o);
    flush();
    nav()->open(RouteRequests::allOrders());
    settle();
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
    OrderCardList *list = all->list();
    ASSERT_EQ(list->orders()->rowCount(), 3);
    // The list reads TR-TAP2, TR-TAP1, TR-TAP0, so this is TR-TAP1. Its id and its place on the
    // screen are both taken before the new order goes in.
    const QString second = list->orders()->orderAt(1)->id;
    const QPoint finger = list->cardRect(1).center();

    AppData::orders().addFirst(makeOrder(QStringLiteral("TR-TAPNEW"), OrderStatus::Pending, 5), false);
    // No event has been handled since the insert. In the app's list position 1 is now TR-TAP2, yet
    // the model must still answer TR-TAP1 for row 1, as that is the card on the screen.
    EXPECT_EQ(list->orders()->orderAt(1)->id, second);
    click(list->viewport(), finger);
    settle();
    auto *details = qobject_cast<OrderDetails *>(nav()->currentPage());
    ASSERT_TRUE(details);
    ASSERT_TRUE(details->order());
    EXPECT_EQ(details->order()->id, second);
}

namespace {

// Sends one wheel notch straight to the viewport; 120 is Qt's value for a notch, and a negative y
// scrolls towards the end.
void wheelDown(QWidget *viewport) {
    const QPoint at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// The row that shows the order, or -1.
int rowOf(OrderCardList *list, const QString &id) {
    for (int r = 0; r < list->orders()->rowCount(); ++r)
        if (list->orders()->orderAt(r)->id == id) return r;
    return -1;
}

} // namespace

// The server's first page arrives while the user has scrolled: new orders go in above
// without moving the cards in view, changed ones are redrawn where they stand, and
// orders the filter hides leave the list alone.
TEST_P(HomeWindowTest, AllOrdersKeepsTheCardInViewWhenTheServerSendsABurst) {
    openHome(GetParam());
    auto id = [](const char *kind, int i) { return QStringLiteral("TR-%1%2").arg(kind).arg(i, 4, 10, QChar('0')); };
    for (int i = 0; i < 40; ++i) AppData::orders().addFirst(makeOrder(id("LOCL", i), OrderStatus::Pending, 10 + i), false);
    flush();
    const QString kOrdersPath = QStringLiteral("/api/v1/shop/orders");
    // Set before the page opens, because opening it sends the request that has to be held.
    server.holdNext(QStringLiteral("GET"), kOrdersPath);
    nav()->open(RouteRequests::allOrders());
    settle();
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    ASSERT_TRUE(waitPatiently([this] { return server.heldCount() == 1; }));
    OrderCardList *list = all->list();
    QScrollBar *bar = list->verticalScrollBar();
    // Scrolls as a user would, to about the middle. The limit of 100 ends the loop if the bar does
    // not move, and the check after it then fails.
    for (int i = 0; i < 100 && bar->value() < bar->maximum() / 2; ++i) wheelDown(list->viewport());
    settle();
    ASSERT_GT(bar->value(), 0);

    // The first card in view, and the next one, which the server changes.
    const int top = list->indexAt(QPoint(1, 1)).row();
    ASSERT_GE(top, 0);
    const QString seen = list->orders()->orderAt(top)->id;
    // The first card may be cut by the upper edge, so this can be negative; what counts is that it
    // is the same afterwards.
    const int seenY = list->cardRect(top).top();
    const QString edited = list->orders()->orderAt(top + 1)->id;
    // A copy: the new status goes to the server only, and the stored order stays pending until the
    // page arrives.
    Order changed = *AppData::orders().byId(edited);
    setOrderStatus(changed, OrderStatus::Ready);
    // The server's list, newest first: the three new ones, the changed one, then the
    // rest of what this device holds.
    for (int i = 2; i >= 0; --i) addServerOrder(makeOrder(id("NEWS", i), OrderStatus::Pending, 99));
    addServerOrder(changed);
    // The changed order is already in the server's list, so it is skipped here; otherwise it would
    // be there twice.
    for (const Order &o : AppData::orders().orders())
        if (o.id != edited) addServerOrder(o);
    QSignalSpy resets(list->orders(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(list->orders(), &QAbstractItemModel::rowsInserted);
    server.releaseHeld();
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
    settle();

    EXPECT_EQ(resets.size(), 0);
    EXPECT_FALSE(inserted.isEmpty());
    ASSERT_EQ(list->orders()->rowCount(), 43);
    EXPECT_EQ(list->orders()->orderAt(0)->id, id("NEWS", 2));
    const int seenRow = rowOf(list, seen);
    ASSERT_GE(seenRow, 0);
    // The row number has grown by the three orders put in above, but the card must be drawn at the
    // same height as before.
    EXPECT_EQ(list->cardRect(seenRow).top(), seenY);
    const int editedRow = rowOf(list, edited);
    ASSERT_GE(editedRow, 0);
    EXPECT_EQ(list->orders()->orderAt(editedRow)->status, OrderStatus::Ready);
    EXPECT_TRUE(list->viewport()->rect().intersects(list->cardRect(editedRow)));
    grab(window.get(), QStringLiteral("all_orders_after_burst"));

    // With "Pending" chosen, a new delivered order and a rename of the ready one touch
    // no row.
    server.holdNext(QStringLiteral("GET"), kOrdersPath);
    click(all->wheel()->pills().at(1 + int(OrderStatus::Pending)));
    ASSERT_TRUE(waitPatiently([this] { return server.heldCount() == 1; }));
    settle();
    const int pendingRows = list->orders()->rowCount();
    // Of the 43 rows the ready one is hidden, which leaves 42.
    ASSERT_EQ(pendingRows, 42);
    // Newest first again: the new delivered one, the renamed one, then the others.
    Json rest = Json::array();
    // The other records are set aside before the server's list is emptied, then put back after the
    // two that must come first.
    for (const Json &record : shop().orders.list())
        if (record.value("id", std::string()) != edited.toStdString()) rest.push_back(record);
    shop().orders = Json::array();
    changed.customer.edit().name = QStringLiteral("Renamed On Server");
    addServerOrder(makeOrder(id("DONE", 0), OrderStatus::Delivered, 12));
    addServerOrder(changed);
    for (const Json &record : rest) shop().orders.push_back(record);
    // These spies start after the pill has filtered the list, so its own changes are not counted.
    QSignalSpy touched(list->orders(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(list->orders(), &QAbstractItemModel::modelReset);
    QSignalSpy added(list->orders(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list->orders(), &QAbstractItemModel::rowsRemoved);
    server.releaseHeld();
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
    settle();
    // Shows that the page really was taken in; without this, the absence of signals could just
    // mean that nothing arrived.
    ASSERT_TRUE(AppData::orders().byId(id("DONE", 0)).has_value());
    EXPECT_EQ(AppData::orders().byId(edited)->customer->name, QStringLiteral("Renamed On Server"));
    EXPECT_EQ(touched.size() + reset.size() + added.size() + removed.size(), 0);
    EXPECT_EQ(list->orders()->rowCount(), pendingRows);
    EXPECT_EQ(rowOf(list, edited), -1);
}

TEST_P(HomeWindowTest, AllOrdersSearchesTheServerOnceFromThreeCharacters) {
    openHome(GetParam());
    // A debounce long enough that two quick keys fall inside it.
    PhoneTimings timings = PhoneTimings::current();
    timings.searchDebounce = std::chrono::milliseconds(300);
    PhoneTimings::set(timings);
    nav()->open(RouteRequests::allOrders());
    settle();
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
    // Added once the first page is in, so the order can reach the device only through the search.
    addServerOrder(makeOrder(QStringLiteral("TR-REMOTE01"), OrderStatus::Ready, 15, QStringLiteral("Abena Owusu")));
    server.clearRequests();
    const QString kOrdersPath = QStringLiteral("/api/v1/shop/orders");

    typeText(all->search()->edit(), QStringLiteral("ab"));
    // Longer than the debounce, so the missing request is due to the two characters and not to a
    // timer still running.
    QTest::qWait(400);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), kOrdersPath).isEmpty());
    // The text becomes "aben". The third character already allows a search, but the fourth key
    // falls inside the debounce, so one request goes out with all four.
    typeText(all->search()->edit(), QStringLiteral("en"));
    ASSERT_TRUE(waitPatiently([&] { return !server.requestsTo(QStringLiteral("GET"), kOrdersPath).isEmpty(); }));
    // Waits past another debounce, so that a second request would have time to show up in the
    // count.
    QTest::qWait(400);
    const auto calls = server.requestsTo(QStringLiteral("GET"), kOrdersPath);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().queryValue(QStringLiteral("search")), QStringLiteral("aben"));
    ASSERT_TRUE(waitUntil([] { return AppData::orders().byId(QStringLiteral("TR-REMOTE01")).has_value(); }));
    EXPECT_EQ(all->list()->orders()->rowCount(), 1);
}

TEST_P(HomeWindowTest, AllOrdersOfflineShowsTheLocalOrdersWithoutAMessage) {
    openHome(GetParam());
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders"));
    nav()->open(RouteRequests::allOrders());
    settle();
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    ASSERT_TRUE(waitPatiently([this] { return server.heldCount() == 1; }));
    // Body 1 is what the page shows while its first load waits; body 0, checked at the end, is
    // what it shows once that is over.
    EXPECT_EQ(all->bodyIndex(), 1);
    grab(window.get(), QStringLiteral("all_orders_loading"));
    const Order local = makeOrder(QStringLiteral("TR-LOCAL002"), OrderStatus::Pending, 10);
    AppData::orders().addFirst(local, false);
    // The answer is lost; a read that reaches the server finds the order there.
    addServerOrder(local);
    // The server takes the request but the app gets no reply, which is how a lost connection looks
    // from the device.
    server.applyHeldWithoutAnswer();
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
    EXPECT_FALSE(all->firstLoad());
    EXPECT_EQ(all->bodyIndex(), 0);
    EXPECT_EQ(SnackBar::current(all), nullptr);
}


// A sign-out and a sign-in to another shop while the first page's queued changes are
// read: the answer belongs to the shop that asked, not to the one now open.
TEST_F(HomeTest, TheFirstPageOfOneShopIsNotWrittenIntoAnother) {
    MainView *main = openHome();
    ASSERT_TRUE(homeLoaded());
    // The dashboard's own refreshes write the server's recent orders too: away from it.
    click(main->body()->bar()->button(NavigationCubit::kCustomers));
    addServerOrder(makeOrder(QStringLiteral("TR-FIRST01"), OrderStatus::Pending, 15));
    addServerOrder(makeOrder(QStringLiteral("TR-SECOND1"), OrderStatus::Pending, 25));
    // How many of the two orders have reached the app's list, from 0 to 2, so that a page written
    // halfway is noticed as well.
    auto written = [] {
        return int(AppData::orders().byId(QStringLiteral("TR-FIRST01")).has_value()) +
               int(AppData::orders().byId(QStringLiteral("TR-SECOND1")).has_value());
    };
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders"));
    nav()->open(RouteRequests::allOrders());
    settle();
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    ASSERT_TRUE(waitPatiently([this] { return server.heldCount() == 1; }));
    // The worker's next job, the read of the queue, lets the other session begin.
    auto switched = std::make_shared<std::atomic<bool>>(false);
    const QString other = QStringLiteral("another-shop");
    // The hook runs for each worker job from here on. The first call posts the change of shop to
    // the main thread and holds the job back for 300 ms, so the owner changes while the page waits
    // for its read. The exchange makes later calls return no delay. The flag is atomic and shared
    // because the worker sets it and the test reads it.
    setWorkerJobDelayForTesting([switched, other]() -> std::chrono::microseconds {
        if (switched->exchange(true)) return {};
        QMetaObject::invokeMethod(qApp, [other] { AppData::setCacheOwner(other); }, Qt::QueuedConnection);
        return std::chrono::milliseconds(300);
    });
    server.releaseHeld();
    ASSERT_TRUE(waitPatiently([all] { return !all->loading(); }));
    // The hook is global to the worker, so it is taken off before the checks.
    setWorkerJobDelayForTesting({});
    // Without the switch having happened, finding neither order would prove nothing about two
    // shops.
    EXPECT_TRUE(switched->load());
    EXPECT_EQ(written(), 0);
    // Gives the cache back to the fixture's own shop.
    AppData::setCacheOwner(tenant);
}

} // namespace
