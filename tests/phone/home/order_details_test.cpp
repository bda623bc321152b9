// One order's details: status changes with Undo, the picker, payments in whole cents,
// receipts, delete rights, and writes only to the stored copy of an order.

#include "home_fixture.h"

#include "core/db/app_database.h"
#include "features/home/views/bottom_nav_bar.h"
#include "features/orders/views/all_orders_view.h"
#include "features/orders/views/order_details.h"
#include "features/orders/views/payment_sheet.h"
#include "features/orders/views/status_picker_sheet.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/order_status_pill.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>

namespace corvela {
// Failures name the statuses.
void PrintTo(OrderStatus status, std::ostream *out) { *out << orderStatusName(status).toStdString(); }
} // namespace corvela

using namespace corvela;
using namespace corvela::test;

namespace {

// Two copies of each order matter in these tests: the one this device stores, in
// AppData::orders(), and the server's record, in shop().orders. The helpers set the two apart or
// bring them together, and ops() shows what the device has queued for the server. The usual order
// is act, flush(), count the operations, then drain() and read the server's record.
class OrderDetailsTest : public HomeWindowTest {
protected:
    // Stores the order and opens its details over the home shell.
    OrderDetails *openDetails(const Order &o, bool store = true) {
        // With store false the list is left alone, so the details open either on an order this
        // device lacks or on one that an earlier step stored.
        if (store) {
            AppData::orders().addFirst(o, false);
            flush();
        }
        // The screen is handed the caller's copy, not the stored one. A test that changed the
        // stored order and opens again with its first o still passes the old values in.
        nav()->open(RouteRequests::orderDetails(o));
        settle();
        // Gives null when the page on top is not an order's details, so each caller asserts the
        // result before using it.
        return qobject_cast<OrderDetails *>(nav()->currentPage());
    }
    // The order, put on the server, moved on to Washing on its details screen, which is
    // then left for the home screen.
    void moveOnAndLeave(MainView *main, const Order &o, QPointer<OrderDetails> &details) {
        // The server needs its own record first, or the tests that later read or replace the order
        // there would find nothing.
        addServerOrder(o);
        details = openDetails(o);
        // An ASSERT in a helper leaves only the helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(details);
        tapWhere(details->advanceButton());
        ASSERT_EQ(AppData::orders().byId(o.id)->status, OrderStatus::Washing);
        tapWhere(details->findChild<SubAppBar *>()->backButton());
        // Leaving a page takes a moment, so the helper returns only once home is the current page
        // again; callers tap on home's bars right after it.
        ASSERT_TRUE(waitUntil([&] { return nav()->currentPage() == main; }));
    }
    // Another device moved the order to status, and this device's pull on coming back to
    // the foreground (home's, under the open details) stored it.
    void pullMovedElsewhere(MainView *main, const Order &o, OrderStatus status) {
        // Starting from the stored copy keeps every other field equal, so the server's record
        // differs from this device's only by what setOrderStatus changes.
        Order moved = *AppData::orders().byId(o.id);
        setOrderStatus(moved, status);
        // The whole record is replaced, matched by id. A record without an id reads as an empty
        // string and so is passed over.
        for (Json &record : shop().orders)
            if (record.value("id", std::string()) == o.id.toStdString()) record = moved.toJson();
        // The pull goes through the home tab's controller, so home must be the selected tab under
        // the open details; with another tab the cast gives null and the helper stops here.
        auto *home = qobject_cast<HomeView *>(main->body()->tabScreen());
        ASSERT_TRUE(home);
        // Calling the lifecycle handler directly stands in for the app coming back to the
        // foreground, which a test window does not do by itself.
        home->controller()->didChangeAppLifecycleState(Qt::ApplicationActive);
        // The pull ends some time after the call, so the stored status is polled. The order must
        // stay stored meanwhile, because the lookup is dereferenced on each try.
        ASSERT_TRUE(waitPatiently([&] { return AppData::orders().byId(o.id)->status == status; }));
    }
    static OrderStatus pillStatus(QWidget *details) {
        auto *pill = findByName<QWidget>(details, QStringLiteral("statusPill"));
        auto *shown = pill ? pill->findChild<OrderStatusPill *>() : nullptr;
        // A missing pill gives -1 instead of a null dereference, so the caller's comparison with a
        // real status fails with a readable message.
        return shown ? shown->status() : OrderStatus(-1);
    }
    // Nothing written, the stored status on the screen and the user told why.
    void expectRefusedShowing(OrderDetails *details, const Order &o, OrderStatus stored, size_t queued) {
        // Pending writes must be out before the count, or an operation queued by a refused change
        // could be missed.
        flush();
        EXPECT_EQ(ops().size(), queued) << "nothing written";
        // The expected progress text comes from this stored copy, whose progress must be set
        // because it is dereferenced below. A progress of 45 has to read "45%".
        const Order now = *AppData::orders().byId(o.id);
        EXPECT_EQ(now.status, stored);
        EXPECT_EQ(details->order()->status, stored);
        EXPECT_EQ(pillStatus(details), stored);
        EXPECT_EQ(labelText(details, "progressText"), QString::number(std::llround(*now.progress)) + QStringLiteral("%"));
        // The last status has no next one. Then the button must be hidden and its text is not
        // checked, as for an order pulled in as Delivered.
        const std::optional<OrderStatus> next = nextOrderStatus(stored);
        EXPECT_EQ(details->advanceButton()->isVisible(), next.has_value());
        if (next)
            EXPECT_TRUE(details->advanceButton()->text().startsWith(QStringLiteral("Mark as ") + orderStatusName(*next)))
                << details->advanceButton()->text().toStdString();
        SnackBar *bar = SnackBar::current(details);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->message().toStdString(), OrderDetails::kMovedOnMessage.toStdString());
        // Nothing was changed, so there is nothing to undo and the message must carry no button.
        EXPECT_EQ(bar->actionButton(), nullptr);
        // Sending whatever is queued and then reading the server's record shows that the refusal
        // holds there too, not just on this screen.
        drain();
        EXPECT_EQ(serverRecord(shop().orders, o.id).value("status", std::string()), orderStatusName(stored).toStdString());
    }
    // A missing label gives an empty text, so an expectation on a figure fails instead of
    // crashing.
    static QString labelText(QWidget *details, const char *name) {
        auto *label = findByName<QLabel>(details, QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // Keeps the order of the log and drops other domains and verbs, so a test can count status
    // updates and payments apart from each other.
    static std::vector<OpLogEntry> orderOps(const QString &verb) {
        std::vector<OpLogEntry> out;
        for (const OpLogEntry &op : ops())
            if (op.domain == QStringLiteral("orders") && op.verb == verb) out.push_back(op);
        return out;
    }
};

TEST_P(OrderDetailsTest, MarkAsWashingReachesTheServerAndUndoQueuesASecondUpdate) {
    openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-DETAIL01"), OrderStatus::Pending, 60);
    // A progress of 12 is set by hand so that the undo can be checked exactly: moving to Washing
    // makes it 45, and only a restored old value gives 12 again.
    o.progress = 12;
    addServerOrder(o);
    OrderDetails *details = openDetails(o);
    ASSERT_TRUE(details);
    ASSERT_TRUE(details->advanceButton()->isVisible());
    EXPECT_TRUE(details->advanceButton()->text().startsWith(QStringLiteral("Mark as Washing")));
    click(details->advanceButton());
    EXPECT_EQ(AppData::orders().byId(o.id)->status, OrderStatus::Washing);
    EXPECT_EQ(AppData::orders().byId(o.id)->progress, 45);
    flush();
    // Counted before the drain, while the update is still queued. A drained operation no longer
    // shows up in ops().
    ASSERT_EQ(orderOps(QStringLiteral("update")).size(), 1u);
    SnackBar *bar = waitForSnackBar(details);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), QStringLiteral("Order marked as Washing"));
    // The message does not time out, so Undo stays within reach until it is used, dismissed or
    // replaced.
    EXPECT_FALSE(bar->timesOut());
    EXPECT_TRUE(details->advanceButton()->text().startsWith(QStringLiteral("Mark as Drying")));
    drain();
    EXPECT_EQ(serverRecord(shop().orders, o.id).value("status", std::string()), "Washing");

