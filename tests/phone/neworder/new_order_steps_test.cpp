// The item and review steps one by one: messages and focus, units, Undo, totals, dates,
// the branch rule and the saves that must store one order.

#include "neworder_fixture.h"

#include "features/orders/views/new_order_item_selection.h"
#include "features/orders/views/new_order_review_save.h"
#include "features/orders/views/new_order_service_tile.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/icon_button.h"

#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace corvela;
using namespace corvela::test;

namespace {

// Only the name and price vary, since the totals come from the prices; the fixed label stands in
// for whatever the item step would have built.
OrderItem line(const QString &name, double price) {
    OrderItem item;
    item.name = name;
    item.price = price;
    item.quantityLabel = QStringLiteral("1 kg");
    return item;
}

// Opens the review step without walking through the earlier ones. The customer key is left out
// entirely when none is given, so a test without a customer exercises the review with that key
// absent.
RouteRequest reviewOf(QList<OrderItem> items, std::optional<Customer> customer = std::nullopt) {
    RouteMap map;
    if (customer) map.set(QStringLiteral("customer"), *customer);
    map.set(QStringLiteral("items"), std::move(items));
    return RouteRequests::newOrderReview(map);
}

// A missing label and a hidden one both read as an empty string, which lets a table row use "" to
// say that no such row is shown. Visibility is asked relative to the screen, so it does not depend
// on whether the window itself is showing.
QString label(QWidget *screen, const char *name) {
    auto *l = screen->findChild<QLabel *>(QString::fromLatin1(name));
    return l && l->isVisibleTo(screen) ? l->text() : QString();
}

using ItemStepTest = NewOrderTest;

// Walks one open form through rejected entries and then an accepted one. The rejected cases come
// first, so the single line at the end also proves that none of them was added. When both fields
// are wrong, both are marked, but the message and the focus go to the name.
TEST_F(ItemStepTest, TheEntryFormsMessagesAndFocus) {
    start();
    open(RouteRequests::newOrderItems());
    auto *items = page<NewOrderItemSelection>();
    struct Case {
        const char *name;
        const char *price;
        const char *message; // nullptr: the line is added
        bool nameError;
        bool priceError;
    };
    const Case cases[] = {
        {"  ", "abc", "Please enter an item name", true, true},
        {"Shirt", "0", "Please enter a valid price", false, true},
        {"Shirt", "abc", "Please enter a valid price", false, true},
        {"Shirt", "1,000", "Please enter a valid price", false, true},
        {"Shirt", " 12 ", nullptr, false, false},
    };
    for (const Case &c : cases) {
        // Typed text is added to what a field already holds, and a rejected entry may leave its
        // text there, so each case starts from empty fields.
        items->nameField()->clear();
        items->priceField()->clear();
        typeText(items->nameField(), QString::fromLatin1(c.name));
        typeText(items->priceField(), QString::fromLatin1(c.price));
        click(items->addButton());
        EXPECT_EQ(items->nameError(), c.nameError) << c.name << "/" << c.price;
        EXPECT_EQ(items->priceError(), c.priceError) << c.name << "/" << c.price;
        // The padded " 12 " is accepted as 12, while "1,000" above is refused rather than read as
        // 1 or 1000. Focus returns to the name field so the next item can be typed straight away.
        if (!c.message) {
            ASSERT_EQ(items->items().size(), 1);
            EXPECT_DOUBLE_EQ(items->items()[0].price, 12);
            EXPECT_TRUE(items->nameField()->hasFocus());
            continue;
        }
        SnackBar *bar = waitForSnackBar(items);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->message(), QString::fromLatin1(c.message));
        EXPECT_EQ(bar->fill(), QColor(0xE5, 0x39, 0x35));
        EXPECT_TRUE((c.nameError ? items->nameField() : items->priceField())->hasFocus()) << c.name << "/" << c.price;
        // Only the first case marks both fields, so it alone gives a picture with both errors in
        // it.
        if (c.nameError) grab(QStringLiteral("2-items-errors"));
    }
}

