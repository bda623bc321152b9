/*
 * Drives the new-order form with keys, clicks and typed text, then checks what comes out: its
 * labels and warning, the orders it hands back, the database rows, the queued operations and the
 * requests to the fake server. A typical test opens a form, chooses or enters a customer, fills
 * item lines, saves and waits, because searches and saves finish through the event loop. openForm
 * replaces the form and resets the saved orders and the cancel count, while stored rows, queued
 * operations and session facts stay, so order counts from the database cover a whole test.
 */
#include "new_order_fixture.h"

#include "core/data/local_store.h"
#include "core/formatters/formatters.h"
#include "desktop/pages/orders/item_line_row.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/receipts/receipts.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "db_test_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::NewOrderForm;

// Adds access to the database and the queue past the form, and shortcuts for the inputs that most
// tests need.
class NewOrderFormTest : public NewOrderTest {
protected:
    // Opens the application's database file by its path, so SQL here goes past the repositories.
    // Tests count rows with it and plant triggers that make chosen writes fail.
    RawDb raw() { return RawDb(AppData::db().filePath()); }
    // Both read the database once the writes queued so far are done: a save queues its
    // payment without waiting for it.
    int storedOrders() {
        flush();
        return raw().one(QStringLiteral("SELECT count(*) FROM orders")).toInt();
    }
    // Operations read as "domain/verb", for example "orders/create", in queue order. Callers that
    // care only about orders filter by "orders/", which leaves out what customers or other data
    // may have queued.
    QStringList queuedOps() {
        flush();
        QStringList out;
        for (const OpLogEntry &op : ops()) out << op.domain + QLatin1Char('/') + op.verb;
        return out;
    }

    void switchOnNewCustomer() { click(find(QStringLiteral("new-customer-switch"))); }
    // An empty argument leaves its box untouched, which is how the tests make half-filled lines.
    // Positions count from 0, as in the control names.
    void fillLine(int position, const QString &name, const QString &price) {
        if (!name.isEmpty()) typeText(box(QStringLiteral("item-name-%1").arg(position)), name);
        if (!price.isEmpty()) typeText(box(QStringLiteral("item-price-%1").arg(position)), price);
    }
};