    ASSERT_TRUE(pressSnackBarAction(details));
    // The undo first asks the server for its copy of the order, so the stored status changes a
    // little later than the press and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return AppData::orders().byId(o.id)->status == OrderStatus::Pending; }));
    EXPECT_EQ(AppData::orders().byId(o.id)->progress, 12);
    flush();
    // The first update left with the drain above, so the single one here belongs to the undo. The
    // test that undoes after leaving the screen does not drain in between and counts 2.
    EXPECT_EQ(orderOps(QStringLiteral("update")).size(), 1u);
    drain();
    EXPECT_EQ(serverRecord(shop().orders, o.id).value("status", std::string()), "Pending");
}

TEST_P(OrderDetailsTest, TheStatusSnackBarFloatsAboveTheBottomBarsAndLeavesTheirTapsToThem) {
    MainView *main = openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-SNACK01"), OrderStatus::Pending, 60);
    addServerOrder(o);
    OrderDetails *details = openDetails(o);
    ASSERT_TRUE(details);
    tapWhere(details->advanceButton());
    SnackBar *bar = waitForSnackBar(details);
    ASSERT_TRUE(bar);
    // The bar, the button and the tabs sit in different parents, so their rectangles can be
    // compared only in global coordinates.
    const auto onScreen = [](QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // An overlap would let the message swallow taps meant for the button beneath it.
    EXPECT_FALSE(onScreen(bar).intersects(onScreen(details->advanceButton())));
    // The next status is one tap away although the message stays.
    tapWhere(details->advanceButton());
    // The second tap moves on from Washing, so Pending has become Drying in two taps with the
    // first message still showing.
    EXPECT_EQ(AppData::orders().byId(o.id)->status, OrderStatus::Drying);
    bar = waitForSnackBar(details);
    ASSERT_TRUE(bar);

    tapWhere(details->findChild<SubAppBar *>()->backButton());
    ASSERT_TRUE(waitUntil([&] { return nav()->currentPage() == main; }));
    settle();
    // The pointers are compared, so it must be the very same bar that moved along to the main
    // view, not a new one with the same words.
    ASSERT_EQ(SnackBar::current(main), bar) << "the message stays until dismissed";
    BottomNavBar *tabs = main->body()->bar();
    EXPECT_FALSE(onScreen(bar).intersects(onScreen(tabs)));
    grab(window.get(), QStringLiteral("home_snack_bar_over_tabs"));
    tapWhere(tabs->button(NavigationCubit::kCustomers));
    EXPECT_EQ(main->cubit()->index(), NavigationCubit::kCustomers) << "the first tap reaches the tab";
}

TEST_P(OrderDetailsTest, UndoTappedAfterLeavingTheOrderStillPutsItBack) {
    MainView *main = openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-UNDOAWAY"), OrderStatus::Pending, 60);
    o.progress = 12;
    // A QPointer turns null when its widget is deleted, which lets the test see that the details
    // screen is really gone.
    QPointer<OrderDetails> left;
    ASSERT_NO_FATAL_FAILURE(moveOnAndLeave(main, o, left));
    tapWhere(main->body()->bar()->button(NavigationCubit::kCustomers));
    settle();
    // Waiting for the deletion matters: from here on the Undo button has to work without the
    // screen that put it up.
    ASSERT_TRUE(waitUntil([&] { return !left; })) << "the details screen is gone";
    SnackBar *bar = SnackBar::current(main);
    ASSERT_TRUE(bar && bar->actionButton());
    EXPECT_EQ(bar->message(), QStringLiteral("Order marked as Washing"));
    grab(window.get(), QStringLiteral("details_undo_on_customers"));
    tapWhere(bar->actionButton());
    ASSERT_TRUE(waitUntil([&] { return AppData::orders().byId(o.id)->status == OrderStatus::Pending; }));
    EXPECT_EQ(AppData::orders().byId(o.id)->progress, 12);
    flush();
    // Nothing was drained since the status change, so both operations are still queued: the move
    // to Washing and the undo back to Pending.
    EXPECT_EQ(orderOps(QStringLiteral("update")).size(), 2u) << "the undo is a second queued update";
    drain();
    const Json onServer = serverRecord(shop().orders, o.id);
    EXPECT_EQ(onServer.value("status", std::string()), "Pending");
    EXPECT_EQ(onServer.value("progress", 0.0), 12);
    // The order is still stored from before, so it is not added again; o itself was never changed
    // and still says Pending, as the stored copy now does.
    OrderDetails *details = openDetails(o, false);
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->advanceButton()->text().startsWith(QStringLiteral("Mark as Washing")));

    // An order gone from this device meanwhile cannot be put back; the user is told.
    tapWhere(details->advanceButton());
    tapWhere(details->findChild<SubAppBar *>()->backButton());
    ASSERT_TRUE(waitUntil([&] { return nav()->currentPage() == main; }));
    AppData::orders().deleteOrder(o.id);
    // The deletion may queue work of its own, so it is flushed before the count. Whatever is added
    // after that would come from the refused undo.
    flush();
    const size_t queued = ops().size();
    // This bar belongs to the second move to Washing. Its Undo finds no stored order, and the test
    // expects a message and no new operation.
    tapWhere(SnackBar::current(main)->actionButton());
    bar = waitForSnackBar(main);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), OrderDetails::kNotStoredMessage);
    flush();
    EXPECT_EQ(ops().size(), queued);
}