// The unit follows the main service, not the latest one picked. With washing and ironing both
// selected, two taps on plus give "3 kg"; removing washing leaves ironing as the main service, and
// the same quantity reads "3 pc". One more tap on minus gives "2 pc", so changing the unit does
// not reset the count.
TEST_F(ItemStepTest, TheMainServiceSetsTheUnitAndTheLastServiceStays) {
    start();
    open(RouteRequests::newOrderItems());
    auto *items = page<NewOrderItemSelection>();
    EXPECT_FALSE(items->minusButton()->isEnabled()) << "at quantity 1";
    // Washing is the only selected service at this point, so tapping its tile would leave none;
    // the selection has to survive the tap.
    click(items->tile(ServiceType::washAndFold));
    EXPECT_EQ(items->selectedServices(), QList<ServiceType>{ServiceType::washAndFold}) << "the only one stays";
    click(items->tile(ServiceType::ironing));
    click(items->plusButton());
    click(items->plusButton());
    EXPECT_EQ(items->quantityLabel()->text(), QStringLiteral("3 kg"));
    click(items->tile(ServiceType::washAndFold));
    EXPECT_EQ(items->formHeader()->text(), QStringLiteral("Add Ironing Item"));
    EXPECT_EQ(items->quantityLabel()->text(), QStringLiteral("3 pc"));
    click(items->minusButton());
    EXPECT_EQ(items->quantityLabel()->text(), QStringLiteral("2 pc"));
    // Changing the form's services and quantity adds no line, so the confirm button still asks for
    // items and stays disabled.
    EXPECT_EQ(items->confirmButton()->text(), QStringLiteral("Add items to continue"));
    EXPECT_FALSE(items->confirmButton()->isEnabled());
}

// Covers an Undo used late, used twice and used after its screen has gone. The lines A, B and C
// sit at indexes 0, 1 and 2, and C is removed first so that its remembered index ends up beyond
// the end of the list.
TEST_F(ItemStepTest, UndoPutsALineBackOnceAtItsIndexOrAtTheEnd) {
    start();
    open(RouteRequests::newOrderItems());
    auto *items = page<NewOrderItemSelection>();
    for (const char *name : {"A", "B", "C"}) {
        typeText(items->nameField(), QString::fromLatin1(name));
        typeText(items->priceField(), QStringLiteral("5"));
        click(items->addButton());
    }
    // The swipe starts 10 pixels inside the right edge, and the 20 added here makes it end 10
    // pixels inside the left one: on a row 300 wide it runs from x 290 to x 10.
    swipe(items->lineRow(2), -items->lineRow(2)->width() + 20);
    // The next removals bring up bars of their own, so this button is held through a QPointer,
    // which turns null if the button is deleted instead of dangling.
    QPointer<QPushButton> undoC = waitForSnackBar(items)->actionButton();
    // Both swipes aim at row 0, because B moves up to that place once A is gone.
    swipe(items->lineRow(0), -items->lineRow(0)->width() + 20);
    swipe(items->lineRow(0), -items->lineRow(0)->width() + 20);
    ASSERT_TRUE(items->items().isEmpty());
    // C's Undo, still reachable while its bar fades, once the list is shorter than C's index.
    ASSERT_FALSE(undoC.isNull());
    // C was at index 2 but the list is now empty, so it goes to the end, which here is index 0.
    undoC->click();
    ASSERT_EQ(items->items().size(), 1);
    EXPECT_EQ(items->items()[0].name, QStringLiteral("C"));
    undoC->click();
    EXPECT_EQ(items->items().size(), 1) << "an Undo acts once";

    swipe(items->lineRow(0), -items->lineRow(0)->width() + 20);
    QPointer<QPushButton> undo = waitForSnackBar(items)->actionButton();
    nav()->pop();
    settle();
    // Closing the screen may already have deleted the button. Either outcome is accepted, as long
    // as a click that still gets through leaves the app at home.
    if (undo) undo->click();
    EXPECT_EQ(path(), QStringLiteral("/home")) << "an Undo after the screen closed does nothing";
}

