/*
 * Checks the path of a payment on the orders page, from the rule that accepts or refuses an amount
 * to the dialog, the stored order, the operation log and the server. Most tests store an order,
 * open the page, select the order and trigger the payment command, then type into the dialog and
 * read back toasts, the repository and the log. Orders must be stored before the page is opened or
 * the dialog asked for, and results that arrive later are polled for. The last test also saves
 * pictures and measures the drawn widgets.
 */
#include "orders_fixture.h"

#include "core/formatters/formatters.h"
#include "desktop/controls/number_box.h"
#include "desktop/pages/orders/new_order_form_host.h"
#include "desktop/pages/orders/payment_dialog.h"
#include "features/orders/data/drift_orders_repository.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

namespace corvela::test {
namespace {

using namespace desk;

class OrderPaymentTest : public OrdersTest {
protected:
    // Returns what the last poll found, which is null if no such dialog turned up; callers assert
    // on it before touching its children.
    QDialog *waitForPaymentDialog() {
        QDialog *dialog = nullptr;
        waitUntil([&] {
            dialog = findByName<QDialog>(window.get(), "desktop-payment-dialog");
            return dialog && dialog->isVisible();
        });
        // The platform of the tests does not activate dialogs itself; keys and shortcuts
        // follow the active window, as they would for a user.
        if (dialog) QApplication::setActiveWindow(dialog);
        return dialog;
    }
    NumberBox *amountBox(QDialog *d) { return d->findChild<NumberBox *>("desktop-payment-amount"); }
    QString errorText(QDialog *d) {
        auto *l = d->findChild<QLabel *>("desktop-payment-error");
        // A hidden label counts as no message, so text left over in it cannot be mistaken for a
        // current error.
        return l && l->isVisible() ? l->text() : QString();
    }
    // The command takes no order id, so the selection has to be made before it is triggered.
    void openPayment(const QString &id) {
        page->select(id);
        command("cmdPayment")->trigger();
    }
    // Matches part of the text in any visible toast and polls until one fits. Callers can
    // therefore pass just a fixed beginning such as "Saved to ", but a toast still showing from an
    // earlier step would match as well.
    bool toastSays(const QString &text) {
        return waitUntil([&] {
            for (QWidget *t : window->findChildren<QWidget *>("toast"))
                for (QLabel *l : t->findChildren<QLabel *>())
                    if (t->isVisible() && l->text().contains(text)) return true;
            return false;
        });
    }
};

TEST(PaymentRulesTest, CentsAndBalance) {
    struct Case {
        std::optional<double> amount;
        double balance;
        const char *error;
    };
    // A null error means the amount is accepted. Both sides are compared in whole cents: 10.004
    // against 10.00 is 1000 cents on each side and passes, while 10.01 is 1001 and is refused.
    // With nothing due, 0.0 still gets the "above zero" text, so that check comes before the
    // balance check.
    const std::vector<Case> cases = {
        {10.00, 10.00, nullptr},
        {std::nullopt, 10.00, "Enter an amount above zero."},
        {0.004, 10.00, "Enter an amount above zero."},
        {0.005, 10.00, nullptr}, // rounds to one cent
        {10.01, 10.00, "The balance due is GH\u20B5 10.00."},
        {10.004, 10.00, nullptr},
        {0.0, 0.0, "Enter an amount above zero."},
    };
    for (const Case &c : cases) {
        const auto error = paymentError(c.amount, c.balance);
        // The streamed message is evaluated only when the expectation fails, that is when error
        // holds a value, so dereferencing it there is valid. A missing amount is printed as -1.
        if (c.error) EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.amount.value_or(-1);
        else EXPECT_FALSE(error) << c.amount.value_or(-1) << " " << error->toStdString();
    }
    // 0.125 is exact in binary, so this is a true half: 12.5 cents goes up to 13, where rounding
    // halves to even would give 12.
    EXPECT_EQ(toCents(0.125), 13);
    EXPECT_EQ(toCents(0.004), 0);
    Order o;
    o.amount = 10.004;
    EXPECT_EQ(roundedBalanceDue(o), 10.00);
}

TEST_F(OrderPaymentTest, DialogRefusesThenRecordsInWholeCents) {
    // The stored total has a fraction of a cent on purpose: the box must offer 10.00, and paying
    // that leaves 0.004 over.
    store(makeOrder("TR-PAY00001", 10.004));
    openPage();
    openPayment("TR-PAY00001");
    QDialog *d = waitForPaymentDialog();
    ASSERT_NE(d, nullptr);
    NumberBox *box = amountBox(d);
    EXPECT_EQ(box->text(), "10.00");
    EXPECT_TRUE(waitUntil([&] { return box->hasFocus(); }));
    // Table of refusals: the dialog stays open with the text as typed.
    struct Case {
        const char *typed;
        const char *error;
    };
    for (const Case c : {Case{"", "Enter an amount above zero."}, Case{"0.004", "Enter an amount above zero."},
                         Case{"10.01", "The balance due is GH\u20B5 10.00."}}) {
        // Selecting everything first makes the typed text replace the old content. An empty string
        // sends no keys, so that case deletes the selection with Backspace instead.
        box->selectAll();
        if (*c.typed) QTest::keyClicks(box, c.typed);
        else QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(errorText(d), QString::fromUtf8(c.error)) << c.typed;
        // Typing removes the message.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, "0");
        EXPECT_TRUE(errorText(d).isEmpty());
    }
    box->selectAll();
    QTest::keyClicks(box, "10");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(toastSays("Payment of GH\u20B5 10.00 recorded for TR-PAY00001."));
    const Order after = *AppData::orders().byId("TR-PAY00001");
    EXPECT_DOUBLE_EQ(after.amountPaid, 10.0);
    // 0.004 left counts as paid: "Paid" in the list, "Paid in full" in the pane.
    EXPECT_EQ(page->table()->cellAt(0, 6).text, "Paid");
    EXPECT_EQ(page->detailPane()->findChild<FieldRow *>("paneBalance")->valueText(), "Paid in full");
    // With zero cents due there is nothing left to pay, so the command must be off as well.
    EXPECT_FALSE(command("cmdPayment")->isEnabled());
}

// The error line takes its room from a taller dialog, never from the amount box.
TEST_F(OrderPaymentTest, RefusedAmountKeepsTheBoxHeight) {
    store(makeOrder("TR-PAY00009", 30));
    openPage();
    openPayment("TR-PAY00009");
    QDialog *d = waitForPaymentDialog();
    ASSERT_NE(d, nullptr);
    NumberBox *box = amountBox(d);
    // Gives the layout time to settle, since both heights taken next are the baseline for the
    // comparison after the refusal.
    QTest::qWait(50);
    const int boxHeight = box->height(), dialogHeight = d->height();
    box->selectAll();
    QTest::keyClicks(box, "30.01");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_FALSE(errorText(d).isEmpty());
    auto *error = d->findChild<QLabel *>("desktop-payment-error");
    EXPECT_TRUE(waitUntil([&] { return d->height() > dialogHeight; }));
    QTest::qWait(50);
    EXPECT_EQ(box->height(), boxHeight);
    // A wrapped label needs heightForWidth() at its current width; anything less would cut off the
    // message.
    EXPECT_GE(error->height(), error->heightForWidth(error->width()));
    EXPECT_TRUE(saveGrab(window.get(), CORVELA_PICTURES_DIR "/orders-payment-refused.png"));
}

TEST_F(OrderPaymentTest, CancelWritesNothing) {
    store(makeOrder("TR-PAY00002", 30));
    openPage();
    openPayment("TR-PAY00002");
    QDialog *d = waitForPaymentDialog();
    ASSERT_NE(d, nullptr);
    pressKeyOnFocus(Qt::Key_Escape);
    // Looks the dialog up again on each poll instead of using d, because closing may delete it.
    // Gone and hidden both count as closed.
    EXPECT_TRUE(waitUntil([&] {
        auto *open = findByName<QDialog>(window.get(), "desktop-payment-dialog");
        return !open || !open->isVisible();
    }));
    flush();
    // Storing the order in the setup adds no operation, so an empty log shows that neither opening
    // nor cancelling the dialog wrote one.
    EXPECT_TRUE(ops().empty());
    EXPECT_DOUBLE_EQ(AppData::orders().byId("TR-PAY00002")->amountPaid, 0);
}

// The balance went down while the dialog was open (a payment from elsewhere): the
// amount typed against the old balance is not recorded, and no success is shown.
TEST_F(OrderPaymentTest, BalanceChangedWhileTheDialogWasOpen) {
    store(makeOrder("TR-PAY00003", 30));
    openPage();
    openPayment("TR-PAY00003");
    QDialog *d = waitForPaymentDialog();
    ASSERT_NE(d, nullptr);
    AppData::orders().recordPayment("TR-PAY00003", 25);
    flush();
    // Counted after the outside payment has been flushed, so that its own operation is part of the
    // baseline. The balance is now 30 - 25 = 5 while the dialog still offers 30.00.
    const auto before = ops().size();
    pressKeyOnFocus(Qt::Key_Return); // 30.00 as preset
    EXPECT_TRUE(toastSays("The balance due is GH\u20B5 5.00. Nothing was recorded."));
    flush();
    EXPECT_EQ(ops().size(), before);
    EXPECT_DOUBLE_EQ(AppData::orders().byId("TR-PAY00003")->amountPaid, 25);

    // Deleted meanwhile: nothing recorded either.
    openPayment("TR-PAY00003");
    d = waitForPaymentDialog();
    ASSERT_NE(d, nullptr);
    // Deletes through the repository, without the page's question, while the dialog for the
    // remaining 5.00 is open.
    AppData::orders().deleteOrder("TR-PAY00003");
    pressKeyOnFocus(Qt::Key_Return);
    EXPECT_TRUE(toastSays("TR-PAY00003 no longer exists. Nothing was recorded."));
}

TEST_F(OrderPaymentTest, DeleteAsksAndCancelKeepsTheOrder) {
    store(makeOrder("TR-DEL00001", 30));
    openPage();
    page->select(QString("TR-DEL00001"));
    page->table()->view()->setFocus();
    key(Qt::Key_Delete);
    // The question must be up before it can be answered, so the test waits for a modal widget
    // first.
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    EXPECT_TRUE(answerDialog("Cancel"));
    flush();
    EXPECT_TRUE(AppData::orders().byId("TR-DEL00001"));
    EXPECT_EQ(page->selectedId(), QString("TR-DEL00001"));

    key(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    EXPECT_TRUE(answerDialog("Delete order"));
    EXPECT_TRUE(toastSays("TR-DEL00001 deleted."));
    EXPECT_FALSE(AppData::orders().byId("TR-DEL00001"));
    // Deleting the selected order also clears the selection and removes the detail pane.
    EXPECT_EQ(page->selectedId(), std::nullopt);
    EXPECT_EQ(page->detailPane(), nullptr);
}

// The counter's road with keys alone: a new order comes back from the form with its
// first payment, the rest is paid from the pane, the log drains to the server and the
// receipt is saved from the row's menu.
TEST_F(OrderPaymentTest, KeyboardRoadFromSavedOrderToPaidAndReceipt) {
    // The other tests here never call this; this one needs the log to reach the server.
    OpLogSync::start();
    // Replaces the real form with a single button whose click does the saving. The handlers are
    // captured by value because the click comes after the factory has returned.
    setNewOrderFormFactoryForTesting([](QWidget *parent, NewOrderFormHandlers handlers) {
        auto *form = new QPushButton("Save order", parent);
        form->setObjectName("testForm");
        QObject::connect(form, &QPushButton::clicked, form, [handlers] {
            Order o = makeOrder(generateOrderId(), 80, OrderStatus::Pending, 0, "Kwame Boateng", "0201234567");
            // The order is recorded before its payment, so the create operation precedes the
            // payment in the log.
            AppData::recordNewOrder(o);
            AppData::orders().recordPayment(o.id, 30);
            OpLogSync::requestDrain();
            // Reads the order again because the local o still has 0 paid; the stored one has 30.
            handlers.onSaved(*AppData::orders().byId(o.id));
        });
        return form;
    });
    openPage();
    controller.startNewOrder();
    ASSERT_TRUE(page->formShowing());
    page->form()->setFocus();
    key(Qt::Key_Space);
    // The factory outlives this test, so it is reset as soon as the form has been used.
    setNewOrderFormFactoryForTesting({});
    ASSERT_TRUE(page->selectedId());
    // The id was generated inside the form's click handler, so the selection is where the test
    // learns it.
    const QString id = *page->selectedId();
    EXPECT_TRUE(toastSays(id + " saved for Kwame Boateng."));
    EXPECT_EQ(page->table()->rowIdAt(page->table()->selectedRow()), id);
    EXPECT_TRUE(page->table()->view()->hasFocus());

    // Pay the rest from the pane's button.
    QWidget *pay = page->detailPane()->findChild<QWidget *>("panePayment");
    ASSERT_NE(pay, nullptr);
    pay->setFocus();
    key(Qt::Key_Space);
    QDialog *d = waitForPaymentDialog();
    ASSERT_NE(d, nullptr);
    // 80 in total less the 30 paid in the form.
    EXPECT_EQ(amountBox(d)->text(), "50.00");
    pressKeyOnFocus(Qt::Key_Return);
    EXPECT_TRUE(toastSays("Payment of GH\u20B5 50.00 recorded for " + id + "."));
    EXPECT_EQ(page->table()->cellAt(page->table()->selectedRow(), 6).text, "Paid");

    // The log drains: the order under its create operation's key, then both payments.
    EXPECT_TRUE(waitUntil([] { return ops().empty(); }));
    const auto creates = server.requestsTo("POST", "/api/v1/shop/orders/mobile");
    ASSERT_EQ(creates.size(), 1);
    EXPECT_FALSE(creates.first().idempotencyKey.isEmpty());
    const auto payments = server.requestsTo("POST", "/api/v1/shop/orders/" + id + "/payments");
    // The 30 from the form and the 50 from the dialog arrive as separate requests.
    ASSERT_EQ(payments.size(), 2);
    // The create went first, under its operation's identifier.
    EXPECT_NE(payments.first().idempotencyKey, creates.first().idempotencyKey);

    // The receipt from the row's menu, by the menu key.
    QApplication::setActiveWindow(window.get());
    page->table()->view()->setFocus();
    key(Qt::Key_Menu);
    QMenu *menu = page->table()->openMenu();
    ASSERT_NE(menu, nullptr);
    QAction *save = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == "Save receipt as PDF") save = a;
    ASSERT_NE(save, nullptr);
    save->trigger();
    EXPECT_TRUE(toastSays("Saved to "));
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    EXPECT_TRUE(QFileInfo::exists(QDir(downloads).filePath("receipt-" + id + ".pdf"))) << downloads.toStdString();
}

TEST_F(OrderPaymentTest, Pictures) {
    Order o = makeOrder("TR-1A2B3C4D", 78, OrderStatus::Ready, 30, "Ama Mensah", "024 555 0192");
    // Relies on makeOrder() supplying at least one item, since first() needs a non-empty list.
    o.items.first().name = "Suit";
    o.items.first().quantityLabel = "2 pc";
    OrderItem duvet;
    duvet.name = "Duvet";
    duvet.price = 38;
    duvet.service = ServiceType::dryClean;
    duvet.extraServices = {ServiceType::ironing};
    duvet.quantityLabel = "1 pc";
    o.items << duvet;
    o.notes = "Gentle cycle, no starch";
    const char *names[] = {"Abena Darko", "Kwame Boateng", "Efua Owusu", "Kofi Asante", "Yaw Appiah", "Akosua Frimpong",
                           "Kojo Quaye", "Adwoa Ansah", "Esi Tetteh", "Nana Yeboah", "Fiifi Mensah"};
    int i = 0;
    for (const char *n : names) {
        // Varies the rows by index. For i = 3 the id is TR-03K4M2X7Q, the total 20 + 37.5 = 57.5
        // and fully paid, with phone 024 555 0113. For i = 4 the total is 70 with 10 paid and no
        // phone. The statuses repeat after five rows.
        const auto status = kOrderStatuses[size_t(i % 5)];
        store(makeOrder(QString("TR-%1K4M2X7Q").arg(i, 2, 10, QChar('0')), 20 + 12.5 * i, status,
                        i % 3 == 0 ? 20 + 12.5 * i : 10, n, i % 2 ? "024 555 01" + QString::number(10 + i) : ""));
        ++i;
    }
    store(o);
    openPage();
    page->select(o.id);
    page->table()->view()->setFocus();
    // Puts the pointer over the list at y = 152 before the grab, so the picture is taken with the
    // mouse there.
    QTest::mouseMove(page->table()->view()->viewport(), QPoint(200, 44 * 3 + 20));
    EXPECT_TRUE(saveGrab(window.get(), CORVELA_PICTURES_DIR "/orders-page.png"));
    {
        // The status box's arrow: at the middle of its right end, not in a corner.
        auto *status = page->detailPane()->findChild<QPushButton *>("paneStatus");
        ASSERT_NE(status, nullptr);
        const QImage box = status->grab().toImage();
        // Finds the first and last row with a dark pixel in the right quarter, leaving out a 3 px
        // edge so the frame is not counted. The start values are reversed, so finding none leaves
        // bottom below top and the assertion fails. In a box 40 px high, an arrow on rows 17 to 22
        // has its middle at 19.5, within 3 of 20, and ends above row 32.
        int top = box.height(), bottom = -1;
        for (int y = 3; y < box.height() - 3; ++y)
            for (int x = box.width() * 3 / 4; x < box.width() - 3; ++x)
                if (qGray(box.pixel(x, y)) < 128) top = std::min(top, y), bottom = std::max(bottom, y);
        ASSERT_GE(bottom, top) << "no arrow";
        EXPECT_NEAR((top + bottom) / 2.0, box.height() / 2.0, 3.0) << top << ".." << bottom << " of " << box.height();
        EXPECT_LT(bottom, box.height() - 8);
    }
    command("cmdPayment")->trigger();
    QDialog *dialog = waitForPaymentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(saveGrab(window.get(), CORVELA_PICTURES_DIR "/orders-payment-dialog.png"));
    // The title and its order number on one line, within the dialog's 368 px.
    auto *title = dialog->findChild<QLabel *>("dialogTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_LE(dialog->width(), 368);
    // The unbroken text must fit the label's inner width, and a height under two line spacings
    // rules out a wrapped title.
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width());
    EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing());
}

} // namespace
} // namespace corvela::test