// The Undo message stays while the order moves on at another counter; tapping it then
// must not put the older status over the newer one.
TEST_P(OrderDetailsTest, AStaleUndoLeavesALaterStatusAlone) {
    MainView *main = openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-UNDOLATE"), OrderStatus::Pending, 60);
    o.progress = 12;
    QPointer<OrderDetails> details;
    ASSERT_NO_FATAL_FAILURE(moveOnAndLeave(main, o, details));
    // This device's own update has to reach the server first. Sent later, it would put Washing
    // over the Ready record set below.
    drain();

    Order ready = *AppData::orders().byId(o.id);
    setOrderStatus(ready, OrderStatus::Ready);
    for (Json &record : shop().orders)
        if (record.value("id", std::string()) == o.id.toStdString()) record = ready.toJson();
    // Opening the list of all orders makes this device pull, which brings the Ready status in
    // while the Undo message is still up.
    nav()->open(RouteRequests::allOrders());
    settle();
    auto *all = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_TRUE(all);
    // Both conditions are needed: the new status must be stored, and the list must have finished
    // loading before its snack bar is used.
    ASSERT_TRUE(waitPatiently([&] { return AppData::orders().byId(o.id)->status == OrderStatus::Ready && !all->loading(); }));

    SnackBar *bar = SnackBar::current(all);
    ASSERT_TRUE(bar && bar->actionButton());
    ASSERT_EQ(bar->message(), QStringLiteral("Order marked as Washing"));
    const size_t queued = ops().size();
    tapWhere(bar->actionButton());
    EXPECT_EQ(AppData::orders().byId(o.id)->status, OrderStatus::Ready);
    // The progress must be the one that came with Ready. Going back to 12 would mean that the undo
    // had written half of the old state.
    EXPECT_EQ(AppData::orders().byId(o.id)->progress, ready.progress);
    bar = waitForSnackBar(all);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), OrderDetails::kUndoTooLateMessage);
    EXPECT_EQ(bar->actionButton(), nullptr);
    grab(window.get(), QStringLiteral("details_undo_too_late"));
    flush();
    EXPECT_EQ(ops().size(), queued);
    drain();
    EXPECT_EQ(serverRecord(shop().orders, o.id).value("status", std::string()), "Ready");
}