// Several cases break more than one rule, and the message then shows which rule is checked first:
// a new customer without a name is reported before the missing items. Each case saves once and
// must end with its message on the bar and no save running.
TEST_F(NewOrderFormTest, ValidationShowsTheFirstBrokenRuleAndWritesNothing) {
    storeCustomer(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Mensah"), QStringLiteral("0244000111"));
    struct Case {
        const char *what;
        std::function<void()> fill;
        QString message;
    };
    const std::vector<Case> cases{
        {"nothing entered", [] {}, QStringLiteral("Choose a customer, or add a new one.")},
        {"new customer without a name, no items either",
         [&] { switchOnNewCustomer(); },
         QStringLiteral("Enter the new customer's name.")},
        {"new customer with a name past the shared limit",
         [&] {
             switchOnNewCustomer();
             // "Kofi " is 5 characters and 76 more make 81, one past the limit of 80.
             typeText(box(QStringLiteral("new-customer-name")), QStringLiteral("Kofi ") + QString(76, QLatin1Char('K')));
         },
         QStringLiteral("Keep the name to 80 characters or fewer.")},
        {"new customer with a short phone",
         [&] {
             switchOnNewCustomer();
             typeText(box(QStringLiteral("new-customer-name")), QStringLiteral("Kofi"));
             typeText(box(QStringLiteral("new-customer-phone")), QStringLiteral("12345"));
         },
         QStringLiteral("Enter a valid phone number or leave it empty.")},
        {"valid phone, only empty lines",
         [&] {
             switchOnNewCustomer();
             typeText(box(QStringLiteral("new-customer-name")), QStringLiteral("Kofi"));
             typeText(box(QStringLiteral("new-customer-phone")), QStringLiteral("024 123 4567"));
             // The form now has two untouched lines. Lines with neither name nor price are passed
             // over, so the message is about missing items and not about a missing name.
             click(find(QStringLiteral("add-item")));
         },
         QStringLiteral("Add at least one item.")},
        {"a named line without a price",
         [&] {
             chooseCustomer(QStringLiteral("Ama"));
             // The message quotes the name without the spaces typed around it.
             fillLine(0, QStringLiteral("  Duvet "), {});
         },
         QStringLiteral("Enter a price for \"Duvet\".")},
        {"a priced line without a name, after a good one",
         [&] {
             chooseCustomer(QStringLiteral("Ama"));
             fillLine(0, QStringLiteral("Shirt"), QStringLiteral("10"));
             click(find(QStringLiteral("add-item")));
             // A price alone is enough to make the line count, so it needs a name even though the
             // first line is complete.
             fillLine(1, {}, QStringLiteral("5"));
         },
         QStringLiteral("Every item needs a name.")},
        {"paid now above the total",
         [&] {
             chooseCustomer(QStringLiteral("Ama"));
             fillLine(0, QStringLiteral("Shirt"), QStringLiteral("10"));
             // One cent above the total of 10. Paying exactly the total is accepted, as the test
             // of the tax and the help text shows.
             typeText(box(QStringLiteral("paid-now")), QStringLiteral("10.01"));
         },
         QStringLiteral("The amount paid now can't be more than the total.")},
        {"a staff user whose branch is not loaded",
         [&] {
             // The rest of this order is complete, so the branch is the one thing that stops it.
             // The facts are set when the form is already open, so the form has to go by the
             // session as it is at the save.
             AppData::setStaffSessionFacts(QStringLiteral("USR-9"), QStringLiteral("sales"));
             chooseCustomer(QStringLiteral("Ama"));
             fillLine(0, QStringLiteral("Shirt"), QStringLiteral("10"));
         },
         QStringLiteral("Sign in online once to load your branch, then try again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openForm();
        c.fill();
        saveKeys();
        EXPECT_EQ(warning(), c.message);
        auto *bar = find(QStringLiteral("order-warning"));
        EXPECT_TRUE(bar->isVisible());
        EXPECT_FALSE(form->isSaving());
        // Session facts are static and not part of the form. Clearing them in each round keeps the
        // cases independent of their order in the list.
        AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    }
    // openForm empties savedOrders, so this line speaks for the last case only. The row count and
    // the queue below cover all the rounds.
    EXPECT_TRUE(savedOrders.isEmpty());
    EXPECT_EQ(storedOrders(), 0);
    EXPECT_TRUE(queuedOps().isEmpty()) << queuedOps().join(QLatin1Char(' ')).toStdString();

    // Closing the bar clears the message; the next attempt brings it back.
    click(find<desk::InfoBar>(QStringLiteral("order-warning"))->closeButton());
    EXPECT_FALSE(form->errorText());
    EXPECT_FALSE(find(QStringLiteral("order-warning"))->isVisible());
}

TEST_F(NewOrderFormTest, KeyboardOnlyOrderWithAPaymentIsStoredQueuedAndSent) {
    // SetUp already made a form by the real clock, so a new one is opened once the clock is fixed.
    // TearDown takes the fixed clock away again.
    NewOrderForm::setClockForTesting([] { return QDateTime(QDate(2026, 1, 3), QTime(0, 7), Qt::LocalTime); });
    openForm();
    EXPECT_EQ(focusName(), QStringLiteral("customer-search"));

    typeOnFocus(QStringLiteral("Kofi Boateng"));
    // The result of the search arrives through the event loop. Tab has to wait for the notice,
    // since the next stop is the button that adds the customer who was not found.
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("no-customer-found"))->isVisible(); }));
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("add-as-new-customer"));
    key(Qt::Key_Return);
    ASSERT_EQ(focusName(), QStringLiteral("new-customer-name"));
    EXPECT_EQ(box(QStringLiteral("new-customer-name"))->text(), QStringLiteral("Kofi Boateng"));
    key(Qt::Key_Tab);
    typeOnFocus(QStringLiteral("024 555 0192"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("add-item"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("item-name-0"));
    typeOnFocus(QStringLiteral("Suit"));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("item-0-service-dryClean"));
    // The line starts with wash and fold switched on, so Space only adds dry cleaning. The stored
    // item has both, wash and fold first.
    key(Qt::Key_Space);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("item-quantity-0"));
    // Reaching a spin box with Tab selects its text, so the typed 2 replaces the 1 that was there
    // instead of making 12 or 21.
    typeOnFocus(QStringLiteral("2"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("item-price-0"));
    typeOnFocus(QStringLiteral("45.50"));
    key(Qt::Key_Tab); // the only line cannot be removed: its button is no stop
    ASSERT_EQ(focusName(), QStringLiteral("pickup-date"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("pickup-slot"));
    key(Qt::Key_Down); // Evening
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("notes"));
    typeOnFocus(QStringLiteral("No starch"));
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("paid-now"));
    typeOnFocus(QStringLiteral("20"));
    // The price belongs to the whole line and is not multiplied: quantity 2 at 45.50 gives 45.50,
    // not 91.00.
    EXPECT_EQ(find<QLabel>(QStringLiteral("summary-total"))->text(), formatAmount(45.5));
    // The focus is still in the paid-now box, so the save has to take the typed 20 without the box
    // being left first.
    saveKeys();
    ASSERT_TRUE(waitSaved());
    EXPECT_EQ(savedOrders.size(), 1);

    const Order order = savedOrders.first();
    EXPECT_EQ(order.customer->name, QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(order.customer->phone, QStringLiteral("024 555 0192"));
    EXPECT_TRUE(order.customer->id.startsWith(QStringLiteral("CUS-")));
    EXPECT_EQ(order.date, QStringLiteral("Jan 2026, 0:07am"));
    // The pickup date was never touched, so this is the form's own choice: two days after the
    // fixed 3 January.
    EXPECT_EQ(order.pickupDate, QStringLiteral("5 Jan"));
    EXPECT_EQ(order.pickupTimeSlot, QStringLiteral("Evening (04:00 PM - 08:00 PM)"));
    EXPECT_EQ(order.notes, QStringLiteral("No starch"));
    EXPECT_EQ(order.branchId, QStringLiteral("BR-MAIN"));
    EXPECT_DOUBLE_EQ(order.amount, 45.5);
    EXPECT_DOUBLE_EQ(order.amountPaid, 20);
    ASSERT_EQ(order.items.size(), 1);
    EXPECT_EQ(order.items[0].name, QStringLiteral("Suit"));
    EXPECT_EQ(order.items[0].services(), (QList<ServiceType>{ServiceType::washAndFold, ServiceType::dryClean}));
    EXPECT_EQ(order.items[0].quantityLabel, QStringLiteral("2 kg"));

    // Stored, with its customer, and queued in that order: the order, then the payment
    // (whose write the save queues without waiting for it).
    flush();
    EXPECT_EQ(raw().one(QStringLiteral("SELECT amount_paid FROM orders WHERE public_id = '%1'").arg(order.id)).toDouble(), 20);
    EXPECT_EQ(AppData::customers().byPhone(QStringLiteral("024 555 0192"))->totalOrders, 1);
    const std::vector<OpLogEntry> queued = ops();
    // The id of the create operation is kept, to be compared further down with the idempotency key
    // of the request that carries it.
    QString createOp;
    QStringList orderOps;
    for (const OpLogEntry &op : queued) {
        // The new customer may have operations of its own in the queue; only the order's are
        // compared.
        if (op.domain != QStringLiteral("orders")) continue;
        orderOps << op.verb;
        if (op.verb == QStringLiteral("create")) createOp = op.opId;
    }
    EXPECT_EQ(orderOps, (QStringList{QStringLiteral("create"), QStringLiteral("payment")}));

    drain();
    EXPECT_TRUE(ops().empty());
    // -1 means no such request was seen. The payment has to reach the server after the order it
    // names, and a payment that was never sent fails that comparison as well.
    int createAt = -1, paymentAt = -1;
    const auto requests = server.requests();
    for (int i = 0; i < requests.size(); ++i) {
        const RecordedRequest &r = requests[i];
        if (r.method == QStringLiteral("POST") && r.path.endsWith(QStringLiteral("/orders/mobile"))) {
            createAt = i;
            EXPECT_EQ(r.idempotencyKey, createOp);
        }
        if (r.path.endsWith(QStringLiteral("/orders/%1/payments").arg(order.id))) paymentAt = i;
    }
    EXPECT_GE(createAt, 0);
    EXPECT_GT(paymentAt, createAt);
    const Json onServer = serverRecord(shop().orders, order.id);
    ASSERT_FALSE(onServer.is_null());
}