using ReviewStepTest = NewOrderTest;

TEST_F(ReviewStepTest, TotalsWithTheShopsTax) {
    start();
    struct Case {
        double rate;
        QList<double> prices;
        const char *subtotal;
        const char *tax; // "" for no row
        const char *total;
        double stored;
    };
    const Case cases[] = {
        {0.15, {100.00, 50.00}, "GH\u20B5 150.00", "GH\u20B5 22.50", "GH\u20B5 172.50", 172.5},
        {0.125, {10.01}, "GH\u20B5 10.01", "GH\u20B5 1.25", "GH\u20B5 11.26", 11.26125},
        {0, {40}, "GH\u20B5 40.00", "", "GH\u20B5 40.00", 40},
    };
    for (const Case &c : cases) {
        // The rate is saved before the review opens, so the screen is built with the rate of its
        // own case.
        setTax(c.rate);
        QList<OrderItem> lines;
        for (double p : c.prices) lines << line(QStringLiteral("Item"), p);
        open(reviewOf(lines));
        auto *review = page<NewOrderReviewSave>();
        // The expected texts hold the cedi sign, which takes several bytes in UTF-8; reading them
        // as Latin-1 would turn it into other characters.
        EXPECT_EQ(label(review, "subtotalAmount"), QString::fromUtf8(c.subtotal));
        EXPECT_EQ(label(review, "taxAmount"), QString::fromUtf8(c.tax));
        EXPECT_EQ(label(review, "totalAmount"), QString::fromUtf8(c.total));
        EXPECT_DOUBLE_EQ(review->buildOrder(QStringLiteral("TR-X")).amount, c.stored);
        if (c.rate == 0.15) {
            EXPECT_TRUE(review->summaryText().contains(QStringLiteral("Tax (15%)")));
        }
        // Closes this review before the next case, so that page() cannot hand back a screen built
        // with the previous rate.
        nav()->pop();
        settle();
    }
}