// Another device moved the order on, and this one has not heard yet: the server's copy
// decides, when the server answers.
TEST_P(OrderDetailsTest, AnUndoAfterAnotherDeviceMovedTheOrderOnLeavesItAlone) {
    openHome(GetParam());
    // Each case sets whether the server's record moved to Ready, whether the server answers the
    // lookup, and whether the undo should then go through.
    struct Case {
        const char *id;
        bool movedElsewhere;
        bool serverAnswers;
        bool undone;
    };
    // In the first case the server answers Ready, which is not the Washing this device wrote, so
    // the undo is refused. In the second it still says Washing, so Pending comes back. In the
    // third the lookup fails, the stored Washing decides, and the undo goes through although the
    // server has Ready.
    const Case cases[] = {
        {"TR-ELSE0001", true, true, false},
        {"TR-ELSE0002", false, true, true},
        {"TR-ELSE0003", true, false, true}, // offline, this device knows only its own copy
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        Order o = makeOrder(QString::fromLatin1(c.id), OrderStatus::Pending, 60);
        o.progress = 12;
        addServerOrder(o);
        OrderDetails *details = openDetails(o);
        ASSERT_TRUE(details);
        tapWhere(details->advanceButton());
        ASSERT_TRUE(waitForSnackBar(details));
        // Washing must be on the server before its record is replaced, so that Ready is plainly
        // the later change.
        drain();
        ASSERT_EQ(serverRecord(shop().orders, o.id).value("status", std::string()), "Washing");
        if (c.movedElsewhere) {
            Order ready = *AppData::orders().byId(o.id);
            setOrderStatus(ready, OrderStatus::Ready);
            for (Json &record : shop().orders)
                if (record.value("id", std::string()) == o.id.toStdString()) record = ready.toJson();
        }
        // Only the GET for this one order fails, on every try, so a repeated lookup cannot get an
        // answer after all.
        if (!c.serverAnswers)
            server.closeNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders/") + o.id, FakeShopServer::kAlways);
        const size_t queued = ops().size();

        ASSERT_TRUE(pressSnackBarAction(details));
        if (c.undone) {
            ASSERT_TRUE(waitUntil([&] { return AppData::orders().byId(o.id)->status == OrderStatus::Pending; }));
            EXPECT_EQ(AppData::orders().byId(o.id)->progress, 12);
            flush();
            EXPECT_EQ(ops().size(), queued + 1);
        } else {
            // The message from the status change may still be showing, so the wait is for the
            // refusal's text and not just for some bar.
            ASSERT_TRUE(waitUntil([&] {
                SnackBar *bar = SnackBar::current(details);
                return bar && bar->message() == OrderDetails::kUndoTooLateMessage;
            }));
            EXPECT_EQ(SnackBar::current(details)->actionButton(), nullptr);
            grab(window.get(), QStringLiteral("details_undo_moved_elsewhere"));
            // The refusal leaves the stored copy as it was: Washing stays here while the server
            // keeps Ready, and no operation is queued to settle the two.
            EXPECT_EQ(AppData::orders().byId(o.id)->status, OrderStatus::Washing);
            flush();
            EXPECT_EQ(ops().size(), queued);
            drain();
            EXPECT_EQ(serverRecord(shop().orders, o.id).value("status", std::string()), "Ready");
        }
        // The fault set for this case is lifted before the next one opens its own order.
        server.clearFaults();
        tapWhere(details->findChild<SubAppBar *>()->backButton());
        ASSERT_TRUE(waitUntil([&] { return nav()->currentPage() != details; }));
    }
}