// Each case asks for a save twice in a different way, and the form must hand back and store a
// single order.
TEST_F(NewOrderFormTest, SavingTwiceQuicklyStoresOneOrder) {
    storeCustomer(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Mensah"), QStringLiteral("0244000111"));
    struct Case {
        const char *what;
        std::function<void(QWidget *saveButton)> twice;
    };
    const std::vector<Case> cases{
        {"Ctrl+S twice", [](QWidget *) { saveKeys(), saveKeys(); }},
        {"Enter twice on the button",
         [](QWidget *button) {
             button->setFocus();
             key(Qt::Key_Return);
             key(Qt::Key_Return);
         }},
        {"double click",
         [](QWidget *button) {
             // The single click comes first, so the double click meets a form that has already
             // been asked to save.
             click(button);
             QTest::mouseDClick(button, Qt::LeftButton);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openForm();
        chooseCustomer(QStringLiteral("Ama"));
        fillLine(0, QStringLiteral("Shirt"), QStringLiteral("12"));
        c.twice(find(QStringLiteral("save-order")));
        ASSERT_TRUE(waitSaved());
        // waitSaved returns at the first order. The pause gives a second one time to show up
        // before the count is checked.
        QTest::qWait(50);
        EXPECT_EQ(savedOrders.size(), 1);
        // Handed back once; the form takes no further saves.
        saveKeys();
        QTest::qWait(20);
        EXPECT_EQ(savedOrders.size(), 1);
    }
    // One order for each of the three cases, counted in the database, where a duplicate would show
    // even if the form had not reported it.
    EXPECT_EQ(storedOrders(), 3);
}

TEST_F(NewOrderFormTest, AutomaticPrintingPrintsTheReceiptAndAPrinterFailureKeepsTheOrder) {
    storeCustomer(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Mensah"), QStringLiteral("0244000111"));
    RecordingPrinting printing;
    ReceiptPrinting::setInstanceForTesting(&printing);
    for (const bool autoPrint : {false, true}) {
        // The setting is written by a task, which is run to its end before the form saves.
        runTask(Receipts::setAutoPrint(autoPrint));
        // The recorder serves all the rounds, so its jobs are cleared by hand; openForm clears
        // only the saved orders.
        printing.jobs.clear();
        openForm();
        chooseCustomer(QStringLiteral("Ama"));
        fillLine(0, QStringLiteral("Shirt"), QStringLiteral("12"));
        saveKeys();
        ASSERT_TRUE(waitSaved());
        const QString job = QStringLiteral("Receipt ") + savedOrders.first().id;
        if (autoPrint) {
            // Being saved does not mean being printed yet, so the job is waited for separately.
            ASSERT_TRUE(waitUntil([&] { return !printing.jobs.isEmpty(); }));
            EXPECT_EQ(printing.jobs, QStringList{job});
            EXPECT_TRUE(printing.printed.startsWith("%PDF"));
        } else {
            // A job that must not come cannot be waited for, so it gets 50 ms in which it could
            // turn up.
            QTest::qWait(50);
            EXPECT_TRUE(printing.jobs.isEmpty());
        }
    }
    // The recorder notes the job before it throws, so a job in the list shows that the failure was
    // really met and not that printing was skipped.
    printing.fail = true;
    printing.jobs.clear();
    openForm();
    chooseCustomer(QStringLiteral("Ama"));
    fillLine(0, QStringLiteral("Coat"), QStringLiteral("30"));
    saveKeys();
    ASSERT_TRUE(waitSaved());
    ASSERT_TRUE(waitUntil([&] { return !printing.jobs.isEmpty(); }));
    EXPECT_TRUE(AppData::orders().byId(savedOrders.first().id).has_value());
    // One order from each round: printing off, printing on and printing failed.
    EXPECT_EQ(storedOrders(), 3);
}

TEST_F(NewOrderFormTest, AFailedSaveKeepsTheInputAndTheRetryStoresTheOrderOnceUnderTheSameIdentifier) {
    storeCustomer(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Mensah"), QStringLiteral("0244000111"));
    // The trigger makes SQLite itself refuse the order's row, so the form meets a real failed
    // write. The text "disk full" is the trigger's own and must not reach the user, who gets the
    // form's general message.
    raw().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    chooseCustomer(QStringLiteral("Ama"));
    fillLine(0, QStringLiteral("Shirt"), QStringLiteral("12"));
    typeText(box(QStringLiteral("paid-now")), QStringLiteral("5"));
    saveKeys();
    ASSERT_TRUE(waitUntil([&] { return !form->isSaving(); }));
    EXPECT_EQ(warning(), QStringLiteral("Could not save this order. Please try again."));
    EXPECT_TRUE(savedOrders.isEmpty());
    // The line and the chosen customer are still there, so the second try below needs no typing.
    EXPECT_EQ(box(QStringLiteral("item-name-0"))->text(), QStringLiteral("Shirt"));
    EXPECT_EQ(form->draft().chosen->id, QStringLiteral("CUS-AMA"));
    // The form remembers the identifier of the failed try. The saved order is compared with it
    // after the retry, to show that the second save did not make up a new one.
    const std::optional<QString> attempted = form->retryOrderId();
    ASSERT_TRUE(attempted);
    EXPECT_FALSE(AppData::orders().byId(*attempted));
    // Without a stored order neither its creation nor the payment of 5 may wait in the queue, or
    // the server would hear of an order this device does not have.
    EXPECT_TRUE(queuedOps().filter(QStringLiteral("orders/")).isEmpty());

    raw().exec(QStringLiteral("DROP TRIGGER refuse"));
    saveKeys();
    ASSERT_TRUE(waitSaved());
    EXPECT_EQ(savedOrders.first().id, *attempted);
    EXPECT_EQ(storedOrders(), 1);
    // Two tries leave one creation and one payment, in this order.
    EXPECT_EQ(queuedOps().filter(QStringLiteral("orders/")),
              (QStringList{QStringLiteral("orders/create"), QStringLiteral("orders/payment")}));
}

TEST_F(NewOrderFormTest, AnOrderStoredBeforeAnotherWriteFailedGoesOnAsSaved) {
    // The order's own write commits with its customer's row; the customer's count and
    // month, written next, are refused. The payment moves only what the customer owes.
    raw().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF total_orders ON customers BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    switchOnNewCustomer();
    typeText(box(QStringLiteral("new-customer-name")), QStringLiteral("Esi Tetteh"));
    fillLine(0, QStringLiteral("Shirt"), QStringLiteral("12"));
    typeText(box(QStringLiteral("paid-now")), QStringLiteral("12"));
    saveKeys();
    // This wait also ends when the form gives up, so a save that is reported as failed shows its
    // warning in the next line instead of running into the deadline.
    ASSERT_TRUE(waitSaveEnded());
    ASSERT_EQ(savedOrders.size(), 1) << warning().toStdString();
    // The refused count of the customer's orders is not reported: the order itself is stored, and
    // asking the user to try again could lead to a second one.
    EXPECT_FALSE(form->errorText());
    EXPECT_EQ(storedOrders(), 1);
    EXPECT_EQ(queuedOps().filter(QStringLiteral("orders/")),
              (QStringList{QStringLiteral("orders/create"), QStringLiteral("orders/payment")}));
}

TEST_F(NewOrderFormTest, ANewCustomerWithAStoredPhoneIsTheStoredCustomer) {
    const Customer ama = storeCustomer(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Mensah"), QStringLiteral("024 400 0111"));
    switchOnNewCustomer();
    typeText(box(QStringLiteral("new-customer-name")), QStringLiteral("Someone Else"));
    // The spaces around the number do not count in the comparison. The phone decides who the
    // customer is, and the stored name wins over the "Someone Else" typed above.
    typeText(box(QStringLiteral("new-customer-phone")), QStringLiteral("  024 400 0111 "));
    fillLine(0, QStringLiteral("Shirt"), QStringLiteral("12"));
    saveKeys();
    ASSERT_TRUE(waitSaved());
    EXPECT_EQ(savedOrders.first().customer->id, ama.id);
    EXPECT_EQ(savedOrders.first().customer->name, ama.name);
    // Still the one stored customer, so the save added no second row for the same phone.
    EXPECT_EQ(AppData::customers().customers().size(), 1);
}

TEST_F(NewOrderFormTest, AKnownCustomerIsFoundByTheirNumberInAnyFormAndNotMadeTwice) {
    const Customer akua = storeCustomer(QStringLiteral("CUS-AKUA"), QStringLiteral("Akua Owusu"), QStringLiteral("020 111 2233"));
    // Kofi's number differs from Akua's in the last digit only. A search that matched just the
    // beginning of the number would list both.
    storeCustomer(QStringLiteral("CUS-KOFI"), QStringLiteral("Kofi Mensah"), QStringLiteral("020 111 2234"));
    // Reads the suggestions from the completer's model. The box is looked up at each call, so the
    // lambda goes on working after openForm has replaced the form.
    auto shown = [&] {
        QStringList out;
        auto *model = box(QStringLiteral("customer-search"))->completer()->model();
        for (int i = 0; i < model->rowCount(); ++i) out << model->index(i, 0).data().toString();
        return out;
    };
    // Four ways to write 020 111 2233: without spaces, with the country code 233 in place of the
    // leading 0, without that 0, and the last seven digits alone.
    for (const QString &typed : {QStringLiteral("0201112233"), QStringLiteral("+233 20 111 2233"),
                                 QStringLiteral("201112233"), QStringLiteral("111 2233")}) {
        SCOPED_TRACE(typed.toStdString());
        openForm();
        QLineEdit *search = box(QStringLiteral("customer-search"));
        search->setFocus();
        QTest::keyClicks(search, typed);
        QWidget *popup = search->completer()->popup();
        ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
        EXPECT_EQ(shown(), QStringList{QStringLiteral("Akua Owusu \u00B7 020 111 2233")});
        EXPECT_FALSE(find(QStringLiteral("no-customer-found"))->isVisible());
        if (typed.startsWith(u'+')) {
            // The completer's list is a window of no parent, which the small offscreen screen
            // pushes aside: painted under the box, where a desktop shows it.
            QTest::qWait(30);
            QImage picture = grabWithPopups(window.get());
            // The painter is a temporary that ends with this statement, so it has finished with
            // the picture before it is saved.
            QPainter(&picture).drawImage(search->mapTo(window.get(), QPoint(0, search->height() + 2)),
                                         popup->grab().toImage());
            EXPECT_TRUE(picture.save(QStringLiteral(CORVELA_PICTURES_DIR "/new-order-customer-by-number.png")));
        }
        // The keys go to the popup, which is a window of its own: Down marks the first suggestion
        // and Return takes it.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return form->draft().chosen.has_value(); }));
        reactivate();
        EXPECT_EQ(form->draft().chosen->id, akua.id);
    }

    // Typed as a new customer in another form of the number: the known customer, kept as stored.
    openForm();
    switchOnNewCustomer();
    typeText(box(QStringLiteral("new-customer-name")), QStringLiteral("Akua Owusu"));
    typeText(box(QStringLiteral("new-customer-phone")), QStringLiteral("0201112233"));
    fillLine(0, QStringLiteral("Shirt"), QStringLiteral("12"));
    saveKeys();
    ASSERT_TRUE(waitSaved());
    EXPECT_EQ(savedOrders.first().customer->id, akua.id);
    EXPECT_EQ(savedOrders.first().customer->phone, QStringLiteral("020 111 2233"));
    // Akua and Kofi from the beginning of the test; the retyped number has added nobody.
    EXPECT_EQ(AppData::customers().customers().size(), 2);
}

TEST_F(NewOrderFormTest, ServerMatchesComeFirstAndAStaffSessionSearchesOnlyLocally) {
    storeCustomer(QStringLiteral("CUS-LOCAL"), QStringLiteral("Abena Local"), QStringLiteral("0200000001"));
    // This customer exists only on the server, so she can appear in the list only through a
    // request.
    shop().customers.push_back(Json{{"id", "CUS-SRV"}, {"name", "Abena Server"}, {"phone", "0200000002"}});
    auto labels = [&] {
        QStringList out;
        auto *model = box(QStringLiteral("customer-search"))->completer()->model();
        for (int i = 0; i < model->rowCount(); ++i) out << model->index(i, 0).data().toString();
        return out;
    };
    typeText(box(QStringLiteral("customer-search")), QStringLiteral("Abena"));
    // The local match and the server's answer need not arrive together, so the comparison waits
    // until both are in.
    ASSERT_TRUE(waitUntil([&] { return labels().size() == 2; }));
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("Abena Server \u00B7 0200000002"),
                                     QStringLiteral("Abena Local \u00B7 0200000001")}));
    QWidget *popup = box(QStringLiteral("customer-search"))->completer()->popup();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return form->draft().chosen.has_value(); }));
    reactivate();
    EXPECT_EQ(form->draft().chosen->id, QStringLiteral("CUS-SRV"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("chosen-customer-name"))->text(), QStringLiteral("Abena Server"));
    // With the customer chosen, the focus moves on to the first item, so the user can go on
    // typing.
    EXPECT_EQ(focusName(), QStringLiteral("item-name-0"));

    // A failed search keeps the earlier matches.
    openForm();
    typeText(box(QStringLiteral("customer-search")), QStringLiteral("Abena"));
    ASSERT_TRUE(waitUntil([&] { return labels().size() == 2; }));
    // Cleared after the successful search, so a request seen below belongs to the one that fails.
    server.clearRequests();
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/customers"), 500);
    // The extra space sets off another search, and that one receives the 500.
    typeText(box(QStringLiteral("customer-search")), QStringLiteral(" "));
    ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }));
    // The request is recorded before the form has dealt with its answer; the pause lets the error
    // arrive, after which both matches must still be listed.
    QTest::qWait(50);
    EXPECT_EQ(labels().size(), 2);

    AppData::setStaffSessionFacts(QStringLiteral("USR-9"), QStringLiteral("sales"));
    openForm();
    server.clearRequests();
    typeText(box(QStringLiteral("customer-search")), QStringLiteral("Abena"));
    // There is no event for a request that is not made, so the search gets 100 ms before the
    // requests are examined.
    QTest::qWait(100);
    for (const RecordedRequest &r : server.requests()) EXPECT_FALSE(r.path.contains(QStringLiteral("customers")));
    // Abena Server was chosen earlier, but no order was saved with her. Choosing alone has not
    // stored her on this device, or the local search would find her too.
    EXPECT_EQ(labels(), QStringList{QStringLiteral("Abena Local \u00B7 0200000001")});
}