// The order's date text joins a 24-hour time with an am or pm suffix, so half past midnight is
// "0:30am" and 14:05 is "14:05pm". The pickup date is separate: day and month, counted from the
// fixed clock.
TEST_F(ReviewStepTest, DateTextsPickupDatesAndNotes) {
    start();
    const QDate march5(2025, 3, 5);
    struct Case {
        QTime at;
        const char *text;
    };
    const Case cases[] = {{QTime(0, 30), "Mar 2025, 0:30am"}, {QTime(12, 0), "Mar 2025, 12:00pm"}, {QTime(14, 5), "Mar 2025, 14:05pm"}};
    for (const Case &c : cases) {
        // The clock is fixed before the screen opens, and released at the end of each pass so the
        // next case can set its own time.
        ScopedFixedClock clock(QDateTime(march5, c.at));
        open(reviewOf({line(QStringLiteral("Shirt"), 10)}));
        const Order order = page<NewOrderReviewSave>()->buildOrder(QStringLiteral("TR-D"));
        EXPECT_EQ(order.date, QString::fromLatin1(c.text));
        EXPECT_EQ(order.pickupDate, QStringLiteral("5 Mar")) << "Today";
        EXPECT_EQ(order.pickupTimeSlot, QStringLiteral("Afternoon (12:00 PM - 04:00 PM)"));
        // An untouched notes field stores no value, unlike the typed spaces further down, which
        // are kept as they are.
        EXPECT_FALSE(order.notes.has_value());
        nav()->pop();
        settle();
    }

    ScopedFixedClock clock(QDateTime(march5, QTime(9, 0)));
    open(reviewOf({line(QStringLiteral("Shirt"), 10)}));
    auto *review = page<NewOrderReviewSave>();
    // Button 1 means tomorrow, so from 5 March it gives 6 March. Button 3 opens the calendar, and
    // the choice moves to it only once the picker is confirmed.
    click(review->dateButton(1));
    EXPECT_EQ(review->buildOrder(QStringLiteral("TR-D")).pickupDate, QStringLiteral("6 Mar"));
    click(review->dateButton(3));
    BottomSheet *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = openSheet(window.get())) != nullptr; }));
    click(picker->findChild<QPushButton *>(QStringLiteral("pickerCancel")));
    settle();
    EXPECT_EQ(review->selectedDate(), 1) << "a cancelled picker keeps the choice";
    click(review->dateButton(3));
    ASSERT_TRUE(waitUntil([&] { return (picker = openSheet(window.get())) != nullptr; }));
    // Selecting a day in the calendar is not yet a choice; the OK button below applies it, which
    // is why the test then waits for the selection to become 3.
    picker->findChild<QCalendarWidget *>(QStringLiteral("pickerCalendar"))->setSelectedDate(QDate(2025, 4, 1));
    click(picker->findChild<QPushButton *>(QStringLiteral("pickerOk")));
    ASSERT_TRUE(waitUntil([&] { return review->selectedDate() == 3; }));
    typeText(review->notesField(), QStringLiteral("  "));
    const Order order = review->buildOrder(QStringLiteral("TR-D"));
    EXPECT_EQ(order.pickupDate, QStringLiteral("1 Apr"));
    EXPECT_EQ(order.notes, QStringLiteral("  ")) << "notes as typed";
    // These are the values for the signed-in owner; a staff session without a branch is refused
    // instead, as a later test shows.
    EXPECT_EQ(order.branchId, QStringLiteral("BR-MAIN"));
    EXPECT_FALSE(order.createdBy.has_value());
    grab(QStringLiteral("3-review-custom-date"));
}

// A wheel turn over the closed box must move the page and leave the slot alone, because a slot
// changed in passing would go into the order unnoticed. It is tried without focus being given to
// the box, then with it.
TEST_F(ReviewStepTest, TheWheelOverTheClosedSlotBoxScrollsThePageEvenWhenTheBoxHasFocus) {
    start();
    open(reviewOf({line(QStringLiteral("Shirt"), 10), line(QStringLiteral("Duvet"), 40)}));
    auto *review = page<NewOrderReviewSave>();
    auto *scroll = review->findChild<QScrollArea *>(QStringLiteral("reviewScroll"));
    auto *slot = review->findChild<QComboBox *>(QStringLiteral("timeSlot"));
    ASSERT_TRUE(scroll && slot);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    scroll->ensureWidgetVisible(slot, 0, 0);
    // Keeps at least one step of room below. At the very end, say 300 of 300, the page could not
    // move and the comparison would fail for the wrong reason; 299 leaves one step.
    bar->setValue(std::min(bar->value(), bar->maximum() - 1));
    const int from = bar->value();
    wheel(slot, -1);
    EXPECT_EQ(slot->currentIndex(), 1) << "the slot passed under the pointer and stayed Afternoon";
    EXPECT_GT(bar->value(), from);
    EXPECT_EQ(review->buildOrder(QStringLiteral("TR-W")).pickupTimeSlot, QStringLiteral("Afternoon (12:00 PM - 04:00 PM)"));
    // Focus stays on a box after a pick, so it says nothing of where the next turn is meant.
    slot->setFocus();
    // The first turn may have reached the bottom, so room is made again before the second.
    bar->setValue(std::min(bar->value(), bar->maximum() - 1));
    const int at = bar->value();
    wheel(slot, -1);
    EXPECT_EQ(slot->currentIndex(), 1);
    EXPECT_GT(bar->value(), at);
}