TEST_P(OrderDetailsTest, APaymentTyped12Comma5Records125WithItsOperationAsIdempotencyKey) {
    openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-PAYME001"), OrderStatus::Ready, 200);
    addServerOrder(o);
    OrderDetails *details = openDetails(o);
    ASSERT_TRUE(details);
    auto *record = findByName<QPushButton>(details, QStringLiteral("recordPayment"));
    ASSERT_TRUE(record);
    click(record);
    PaymentSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<PaymentSheet *>()) && sheet->isVisible(); }));
    // The sheet opens with the full balance filled in: 200 owed and nothing paid gives 200.00.
    EXPECT_EQ(sheet->amountEdit()->text(), QStringLiteral("200.00"));
    grab(window.get(), QStringLiteral("details_payment_sheet"));
    sheet->amountEdit()->selectAll();
    // The edit refuses the x but keeps the comma. The comma then counts as a thousands separator
    // and is dropped, so "12,5" is 125 and not 12.50.
    typeText(sheet->amountEdit(), QStringLiteral("12,5x"));
    EXPECT_EQ(sheet->amountEdit()->text(), QStringLiteral("12,5"));
    click(sheet->saveButton());
    SnackBar *bar = waitForSnackBar(details);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), QStringLiteral("Payment of GH\u20B5 125.00 recorded"));
    flush();
    EXPECT_EQ(AppData::orders().byId(o.id)->amountPaid, 125);
    EXPECT_EQ(labelText(details, "paid"), QStringLiteral("GH\u20B5 125.00"));
    const auto payments = orderOps(QStringLiteral("payment"));
    ASSERT_EQ(payments.size(), 1u);
    const QString opId = payments.front().opId;
    // Older requests are cleared so that the search below sees only what the drain sends.
    server.clearRequests();
    drain();
    bool keyed = false;
    // The key and the amount must be in the same request. Using the operation's id as the key
    // means that a payment sent twice can be recognised as one.
    for (const RecordedRequest &r : server.requests())
        if (r.idempotencyKey == opId && r.body.contains("125")) keyed = true;
    EXPECT_TRUE(keyed);
}

TEST_P(OrderDetailsTest, ShareReceiptSavesThePdfAndSaysWhere) {
    openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-SHARE001"), OrderStatus::Ready, 30);
    OrderDetails *details = openDetails(o);
    ASSERT_TRUE(details);
    click(details->shareButton());
    // Making and saving the PDF can take far longer than an ordinary message, hence the longer
    // wait.
    SnackBar *bar = waitForSnackBar(details, std::chrono::seconds(20));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->message().startsWith(QStringLiteral("Saved to "))) << bar->message().toStdString();
    // The path is cut out of the message itself, so the file checked below is the one the user was
    // told about.
    const QString file = bar->message().mid(QStringLiteral("Saved to ").size());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("receipt-TR-SHARE001")));
    EXPECT_TRUE(QFileInfo(file).fileName().endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_P(OrderDetailsTest, TheStatusPickerMovesForwardFreelyAndAsksBeforeGoingBack) {
    openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-PICK0001"), OrderStatus::Pending, 30);
    OrderDetails *details = openDetails(o);
    ASSERT_TRUE(details);
    auto *pill = findByName<QWidget>(details, QStringLiteral("statusPill"));
    ASSERT_TRUE(pill);
    click(pill);
    StatusPickerSheet *picker = nullptr;
    // The sheet is looked for under the window, not under the details, and is caught in the same
    // expression that waits for it to be visible.
    ASSERT_TRUE(waitUntil([&] { return (picker = window->findChild<StatusPickerSheet *>()) && picker->isVisible(); }));
    grab(window.get(), QStringLiteral("details_status_picker"));
    // Drying skips Washing. Moving forward, even by two steps, asks nothing, and progress goes
    // straight to 70.
    click(picker->row(OrderStatus::Drying));
    ASSERT_TRUE(waitUntil([] { return AppData::orders().byId(QStringLiteral("TR-PICK0001"))->status == OrderStatus::Drying; }));
    EXPECT_EQ(AppData::orders().byId(o.id)->progress, 70);
    ASSERT_TRUE(waitForSnackBar(details));
    EXPECT_EQ(SnackBar::current(details)->message(), QStringLiteral("Status changed to Drying"));

    click(findByName<QWidget>(details, QStringLiteral("statusPill")));
    ASSERT_TRUE(waitUntil([&] { return (picker = window->findChild<StatusPickerSheet *>()) && picker->isVisible(); }));
    click(picker->row(OrderStatus::Washing));
    PhoneAlertDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<PhoneAlertDialog *>()) && dialog->isVisible(); }));
    // While the question is open the order must still be Drying; only the answer below may write
    // Washing.
    EXPECT_EQ(AppData::orders().byId(o.id)->status, OrderStatus::Drying);
    ASSERT_TRUE(answerPhoneDialog(window.get(), true));
    ASSERT_TRUE(waitUntil([&] { return AppData::orders().byId(o.id)->status == OrderStatus::Washing; }));
}