TEST_F(NewOrderFormTest, AddAsNewCustomerPutsTheSearchTextIntoPhoneOrName) {
    struct Case {
        QString typed, name, phone;
    };
    // The first text reads as a phone once the spaces around it are dropped, and its inner space
    // and hyphen stay. The second reads as a name. The box that does not fit stays empty.
    for (const Case &c : {Case{QStringLiteral(" 024 123-4567 "), {}, QStringLiteral("024 123-4567")},
                          Case{QStringLiteral("Yaw Appiah"), QStringLiteral("Yaw Appiah"), {}}}) {
        openForm();
        typeText(box(QStringLiteral("customer-search")), c.typed);
        ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("no-customer-found"))->isVisible(); }));
        click(find(QStringLiteral("add-as-new-customer")));
        EXPECT_TRUE(find<desk::ToggleSwitch>(QStringLiteral("new-customer-switch"))->isChecked());
        EXPECT_EQ(box(QStringLiteral("new-customer-name"))->text(), c.name);
        EXPECT_EQ(box(QStringLiteral("new-customer-phone"))->text(), c.phone);
        // The focus goes to the name in both cases, even when the name is already filled in.
        EXPECT_EQ(focusName(), QStringLiteral("new-customer-name"));
    }
}

TEST_F(NewOrderFormTest, LinesAddRemoveAndRenumberAndALineKeepsOneService) {
    auto *removeFirst = find<QToolButton>(QStringLiteral("item-remove-0"));
    EXPECT_FALSE(removeFirst->isEnabled());
    // Wash and fold is the line's only service, so this click must not switch it off. A checkable
    // button flips by itself when clicked, which is why the button is checked as well as the
    // draft.
    click(find(QStringLiteral("item-0-service-washAndFold")));
    EXPECT_EQ(form->draft().items[0].services, QList<ServiceType>{ServiceType::washAndFold});
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("item-0-service-washAndFold"))->isChecked());

    fillLine(0, QStringLiteral("Top"), {});
    click(find(QStringLiteral("add-item")));
    // The typed text goes to whatever has the focus, so "Bottom" has to wait until the new line's
    // name box has it.
    ASSERT_TRUE(waitUntil([&] { return focusName() == QStringLiteral("item-name-1"); }));
    typeOnFocus(QStringLiteral("Bottom"));
    click(find(QStringLiteral("item-1-service-ironing")));
    click(find(QStringLiteral("item-remove-0")));
    ASSERT_TRUE(waitUntil([&] { return form->draft().items.size() == 1; }));
    EXPECT_EQ(box(QStringLiteral("item-name-0"))->text(), QStringLiteral("Bottom"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("item-0-service-ironing"))->isChecked());
    // findByName is called directly because the fixture's find reports a failure for a control
    // that does not exist, and here that is the wanted result.
    EXPECT_EQ(findByName(form, QStringLiteral("item-name-1")), nullptr);
    EXPECT_FALSE(find(QStringLiteral("item-remove-0"))->isEnabled());
    EXPECT_EQ(find<QLabel>(QStringLiteral("summary-items"))->text(), QStringLiteral("1"));

    // Typed quantities are kept within 1..999.
    auto *quantity = find<QSpinBox>(QStringLiteral("item-quantity-0"));
    for (const auto &[typed, kept] : {std::pair{"0", 1}, std::pair{"1500", 999}, std::pair{"", 1}, std::pair{"7", 7}}) {
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClick(quantity, Qt::Key_Backspace);
        QTest::keyClicks(quantity, QString::fromUtf8(typed));
        // Tab ends the editing. The box and the draft must then agree on the kept value: 1500
        // becomes 999, and an empty box becomes 1.
        QTest::keyClick(quantity, Qt::Key_Tab);
        EXPECT_EQ(quantity->value(), kept) << typed;
        EXPECT_EQ(form->draft().items[0].quantity, kept) << typed;
    }
}