TEST_F(ReviewStepTest, AStaffUserWithoutABranchStoresNothing) {
    start();
    // Set after start(), which signs the owner in, so that the session in force at the save is the
    // staff one.
    AppData::setStaffSessionFacts(QStringLiteral("ADMIN-9"), QStringLiteral("sales"));
    open(reviewOf({line(QStringLiteral("Shirt"), 10)}));
    auto *review = page<NewOrderReviewSave>();
    click(review->saveButton());
    SnackBar *bar = waitForSnackBar(review);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Sign in online to load your assigned branch."));
    EXPECT_TRUE(review->saveButton()->isEnabled());
    // Flushing before counting lets any write still waiting reach the database, so a zero means
    // that nothing was saved rather than not yet.
    flush();
    EXPECT_EQ(storedOrderCount(), 0);
    EXPECT_TRUE(ops().empty());
}

TEST_F(ReviewStepTest, SaveTappedTwiceStoresOneOrder) {
    start();
    open(reviewOf({line(QStringLiteral("Shirt"), 10)}));
    auto *review = page<NewOrderReviewSave>();
    click(review->saveButton());
    // Nothing is awaited between the taps, so the second does not wait for the first save to
    // finish. One stored row and one queued create show that it started no second order.
    click(review->saveButton());
    ASSERT_TRUE(waitUntil([this] { return path() == QStringLiteral("/home"); }));
    flush();
    EXPECT_EQ(storedOrderCount(), 1);
    EXPECT_EQ(queued(QStringLiteral("orders"), QStringLiteral("create")), 1);
}

// Accepts either outcome of a save whose customer update is refused: the order counts as stored
// and the app goes home, or the screen stays and a retry succeeds. Both must end with exactly one
// order and one queued create.
TEST_F(ReviewStepTest, AFailedFlushNeverStoresTheOrderTwice) {
    start();
    const Customer kojo = person(QStringLiteral("CUS-K"), QStringLiteral("Kojo"), QStringLiteral("0244"));
    // SQLite fires a row trigger on update only for rows that exist, so the customer has to be in
    // the table for the refusal to happen.
    holdLocally(kojo);
    // The customer's count update fails beside the order's own write.
    sql(QStringLiteral("CREATE TRIGGER no_customer_update BEFORE UPDATE ON customers "
                       "BEGIN SELECT RAISE(ABORT, 'customer refused'); END"));
    open(reviewOf({line(QStringLiteral("Shirt"), 10)}, kojo));
    QPointer<NewOrderReviewSave> review = page<NewOrderReviewSave>();
    click(review->saveButton());
    // Landing at home closes the screen.
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home") || (review && !review->saving()); }));
    if (path() != QStringLiteral("/home")) {
        // Not stored after all: the retry keeps the identifier.
        sql(QStringLiteral("DROP TRIGGER no_customer_update"));
        click(review->saveButton());
        ASSERT_TRUE(waitUntil([this] { return path() == QStringLiteral("/home"); }));
    }
    // If the app went home at once, the trigger is still in place and the flush can throw its
    // refusal again. That error is not what is tested; the counts below are.
    try {
        flush();
    } catch (...) {
    }
    EXPECT_EQ(storedOrderCount(), 1);
    EXPECT_EQ(queued(QStringLiteral("orders"), QStringLiteral("create")), 1);
}