TEST_P(OrderDetailsTest, ASalesUserSeesDeleteOnlyOnTheirOwnOrders) {
    openHome(GetParam());
    // Delete rights depend on the signed-in user's id and role. With the sales role, only the
    // order whose createdBy matches this id offers the menu.
    AppData::setStaffSessionFacts(QStringLiteral("USR-SALES"), QStringLiteral("sales"));
    Order own = makeOrder(QStringLiteral("TR-OWN00001"), OrderStatus::Pending, 30);
    own.createdBy = QStringLiteral("USR-SALES");
    Order other = makeOrder(QStringLiteral("TR-OTHER001"), OrderStatus::Pending, 30);
    other.createdBy = QStringLiteral("USR-ELSE");
    OrderDetails *details = openDetails(other);
    ASSERT_TRUE(details);
    // Without the right to delete there is no menu button at all, rather than one that is disabled
    // or hidden.
    EXPECT_EQ(details->menuButton(), nullptr);
    nav()->pop();
    settle();
    details = openDetails(own);
    ASSERT_TRUE(details);
    ASSERT_TRUE(details->menuButton());
    click(details->menuButton());
    auto *menu = details->menuButton()->findChild<QMenu *>();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Delete Order"));
    // The entry and its icon in red, the menu inside the window under its button.
    EXPECT_FALSE(menu->actions().first()->icon().isNull());
    // The menu is drawn into an image and searched for one clearly red pixel: red above 150 with
    // green and blue below 80. So (200, 40, 40) counts and a grey (160, 160, 160) does not.
    const QImage shown = menu->grab().toImage();
    bool red = false;
    for (int y = 0; y < shown.height() && !red; ++y)
        for (int x = 0; x < shown.width() && !red; ++x) {
            const QColor c = shown.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red) << "no red text or icon in the menu";
    const QRect button(details->menuButton()->mapToGlobal(QPoint(0, 0)), details->menuButton()->size());
    // Both right edges are in global coordinates and follow the same QRect rule, where right() is
    // left plus width minus 1, so they can be compared directly.
    EXPECT_EQ(menu->geometry().right(), button.right());
    EXPECT_LE(menu->geometry().right(), window->geometry().right());
    menu->actions().first()->trigger();
    // The confirmation may not be up yet after the trigger, so answering it is tried again until
    // it succeeds.
    ASSERT_TRUE(waitUntil([&] { return answerPhoneDialog(window.get(), true); }));
    ASSERT_TRUE(waitUntil([&] { return !AppData::orders().byId(own.id).has_value(); }));
    // Deleting closes the details, so the message is looked for from the navigator, which outlives
    // that page.
    SnackBar *bar = waitForSnackBar(nav());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), QStringLiteral("Order deleted"));
    settle();
    EXPECT_EQ(path(), QStringLiteral("/home"));
    // The session facts are static and outlive the test, so they are reset or the next test would
    // run as this sales user.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

TEST_P(OrderDetailsTest, AnAuditorSeesNoChangesButPrintsAndShares) {
    openHome(GetParam());
    AppData::setStaffSessionFacts(QStringLiteral("USR-AUDIT"), QStringLiteral("auditing"));
    Order o = makeOrder(QStringLiteral("TR-AUDIT001"), OrderStatus::Pending, 30);
    OrderDetails *details = openDetails(o);
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->advanceButton()->isVisible());
    EXPECT_EQ(findByName<QPushButton>(details, QStringLiteral("recordPayment")), nullptr);
    click(findByName<QWidget>(details, QStringLiteral("statusPill")));
    // Gives a picker the chance to appear before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChild<StatusPickerSheet *>(), nullptr);
    EXPECT_TRUE(details->printButton()->isVisible());
    EXPECT_TRUE(details->shareButton()->isVisible());
    EXPECT_EQ(details->menuButton(), nullptr);
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

// The inbox opens the server's copy of an order that this device does not store.
TEST_P(OrderDetailsTest, AnOrderThatIsNotStoredHereIsNeitherChangedNorPaid) {
    openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-REMOTE99"), OrderStatus::Pending, 50);
    // Not storing the order is the point here: the screen has a full copy to show, but no stored
    // one that a change could be written to.
    OrderDetails *details = openDetails(o, false);
    ASSERT_TRUE(details);
    click(details->advanceButton());
    ASSERT_TRUE(waitForSnackBar(details));
    EXPECT_EQ(SnackBar::current(details)->message(), OrderDetails::kNotStoredMessage);
    // The payment sheet still opens for such an order. It is saving that finds no stored copy and
    // is refused with the same message.
    click(findByName<QPushButton>(details, QStringLiteral("recordPayment")));
    PaymentSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<PaymentSheet *>()) && sheet->isVisible(); }));
    click(sheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return SnackBar::current(details) &&
                                       SnackBar::current(details)->message() == OrderDetails::kNotStoredMessage; }));
    flush();
    EXPECT_TRUE(orderOps(QStringLiteral("update")).empty());
    EXPECT_TRUE(orderOps(QStringLiteral("payment")).empty());
    // The refused actions must not add the order to this device's list either.
    EXPECT_FALSE(AppData::orders().byId(o.id).has_value());
}