TEST_F(NewOrderFormTest, PaidNowHelpAndTaxFollowTheTotal) {
    ShopProfile profile;
    profile.shopName = QStringLiteral("Clean Corner");
    profile.taxRate = 0.15;
    // The tax rate is stored and flushed before the form is opened, so the new form starts with
    // it.
    AppData::shop().save(profile, false);
    flush();
    openForm();
    fillLine(0, QStringLiteral("Shirt"), QStringLiteral("19.99"));
    // The tax is 2.9985 and the sum 22.9885. The total is rounded to 22.99 once, after the
    // addition.
    EXPECT_EQ(find<QLabel>(QStringLiteral("summary-tax"))->text(), formatAmount(19.99 * 0.15));
    EXPECT_EQ(find<QLabel>(QStringLiteral("summary-total"))->text(), formatAmount(22.99));
    auto *help = find<QLabel>(QStringLiteral("help"));
    EXPECT_EQ(help->text(), QStringLiteral("Leave empty if the customer pays at pickup."));
    // Paid-now is compared with the rounded total. Against the unrounded 22.9885 this payment
    // would be too high by 0.0015 and the save would be refused.
    typeText(box(QStringLiteral("paid-now")), QStringLiteral("22.99"));
    EXPECT_EQ(help->text(), QStringLiteral("Balance after this: ") + formatAmount(0));
    switchOnNewCustomer();
    typeText(box(QStringLiteral("new-customer-name")), QStringLiteral("Kojo"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("summary-customer"))->text(), QStringLiteral("Kojo"));
    saveKeys();
    ASSERT_TRUE(waitSaved()); // exactly the total is accepted
    EXPECT_DOUBLE_EQ(savedOrders.first().amount, 22.99);
    EXPECT_DOUBLE_EQ(savedOrders.first().amountPaid, 22.99);
}

