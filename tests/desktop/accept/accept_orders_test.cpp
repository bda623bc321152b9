#include "accept_fixture.h"

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/formatters/formatters.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/number_box.h"
#include "desktop/pages/orders/new_order_form.h"
#include "desktop/pages/orders/order_detail_pane.h"
#include "desktop/pages/orders/orders_page.h"
#include "features/orders/data/drift_orders_repository.h"
#include "run_task.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::DesktopSection;
using desk::OrdersPage;

const QString kCreate = QStringLiteral("/api/v1/shop/orders/mobile");

class AcceptOrdersTest : public AcceptTest {
protected:
    OrdersPage *orders() const { return pageAs<OrdersPage>(); }
    desk::NewOrderForm *form() const { return orders() ? qobject_cast<desk::NewOrderForm *>(orders()->form()) : nullptr; }

    // Ctrl+N on the Orders page, then the whole form from the keyboard: a new customer,
    // a suit dry-cleaned besides washed, 2 kg at 45.50, evening pickup, a note and 20
    // paid now; Ctrl+S. Returns the identifier of the create operation.
    QString takeOrderFromTheKeyboard() {
        key(Qt::Key_2, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return orders() != nullptr && orders()->isVisible(); }));
        key(Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return form() != nullptr && form()->isVisible(); })) << "no new-order form";
        if (!form()) return {};
        EXPECT_TRUE(waitUntil([] { return focusName() == QLatin1String("customer-search"); })) << focusName().toStdString();

        typeOnFocus(QStringLiteral("Kofi Boateng"));
        EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("no-customer-found"))->isVisible(); }));
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("add-as-new-customer"));
        key(Qt::Key_Return);
        EXPECT_EQ(focusName(), QStringLiteral("new-customer-name"));
        key(Qt::Key_Tab);
        typeOnFocus(QStringLiteral("024 555 0192"));
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("item-name-0"));
        typeOnFocus(QStringLiteral("Suit"));
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("item-0-service-dryClean"));
        key(Qt::Key_Space);
        for (int i = 0; i < 3; ++i) key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("item-quantity-0"));
        typeOnFocus(QStringLiteral("2"));
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("item-price-0"));
        typeOnFocus(QStringLiteral("45.50"));
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("pickup-slot"));
        key(Qt::Key_Down);
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("notes"));
        typeOnFocus(QStringLiteral("No starch"));
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("paid-now"));
        typeOnFocus(QStringLiteral("20"));
        EXPECT_EQ(find<QLabel>(QStringLiteral("summary-total"))->text(), formatAmount(45.5));

        // The server holds the create a moment, so that its operation can be read.
        server.holdNext(QStringLiteral("POST"), kCreate);
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        QString createOp;
        for (const OpLogEntry &op : runTask(AppData::db().pendingOps()))
            if (op.domain == QLatin1String("orders") && op.verb == QLatin1String("create")) createOp = op.opId;
        server.releaseHeld();
        EXPECT_TRUE(waitUntil([&] { return !orders()->formShowing(); }));
        reactivate();
        return createOp;
    }
};

// Ctrl+N in the shell opens the real new-order form on the Orders page; the order typed
// there and saved with Ctrl+S is toasted and is the selected row, and the server gets it
// under its create operation's identifier, then its payment.
TEST_F(AcceptOrdersTest, CtrlNOpensTheRealFormAndTheSavedOrderIsTheSelectedRow) {
    openApp();
    signInAsOwner();
    const QString createOp = takeOrderFromTheKeyboard();
    ASSERT_FALSE(createOp.isEmpty());

    ASSERT_TRUE(waitUntil([&] { return !orders()->formShowing(); }));
    ASSERT_TRUE(orders()->selectedId().has_value());
    const QString id = *orders()->selectedId();
    EXPECT_TRUE(toastSays(id + QStringLiteral(" saved for Kofi Boateng.")));
    const int row = orders()->table()->selectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(orders()->table()->rowIdAt(row), id);
    ASSERT_NE(orders()->detailPane(), nullptr);
    EXPECT_EQ(orders()->detailPane()->order().id, id);

    ASSERT_TRUE(logDrained());
    const auto creates = server.requestsTo(QStringLiteral("POST"), kCreate);
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates.first().idempotencyKey, createOp);
    const Json onServer = record(shop().orders, id);
    ASSERT_FALSE(onServer.is_null());
    EXPECT_EQ(requestsEndingWith(QStringLiteral("POST"), QStringLiteral("/orders/") + id + QStringLiteral("/payments")), 1);
    EXPECT_DOUBLE_EQ(record(shop().orders, id).value("amountPaid", 0.0), 20.0);

    // The new customer's first order is their last one, also once the server answered.
    const std::optional<Customer> kofi = AppData::customers().byPhone(QStringLiteral("024 555 0192"));
    ASSERT_TRUE(kofi.has_value());
    const QString month = AppData::orders().byId(id)->date.section(QLatin1Char(','), 0, 0).trimmed();
    EXPECT_FALSE(month.isEmpty());
    EXPECT_EQ(kofi->lastOrderDate.value_or(QString()), month);
    EXPECT_EQ(kofi->totalOrders.value_or(0), 1);
}

// The counter's road: the order of the keyboard, its balance paid from the pane, and
// moved from Pending to Delivered.
TEST_F(AcceptOrdersTest, PayTheRestAndDeliver) {
    openApp();
    signInAsOwner();
    ASSERT_FALSE(takeOrderFromTheKeyboard().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return orders()->selectedId().has_value() && orders()->detailPane(); }));
    const QString id = *orders()->selectedId();
    ASSERT_TRUE(logDrained());

    // Pay the rest from the pane's button, confirmed with Enter.
    auto *pay = orders()->detailPane()->findChild<QPushButton *>(QStringLiteral("panePayment"));
    ASSERT_NE(pay, nullptr);
    pay->setFocus();
    key(Qt::Key_Space);
    QDialog *dialog = waitForDialog(QStringLiteral("desktop-payment-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<desk::NumberBox *>(QStringLiteral("desktop-payment-amount"))->text(), QStringLiteral("25.50"));
    key(Qt::Key_Return);
    EXPECT_TRUE(toastSays(QStringLiteral("Payment of GH\u20B5 25.50 recorded for ") + id + QStringLiteral(".")));
    reactivate();
    const int row = orders()->table()->selectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(orders()->table()->cellAt(row, 6).text, QStringLiteral("Paid"));

    // Pending to Delivered, one press of the command at a time.
    const QStringList next{QStringLiteral("Washing"), QStringLiteral("Drying"), QStringLiteral("Ready"),
                           QStringLiteral("Delivered")};
    for (const QString &status : next) {
        QToolButton *advance = command(QStringLiteral("cmdAdvance"));
        ASSERT_NE(advance, nullptr) << status.toStdString();
        EXPECT_EQ(advance->text(), QStringLiteral("Mark ") + status);
        click(advance);
        EXPECT_TRUE(toastSays(id + QStringLiteral(" is now ") + status + QStringLiteral(".")));
    }
    EXPECT_EQ(AppData::orders().byId(id)->status, OrderStatus::Delivered);
    ASSERT_TRUE(logDrained());
    EXPECT_EQ(record(shop().orders, id).value("status", std::string()), "Delivered");
    EXPECT_DOUBLE_EQ(record(shop().orders, id).value("amountPaid", 0.0), 45.5);
    EXPECT_EQ(requestsEndingWith(QStringLiteral("POST"), QStringLiteral("/orders/") + id + QStringLiteral("/payments")), 2);
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), kCreate).size(), 1);
}

} // namespace
} // namespace corvela::test