// A payment taken at another counter reached this device after the screen opened: the
// status change must not put the old amount paid back.
TEST_P(OrderDetailsTest, AStatusChangeKeepsAPaymentStoredAfterTheScreenOpened) {
    openHome(GetParam());
    Order o = makeOrder(QStringLiteral("TR-STALE001"), OrderStatus::Pending, 90);
    OrderDetails *details = openDetails(o);
    ASSERT_TRUE(details);
    // The stored copy gets a payment and a note behind the open screen's back, while the screen
    // goes on holding the order as it was opened.
    Order merged = *AppData::orders().byId(o.id);
    merged.amountPaid = 40;
    merged.notes = QStringLiteral("Starch the collars");
    AppData::orders().update(merged, false);
    flush();
    click(details->advanceButton());
    flush();
    const Order stored = *AppData::orders().byId(o.id);
    EXPECT_EQ(stored.status, OrderStatus::Washing);
    // Had the screen written its own copy with the new status, this would be the old amount and
    // the note would be gone. The change has to be made on the stored order.
    EXPECT_EQ(stored.amountPaid, 40);
    EXPECT_EQ(stored.notes, QStringLiteral("Starch the collars"));
    EXPECT_EQ(details->order()->amountPaid, 40);
    ASSERT_TRUE(pressSnackBarAction(details));
    ASSERT_TRUE(waitUntil([&] { return AppData::orders().byId(o.id)->status == OrderStatus::Pending; }));
    // The undo restores the status alone. The 40 paid is not part of what it changed, so it stays.
    EXPECT_EQ(AppData::orders().byId(o.id)->amountPaid, 40);
}

// The order moved on at another counter while these details were open and this device
// pulled that in: the button still names the step after the older status.
TEST_P(OrderDetailsTest, MarkAsOnAnOrderMovedOnElsewhereWritesNothingAndShowsItsStatus) {
    MainView *main = openHome(GetParam());
    // Home must have finished loading, because the pull later in this test runs through its
    // controller.
    ASSERT_TRUE(homeLoaded());
    Order o = makeOrder(QStringLiteral("TR-MOVED001"), OrderStatus::Pending, 60);
    addServerOrder(o);
    OrderDetails *details = openDetails(o);
    ASSERT_TRUE(details);
    ASSERT_NO_FATAL_FAILURE(pullMovedElsewhere(main, o, OrderStatus::Ready));
    // The pull changed the stored order but not the open screen. This is the state under test: the
    // button offers Washing while Ready is stored.
    ASSERT_TRUE(details->advanceButton()->text().startsWith(QStringLiteral("Mark as Washing")));
    flush();
    const size_t queued = ops().size();

    tapWhere(details->advanceButton());
    ASSERT_TRUE(waitForSnackBar(details));
    expectRefusedShowing(details, o, OrderStatus::Ready, queued);
    grab(window.get(), QStringLiteral("details_moved_on_elsewhere"));

    // Shown as stored, the next tap steps on from there.
    tapWhere(details->advanceButton());
    // The refusal brought the screen up to date, so the same button now steps from Ready to
    // Delivered instead of repeating the refused move.
    EXPECT_EQ(AppData::orders().byId(o.id)->status, OrderStatus::Delivered);
    ASSERT_TRUE(waitUntil([&] {
        return SnackBar::current(details) && SnackBar::current(details)->message() == QStringLiteral("Order marked as Delivered");
    }));
}

TEST_P(OrderDetailsTest, APickedStatusOnAnOrderMovedOnElsewhereWritesNothingAndShowsItsStatus) {
    MainView *main = openHome(GetParam());
    ASSERT_TRUE(homeLoaded());
    struct Case {
        const char *id;
        OrderStatus shown;
        OrderStatus chosen;
        OrderStatus pulled;
        bool pulledWhileAsked; // the revert question open when the pull lands
    };
    // Each case is refused because the stored status is no longer the shown one. In the first,
    // Washing is ahead of the shown Pending but behind the stored Ready. In the second it is
    // behind the shown Ready but ahead of the stored Pending. In the third, Delivered arrives
    // while the question about going back from Drying is open.
    const Case cases[] = {
        {"TR-MOVEDP01", OrderStatus::Pending, OrderStatus::Washing, OrderStatus::Ready, false}, // ahead as shown, back as stored
        {"TR-MOVEDP02", OrderStatus::Ready, OrderStatus::Washing, OrderStatus::Pending, false}, // no revert question asked
        {"TR-MOVEDP03", OrderStatus::Drying, OrderStatus::Washing, OrderStatus::Delivered, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The refusal message from the case before would satisfy the waits below at once, so it is
        // dismissed and its going is awaited.
        if (SnackBar *left = SnackBar::current(main)) left->dismiss();
        ASSERT_TRUE(waitUntil([&] { return !SnackBar::current(main); }));
        Order o = makeOrder(QString::fromLatin1(c.id), c.shown, 60);
        addServerOrder(o);
        OrderDetails *details = openDetails(o);
        ASSERT_TRUE(details);
        if (!c.pulledWhileAsked) ASSERT_NO_FATAL_FAILURE(pullMovedElsewhere(main, o, c.pulled));
        // The screen must still show the old status, or the case would not test a pick made from
        // an outdated view.
        ASSERT_EQ(pillStatus(details), c.shown);
        flush();
        const size_t queued = ops().size();

        tapWhere(findByName<QWidget>(details, QStringLiteral("statusPill")));
        StatusPickerSheet *picker = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (picker = window->findChild<StatusPickerSheet *>()) && picker->isVisible(); }));
        click(picker->row(c.chosen));
        const auto asked = [&] {
            auto *dialog = window->findChild<PhoneAlertDialog *>();
            return dialog && dialog->isVisible();
        };
        // Either outcome ends the wait, so an unexpected question shows up as a clear failure
        // instead of a timeout.
        ASSERT_TRUE(waitUntil([&] { return asked() || SnackBar::current(details); }));
        if (c.pulledWhileAsked) {
            ASSERT_TRUE(asked());
            // The pull lands between the question and its answer. The stored status therefore has
            // to be checked again after the answer, not just before asking.
            ASSERT_NO_FATAL_FAILURE(pullMovedElsewhere(main, o, c.pulled));
            ASSERT_TRUE(answerPhoneDialog(window.get(), true));
            ASSERT_TRUE(waitUntil([&] { return SnackBar::current(details) != nullptr; }));
        } else if (asked()) {
            // ADD_FAILURE records the failure and carries on; the question is then answered so
            // that the other checks still run.
            ADD_FAILURE() << "asked about going back from the older status";
            answerPhoneDialog(window.get(), true);
            ASSERT_TRUE(waitUntil([&] { return SnackBar::current(details) != nullptr; }));
        }
        expectRefusedShowing(details, o, c.pulled, queued);
        if (c.pulledWhileAsked) grab(window.get(), QStringLiteral("details_picked_moved_on_elsewhere"));
        tapWhere(details->findChild<SubAppBar *>()->backButton());
        ASSERT_TRUE(waitUntil([&] { return nav()->currentPage() == main; }));
    }
}