TEST_F(NewOrderFormTest, EscapeCancelsFromAnyBoxAndWritesNothing) {
    // The line is filled in each round, so there is input to give up. openForm has set cancels to
    // 0, so 1 means that this one key press reached the form, whatever the focused box does with
    // Escape itself.
    for (const char *where : {"customer-search", "item-price-0", "notes", "pickup-date", "item-quantity-0"}) {
        openForm();
        fillLine(0, QStringLiteral("Shirt"), QStringLiteral("12"));
        QWidget *w = find(QString::fromUtf8(where));
        w->setFocus();
        key(Qt::Key_Escape);
        EXPECT_EQ(cancels, 1) << where;
    }
    // Esc with the suggestions open closes them and leaves the form alone.
    storeCustomer(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Mensah"), QStringLiteral("0244000111"));
    openForm();
    QLineEdit *search = box(QStringLiteral("customer-search"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("Am"));
    QWidget *popup = search->completer()->popup();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    // With the list open the key belongs to the popup, and the form must not take it as a cancel
    // too.
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(storedOrders(), 0);
    EXPECT_TRUE(queuedOps().filter(QStringLiteral("orders/")).isEmpty());
}

// What a box holds, whatever kind of box it is.
QString boxValue(QWidget *w) {
    if (auto *combo = qobject_cast<QComboBox *>(w)) return combo->currentText();
    // QSpinBox and QDateEdit both derive from QAbstractSpinBox, so one cast reads the quantity and
    // the date. Any other kind of widget gives an empty text, which would make a comparison before
    // and after a wheel turn meaningless.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) return spin->text();
    return {};
}

// Picks the row of a closed drop-down with the mouse, as a user does: a click opens its
// list, a click on the row closes it. The box keeps the keyboard focus afterwards.
void pickWithMouse(QComboBox *box, int row) {
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QAbstractItemView *list = box->view();
    // A failed ASSERT in a helper leaves only the helper, and the calling test runs on. The caller
    // therefore checks for itself that the box has the focus.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    // The list ignores a release within a double-click time of opening (the opening
    // click's own), and follows the pointer to its row.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex index = list->model()->index(row, box->modelColumn(), box->rootModelIndex());
    // The row has to be in view before it is clicked. visualRect gives its place in the viewport's
    // coordinates, so the mouse events below go to the viewport and not to the list.
    list->scrollTo(index);
    const QRect rowRect = list->visualRect(index);
    ASSERT_TRUE(rowRect.isValid() && list->viewport()->rect().contains(rowRect.center()));
    const QPoint at = rowRect.center();
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }));
    ASSERT_EQ(box->currentIndex(), row);
}