// Here the order's own insert is refused, so the first attempt leaves neither a row nor an entry
// in the order list. The identifier outlives the failure, and the retry has to use it.
TEST_F(ReviewStepTest, AnOrderNotStoredIsRetriedUnderTheSameIdentifier) {
    start();
    sql(QStringLiteral("CREATE TRIGGER no_orders BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    open(reviewOf({line(QStringLiteral("Shirt"), 10)}));
    auto *review = page<NewOrderReviewSave>();
    click(review->saveButton());
    SnackBar *bar = waitForSnackBar(review);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Could not save this order. Please try again."));
    // A tap during a running save may be ignored, so the retry waits until the first attempt has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return !review->saving(); }));
    EXPECT_TRUE(AppData::orders().orders().isEmpty());
    sql(QStringLiteral("DROP TRIGGER no_orders"));
    ASSERT_TRUE(review->pendingOrderId().has_value());
    // Copied now, because the screen that holds the identifier closes when the retry succeeds.
    const QString firstId = *review->pendingOrderId();
    click(review->saveButton());
    ASSERT_TRUE(waitUntil([this] { return path() == QStringLiteral("/home"); }));
    flush();
    EXPECT_EQ(storedOrderCount(), 1);
    // Together with the total of one, this proves that the only stored order carries the first
    // identifier.
    EXPECT_EQ(storedOrders(firstId), 1);
}

} // namespace

namespace {

using CustomerStepTest = NewOrderTest;

// Makes answers arrive out of order: the request for "am" is held while the one for "amank" is
// answered. Both customers match "am" but only Sam Amankwah matches "amank", so a late answer
// wrongly accepted would show as two matches.
TEST_F(CustomerStepTest, AnAnswerToAnOlderSearchIsDropped) {
    start();
    holdOnServer(person(QStringLiteral("CUS-S1"), QStringLiteral("Amanda"), QStringLiteral("0241")));
    holdOnServer(person(QStringLiteral("CUS-S2"), QStringLiteral("Sam Amankwah"), QStringLiteral("0242")));
    open(RouteRequests::newOrderCustomer());
    auto *search = page<NewOrderCustomerSearch>();
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/customers"));
    typeText(search->searchField(), QStringLiteral("am"));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    typeText(search->searchField(), QStringLiteral("ank"));
    ASSERT_TRUE(waitUntil([&] { return search->remoteMatches().size() == 1; }));
    EXPECT_EQ(search->remoteMatches()[0].id, QStringLiteral("CUS-S2")) << "\"amank\" matches one";
    const qsizetype requests = server.requests().size();
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 0 && server.requests().size() >= requests; }));
    // A dropped answer leaves no sign to wait for, so the test allows a short time in which it
    // could still do damage.
    QTest::qWait(50);
    EXPECT_EQ(search->remoteMatches().size(), 1) << "the older answer is dropped";

    search->searchField()->clear();
    // Outer spaces do not count: " a " is a one-letter query, which is too short to search and
    // also clears the earlier matches.
    typeText(search->searchField(), QStringLiteral(" a "));
    EXPECT_EQ(search->displayState(), QStringLiteral("placeholder"));
    EXPECT_TRUE(search->remoteMatches().isEmpty());
    typeText(search->searchField(), QStringLiteral("zz"));
    ASSERT_TRUE(waitUntil([&] { return search->displayState() == QStringLiteral("noMatch"); }));
}

// The query shrinks to one letter while the answer for the longer one is on its way: the
// late answer does not bring the matches back.
TEST_F(CustomerStepTest, ALateAnswerAfterTheQueryShrankIsDropped) {
    start();
    holdOnServer(person(QStringLiteral("CUS-S1"), QStringLiteral("Amanda"), QStringLiteral("0241")));
    open(RouteRequests::newOrderCustomer());
    auto *search = page<NewOrderCustomerSearch>();
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/customers"));
    typeText(search->searchField(), QStringLiteral("am"));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // Leaves "a", which brings the placeholder back while the answer for "am" is still held.
    pressKey(search->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(search->displayState(), QStringLiteral("placeholder"));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 0; }));
    QTest::qWait(50);
    EXPECT_TRUE(search->remoteMatches().isEmpty()) << "the answer for \"am\" came back";
    // The field now holds "az", long enough to search again but found in no customer, so the
    // screen moves on to its no-match state.
    typeText(search->searchField(), QStringLiteral("z"));
    ASSERT_TRUE(waitUntil([&] { return search->displayState() == QStringLiteral("noMatch"); }));
    EXPECT_TRUE(search->remoteMatches().isEmpty());
}

} // namespace