// Every TEST_P above runs once for each of the two window sizes. The tests below do not use this
// fixture and run once.
INSTANTIATE_TEST_SUITE_P(Sizes, OrderDetailsTest, ::testing::Values(kPhoneSmall, kPhoneWide));

TEST(PaymentSheetTest, AmountsAreCheckedInWholeCents) {
    struct Case {
        const char *text;
        double highest;
        // The result is either the amount or the text of the refusal, and comparing the variants
        // checks which of the two it is.
        std::variant<double, QString> expected;
    } cases[] = {
        {"12,5", 200, 125.0},
        {"0.004", 200, QStringLiteral("Enter an amount above zero")},
        {"", 200, QStringLiteral("Enter an amount above zero")},
        {"1.999", 200, 2.0},
        {"45.50", 45.5, 45.5},
        {"45.51", 45.5, QStringLiteral("The balance due is GH\u20B5 45.50")},
        {" 1,000.25 ", 2000, 1000.25},
    };
    for (const Case &c : cases) EXPECT_EQ(PaymentSheet::check(QString::fromLatin1(c.text), c.highest), c.expected) << c.text;
}

// These checks need no home shell, server data or navigation: the details are built straight on
// the window.
class OrderDetailsScreenTest : public PhoneTest {};

TEST_F(OrderDetailsScreenTest, TheSummaryAndTheMissingOrder) {
    openApp();
    // Without an order the screen has just its notice. The buttons are never made, so their
    // getters give null.
    auto *none = new OrderDetails(std::nullopt, window.get());
    EXPECT_TRUE(findByName<QLabel>(none, QStringLiteral("orderNotFound")));
    EXPECT_EQ(none->printButton(), nullptr);
    EXPECT_EQ(none->advanceButton(), nullptr);
    // Deleting a child widget takes it out of its parent, so the window does not delete it a
    // second time.
    delete none;

    Order bare;
    bare.id = QStringLiteral("TR-BARE0001");
    bare.customer.edit().name = QStringLiteral("Walk In");
    auto *empty = new OrderDetails(bare, window.get());
    // With no amounts there is no subtotal line, but the total is still shown as zero, and a
    // balance of zero reads as paid.
    EXPECT_EQ(findByName<QLabel>(empty, QStringLiteral("subtotal")), nullptr);
    EXPECT_EQ(findByName<QLabel>(empty, QStringLiteral("total"))->text(), QStringLiteral("GH\u20B5 0.00"));
    EXPECT_EQ(findByName<QLabel>(empty, QStringLiteral("balanceDue"))->text(), QStringLiteral("Paid in full"));
    delete empty;

    Order almost;
    almost.id = QStringLiteral("TR-ALMOST01");
    almost.amount = 10;
    // 10 less 9.996 leaves 0.004, which is 0 in whole cents, so the order counts as paid instead
    // of showing 0.00 still due.
    almost.amountPaid = 9.996;
    auto *paid = new OrderDetails(almost, window.get());
    EXPECT_EQ(findByName<QLabel>(paid, QStringLiteral("balanceDue"))->text(), QStringLiteral("Paid in full"));
    delete paid;

    Order delivered;
    delivered.id = QStringLiteral("TR-DELIV001");
    delivered.status = OrderStatus::Delivered;
    auto *done = new OrderDetails(delivered, window.get());
    // This screen is never shown, so isVisible() would be false for any button. isVisibleTo() asks
    // whether the button would appear if the screen did, which is what a delivered order must rule
    // out.
    EXPECT_FALSE(done->advanceButton()->isVisibleTo(done));
    delete done;
}

} // namespace