// Each case turns the wheel twice over the same box: first without the focus, when the page must
// scroll and the box stay as it is, then with the focus, when a number box takes the turn and the
// drop-down still leaves it to the page.
TEST_F(NewOrderFormTest, TheWheelOverAClosedBoxScrollsThePageAndOnlyAFocusedNumberBoxTakesIt) {
    // A short window, so that the form scrolls.
    window->resize(1280, 420);
    auto *scroll = form->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    // The scroll range follows from the new layout, which is worked out after the resize, so it is
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    auto *slot = find<QComboBox>(QStringLiteral("pickup-slot"));
    struct Case {
        const char *box;
        // Gives the box the keyboard focus the way a user does.
        std::function<void(QWidget *)> focus;
        bool takesTheWheel;
    };
    const auto clickInto = [](QWidget *w) {
        auto *spin = qobject_cast<QAbstractSpinBox *>(w);
        // The click goes into the text part of a spin box, 8 pixels from its left edge, because a
        // click on the arrow buttons would change the value.
        QWidget *edit = spin ? spin->findChild<QLineEdit *>() : w;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
    };
    const std::vector<Case> cases{
        // The first slot, so that a turn towards the user would pick the next one.
        {"pickup-slot", [&](QWidget *) { pickWithMouse(slot, 0); }, false},
        {"pickup-slot", [](QWidget *w) { w->setFocus(); }, false},
        {"pickup-date", clickInto, true},
        {"item-quantity-0", clickInto, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        QWidget *box = find(QString::fromLatin1(c.box));
        ASSERT_TRUE(box);
        // Takes the focus away from the box that the previous case left focused; two cases in a
        // row use the same drop-down.
        find(QStringLiteral("customer-search"))->setFocus();
        scroll->ensureWidgetVisible(box, 0, 0);
        // Keeps the page at least one step above its end. At the very end a downward turn could
        // not move the bar, and the check for a larger value would fail without telling anything
        // about the box.
        bar->setValue(std::min(bar->value(), bar->maximum() - 1));
        const int from = bar->value();
        const QString before = boxValue(box);
        wheel(box, -1);
        EXPECT_EQ(boxValue(box), before);
        EXPECT_GT(bar->value(), from);
        EXPECT_FALSE(box->hasFocus()) << "the wheel gives no focus";

        // The first turn has moved the page, so the box is brought into view again and the room
        // below is restored.
        scroll->ensureWidgetVisible(box, 0, 0);
        bar->setValue(std::min(bar->value(), bar->maximum() - 1));
        c.focus(box);
        ASSERT_TRUE(box->hasFocus());
        // Read again after the focus was given, because picking with the mouse may have changed
        // the slot since the first reading.
        const QString chosen = boxValue(box);
        const int at = bar->value();
        // A number box turns up, its quantity starting at the lowest; a drop-down down,
        // from its first slot.
        wheel(box, c.takesTheWheel ? 1 : -1);
        if (c.takesTheWheel) {
            EXPECT_NE(boxValue(box), chosen);
            // The turn goes to one taker only: when the number changes, the page must stay where
            // it is.
            EXPECT_EQ(bar->value(), at);
        } else {
            EXPECT_EQ(boxValue(box), chosen);
            EXPECT_GT(bar->value(), at);
            EXPECT_TRUE(saveGrab(window.get(), QStringLiteral(CORVELA_PICTURES_DIR "/new-order-wheel-over-focused-slot.png")));
        }
    }
}

} // namespace
} // namespace corvela::test

namespace corvela::test {
namespace {

// A name far past today's limit, as one stored earlier or by the server may be, is cut
// with an ellipsis: the item line keeps its place and a click on the price lands there.
TEST_F(NewOrderFormTest, AVeryLongCustomerNameLeavesTheItemLineInReachOfTheMouse) {
    // The basket is outside the 16-bit range and takes two QChars, so the start has size 7. Twelve
    // rounds of 14 bring it to 175, more than twice the 80 characters the form accepts. Storing
    // the customer directly goes past that limit.
    QString name = QStringLiteral("Nana \U0001F9FA");
    while (name.size() < 165) name += QStringLiteral(" Akosua Serwaa");
    storeCustomer(QStringLiteral("CUS-LONG"), name, QStringLiteral("0244000111"));
    chooseCustomer(QStringLiteral("Nana"));
    auto *shown = find<QLabel>(QStringLiteral("chosen-customer-name"));
    // 0x2026 is the ellipsis. The label is expected to hold the cut text itself, so its ending can
    // be checked.
    ASSERT_TRUE(waitUntil([&] { return shown->text().endsWith(QChar(0x2026)); })) << shown->text().toStdString();
    EXPECT_TRUE(find<QLabel>(QStringLiteral("summary-customer"))->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(saveGrab(window.get(), QStringLiteral(CORVELA_PICTURES_DIR "/new-order-long-customer-name.png")));

    QLineEdit *price = box(QStringLiteral("item-price-0"));
    // The box's rectangle in window coordinates. If the long name stretched the form beyond the
    // window's width, the price box would stick out and this check would fail.
    const QRect inWindow(price->mapTo(window.get(), QPoint(0, 0)), price->size());
    EXPECT_TRUE(window->rect().contains(inWindow)) << "price box at " << inWindow.x() << "," << inWindow.y();
    tapWhere(price);
    EXPECT_EQ(focusName(), QStringLiteral("item-price-0"));
    // The text goes to the focused box, so the total of 25 below also proves that the click landed
    // on the price.
    typeOnFocus(QStringLiteral("25"));
    tapWhere(box(QStringLiteral("item-name-0")));
    typeOnFocus(QStringLiteral("Duvet"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("summary-total"))->text(), formatAmount(25));
    EXPECT_EQ(form->draft().items.first().services.size(), 1) << "no service chip took the click";
}

} // namespace
} // namespace corvela::test
