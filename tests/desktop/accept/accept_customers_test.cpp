#include "accept_fixture.h"

#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "desktop/controls/desktop_table_base.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/pages/customers/customers_page.h"
#include "desktop/pages/customers/order_link_row.h"
#include "desktop/pages/orders/order_detail_pane.h"
#include "desktop/pages/orders/orders_page.h"
#include "features/orders/data/drift_customers_repository.h"
#include "fake_routes.h"
#include "features/orders/data/drift_orders_repository.h"
#include "run_task.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QApplication>
#include <QDialog>
#include <QAbstractItemModel>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::DesktopSection;

class AcceptCustomersTest : public AcceptTest {
protected:
    desk::CustomersPage *customers() const { return pageAs<desk::CustomersPage>(); }
    QString subtitle() const { return find<QLabel>(QStringLiteral("pageSubtitle"))->text(); }
    desk::PillToggleGroup *filter() const { return find<desk::PillToggleGroup>(QStringLiteral("customerFilter")); }

    void clickCustomer(const QString &id) const { clickRow(customers()->table(), id); }

    // The pane's "Owes" figure and the lines of its orders.
    QString paneOwes() const {
        auto *pane = find<desk::DetailPane>(QStringLiteral("customerPane"));
        if (!pane) return QStringLiteral("(no pane)");
        for (auto *row : pane->findChildren<desk::FieldRow *>()) {
            const QList<QLabel *> labels = row->findChildren<QLabel *>();
            if (!labels.isEmpty() && labels.first()->text() == QLatin1String("Owes")) return row->valueText();
        }
        return QStringLiteral("(no Owes row)");
    }
    QStringList paneOrderLines() const {
        QStringList out;
        if (auto *pane = find<desk::DetailPane>(QStringLiteral("customerPane")))
            for (auto *row : pane->findChildren<desk::OrderLinkRow *>()) out << row->facts();
        return out;
    }

    desk::OrdersPage *ordersPage() const { return pageAs<desk::OrdersPage>(); }

    void clickOrder(const QString &id) const { clickRow(ordersPage()->table(), id); }

    // The order pane's "Owes in total" figure, empty when the row is not shown.
    QString orderPaneOwes() const {
        desk::OrderDetailPane *pane = ordersPage() ? ordersPage()->detailPane() : nullptr;
        if (!pane) return QStringLiteral("(no pane)");
        for (auto *row : pane->findChildren<desk::FieldRow *>()) {
            const QList<QLabel *> labels = row->findChildren<QLabel *>();
            if (!labels.isEmpty() && labels.first()->text() == QLatin1String("Owes in total")) return row->valueText();
        }
        return QString();
    }
    static QString owesText(double owed) { return owed > 0.004 ? formatAmount(owed) : QString(); }

    // What each customer owes by the orders on this computer.
    struct Owed {
        QHash<QString, double> byCustomer;
        QHash<QString, QString> anOrderOf;
        double total = 0;
        int owing = 0;
    };
    static Owed owedByOrders() {
        Owed owed;
        for (const Order &o : AppData::orders().orders()) {
            if (o.customer->id.isEmpty()) continue;
            owed.byCustomer[o.customer->id] += o.balanceDue();
            owed.anOrderOf.insert(o.customer->id, o.id);
            owed.total += o.balanceDue();
        }
        for (double d : std::as_const(owed.byCustomer)) owed.owing += d > 0.004;
        return owed;
    }

    // Every figure of what customers owe, read from the screens, against the orders.
    void expectOwedAgrees(const char *step) {
        SCOPED_TRACE(step);
        const Owed owed = owedByOrders();
        go(DesktopSection::customers);
        const QString subtitleNow = QStringLiteral("%1 customers \u00b7 %2 owed")
                                        .arg(owed.byCustomer.size())
                                        .arg(formatAmount(owed.total));
        EXPECT_TRUE(waitUntil([&] { return subtitle() == subtitleNow; }))
            << subtitle().toStdString() << " against " << subtitleNow.toStdString();
        EXPECT_EQ(filter()->button(1)->text(), QStringLiteral("Owes money (%1)").arg(owed.owing));
        click(filter()->button(1));
        EXPECT_EQ(customers()->table()->rowCount(), owed.owing);
        click(filter()->button(0));

        go(DesktopSection::orders);
        for (auto it = owed.anOrderOf.cbegin(); it != owed.anOrderOf.cend(); ++it) {
            SCOPED_TRACE(it.value().toStdString());
            clickOrder(it.value());
            const QString wanted = owesText(owed.byCustomer.value(it.key()));
            EXPECT_TRUE(waitUntil([&] {
                return ordersPage()->detailPane() && ordersPage()->detailPane()->order().id == it.value() &&
                       orderPaneOwes() == wanted;
            })) << orderPaneOwes().toStdString() << " against " << wanted.toStdString();
        }

        go(DesktopSection::dashboard);
        auto *tile = findByName<desk::StatTile>(page(), QStringLiteral("tileOwed"));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(waitUntil([&] { return tile->isVisible() && tile->value() == formatAmount(owed.total); }))
            << tile->value().toStdString();
    }

    // The order picked on the Orders page, its pane showing it.
    void openPane(const QString &orderId) {
        go(DesktopSection::orders);
        clickOrder(orderId);
        ASSERT_TRUE(waitUntil([&] { return ordersPage()->detailPane() && ordersPage()->detailPane()->order().id == orderId; }));
    }

    void payFromPane(const QString &orderId, const QString &amount) {
        ASSERT_NO_FATAL_FAILURE(openPane(orderId));
        auto *pay = ordersPage()->detailPane()->findChild<QPushButton *>(QStringLiteral("panePayment"));
        ASSERT_NE(pay, nullptr);
        click(pay);
        ASSERT_NE(waitForDialog(QStringLiteral("desktop-payment-dialog")), nullptr);
        key(Qt::Key_A, Qt::ControlModifier);
        typeOnFocus(amount);
        key(Qt::Key_Return);
        EXPECT_TRUE(toastSays(QStringLiteral("recorded for ") + orderId + QStringLiteral(".")));
        reactivate();
    }

    void deleteFromPane(const QString &orderId) {
        ASSERT_NO_FATAL_FAILURE(openPane(orderId));
        auto *remove = ordersPage()->detailPane()->findChild<QToolButton *>(QStringLiteral("paneDelete"));
        ASSERT_NE(remove, nullptr);
        click(remove);
        QDialog *question = waitForDialog();
        ASSERT_NE(question, nullptr);
        click(question->findChild<QPushButton *>(QStringLiteral("confirmAccept")));
        EXPECT_TRUE(toastSays(orderId + QStringLiteral(" deleted.")));
        reactivate();
    }
};

// What the customers owe comes from the server, kept from the shop's orders: after an
// unpaid order and a part payment are synced, the Customers page, its "Owes money"
// filter, the customer's pane and the dashboard's tile all show what the orders owe.
TEST_F(AcceptCustomersTest, WhatCustomersOweMatchesTheOrdersOnceSynced) {
    openApp();
    signInAsOwner();
    takeQuickOrder(QStringLiteral("Kojo Asante"), QStringLiteral("0241112233"), QStringLiteral("60"));
    const QString adjoasOrder = takeQuickOrder(QStringLiteral("Adjoa Mensah"), QStringLiteral("0243334455"), QStringLiteral("50"));

    // A part payment from the order's pane.
    auto *orders = pageAs<desk::OrdersPage>();
    ASSERT_TRUE(waitUntil([&] { return orders->detailPane() != nullptr; }));
    auto *pay = orders->detailPane()->findChild<QPushButton *>(QStringLiteral("panePayment"));
    ASSERT_NE(pay, nullptr);
    click(pay);
    QDialog *dialog = waitForDialog(QStringLiteral("desktop-payment-dialog"));
    ASSERT_NE(dialog, nullptr);
    key(Qt::Key_A, Qt::ControlModifier);
    typeOnFocus(QStringLiteral("15"));
    key(Qt::Key_Return);
    EXPECT_TRUE(toastSays(QStringLiteral("Payment of GH\u20B5 15.00 recorded for ") + adjoasOrder + QStringLiteral(".")));
    reactivate();
    ASSERT_TRUE(logDrained());

    double byOrders = 0;
    for (const Order &o : AppData::orders().orders()) byOrders += o.balanceDue();
    ASSERT_DOUBLE_EQ(byOrders, 95.0);
    const QString kojo = AppData::customers().byPhone(QStringLiteral("0241112233"))->id;
    const QString adjoa = AppData::customers().byPhone(QStringLiteral("0243334455"))->id;

    go(DesktopSection::customers);
    const QString owed = QStringLiteral("2 customers \u00b7 ") + formatAmount(byOrders) + QStringLiteral(" owed");
    EXPECT_TRUE(waitUntil([&] { return subtitle() == owed; })) << subtitle().toStdString();
    EXPECT_EQ(filter()->button(1)->text(), QStringLiteral("Owes money (2)"));
    click(filter()->button(1));
    EXPECT_EQ(customers()->table()->rowCount(), 2);

    struct Owing {
        QString id, name;
        double amount;
    };
    const Owing owing[] = {{adjoa, QStringLiteral("Adjoa Mensah"), 35}, {kojo, QStringLiteral("Kojo Asante"), 60}};
    for (const Owing &o : owing) {
        SCOPED_TRACE(o.name.toStdString());
        clickCustomer(o.id);
        ASSERT_TRUE(waitUntil([&] {
            auto *title = find<QLabel>(QStringLiteral("paneTitle"));
            return title && title->text() == o.name && paneOrderLines().size() == 1;
        }));
        EXPECT_EQ(paneOwes(), formatAmount(o.amount));
        EXPECT_TRUE(paneOrderLines().first().endsWith(QStringLiteral(" \u00b7 owes ") + formatAmount(o.amount)))
            << paneOrderLines().first().toStdString();
    }
    grab(QStringLiteral("customers-owing"));

    go(DesktopSection::dashboard);
    auto *tile = findByName<desk::StatTile>(page(), QStringLiteral("tileOwed"));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(waitUntil([&] { return tile->isVisible() && tile->value() == formatAmount(byOrders); }))
        << tile->value().toStdString();
    // The picture once the page's own refresh has brought the server's figures too.
    auto *count = findByName<desk::StatTile>(page(), QStringLiteral("tileOrders"));
    EXPECT_TRUE(waitUntil([&] { return count->isVisible() && count->value() == QLatin1String("2"); }))
        << count->value().toStdString();
    grab(QStringLiteral("dashboard-owing"));
}

// While the server is away, what each customer owes moves with every change of their
// orders (a new order, a payment, an edit of its amount, a delete): the Customers page
// and its "Owes money" filter, the order's pane and the dashboard's tile agree with the
// orders at each step, and still agree once the server is back and has answered each one.
TEST_F(AcceptCustomersTest, WhatCustomersOweFollowsTheOrdersWhileTheServerIsAway) {
    openApp();
    signInAsOwner();
    const QString kojo = QStringLiteral("Kojo Asante"), kojoPhone = QStringLiteral("0241112233");
    // Kojo owes for an order the server already has.
    const QString earlier = takeQuickOrder(kojo, kojoPhone, QStringLiteral("20"));
    ASSERT_TRUE(logDrained());
    server.stop();

    // The new order's own pane tells what Kojo owes in all, this order with the earlier one.
    const QString kojos = orderForKnownCustomer(kojo, QStringLiteral("30"));
    ASSERT_TRUE(waitUntil([&] { return ordersPage()->detailPane() != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return orderPaneOwes() == formatAmount(50); })) << orderPaneOwes().toStdString();
    ASSERT_EQ(AppData::customers().byPhone(kojoPhone)->totalOrders, 2);
    expectOwedAgrees("a new order");

    payFromPane(kojos, QStringLiteral("10"));
    // The open pane follows at once.
    EXPECT_TRUE(waitUntil([&] { return orderPaneOwes() == formatAmount(40); })) << orderPaneOwes().toStdString();
    expectOwedAgrees("a payment");

    // No screen edits an order's amount: the repository's update is what one would call.
    Order edited = *AppData::orders().byId(kojos);
    edited.amount = 36;
    AppData::orders().update(edited);
    expectOwedAgrees("an amount edit");

    const QString adjoas = takeQuickOrder(QStringLiteral("Adjoa Mensah"), QStringLiteral("0243334455"), QStringLiteral("25"));
    expectOwedAgrees("a new customer's order");

    deleteFromPane(earlier);
    expectOwedAgrees("a delete");
    EXPECT_DOUBLE_EQ(AppData::customers().byPhone(kojoPhone)->outstandingBalance.value_or(-1), 26);

    // Kept over a restart of the lists: the database holds the figures the screens show.
    runTask(AppData::flush());
    runTask(AppData::reloadCaches(false));
    expectOwedAgrees("read back from the database");

    // With Adjoa's pane open, the server comes back and answers every change.
    go(DesktopSection::orders);
    clickOrder(adjoas);
    ASSERT_TRUE(waitUntil([&] { return ordersPage()->detailPane() && orderPaneOwes() == formatAmount(25); }));
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(logDrained());
    EXPECT_TRUE(waitUntil([&] { return orderPaneOwes() == formatAmount(25); })) << orderPaneOwes().toStdString();
    // The server's figures, kept from its own orders, are those of this computer.
    const Owed owed = owedByOrders();
    const routes::CustomerFigures onServer(shop());
    for (const Customer &c : AppData::customers().customers()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(formatAmount(c.outstandingBalance.value_or(0)), formatAmount(onServer.owedBy(c.id)));
        EXPECT_EQ(formatAmount(c.outstandingBalance.value_or(0)), formatAmount(owed.byCustomer.value(c.id)));
    }
    expectOwedAgrees("after the server answered");
    grab(QStringLiteral("dashboard-owed-after-offline-work"));
    go(DesktopSection::customers);
    click(filter()->button(1));
    grab(QStringLiteral("customers-owed-after-offline-work"));
}

// A manager renames a customer on the Customers page and then takes another order for
// them from the new-order form: the new name stays in the manager's list once the order
// is answered, reaches the server, and is what the owner sees there.
TEST_F(AcceptCustomersTest, AManagersRenameOutlivesTheirNextOrder) {
    seedServer();
    openApp();
    signInAs(QStringLiteral("manager"));
    const QString yaw = QStringLiteral("CUS-ACCE0002");
    ASSERT_TRUE(waitUntil([&] { return AppData::customers().byId(yaw).has_value(); }));
    go(DesktopSection::customers);
    clickCustomer(yaw);
    ASSERT_TRUE(waitUntil([&] {
        auto *title = find<QLabel>(QStringLiteral("paneTitle"));
        return title && title->text() == QLatin1String("Yaw Darko");
    }));
    auto *edit = find<desk::DetailPane>(QStringLiteral("customerPane"))->findChild<QPushButton *>(QStringLiteral("paneEdit"));
    ASSERT_NE(edit, nullptr);
    click(edit);
    ASSERT_NE(waitForDialog(QStringLiteral("customerDialog")), nullptr);
    ASSERT_TRUE(waitUntil([] { return focusName() == QLatin1String("customerName"); }));
    key(Qt::Key_End);
    typeOnFocus(QStringLiteral(" Jnr"));
    key(Qt::Key_Return);
    EXPECT_TRUE(toastSays(QStringLiteral("Yaw Darko Jnr updated.")));
    reactivate();

    // The second order, for the customer found by name in the form.
    go(DesktopSection::orders);
    key(Qt::Key_N, Qt::ControlModifier);
    auto *orders = pageAs<desk::OrdersPage>();
    ASSERT_TRUE(waitUntil([&] { return orders->formShowing() && orders->form()->isVisible(); }));
    ASSERT_TRUE(waitUntil([] { return focusName() == QLatin1String("customer-search"); }));
    typeOnFocus(QStringLiteral("Yaw Darko"));
    auto *search = find<QLineEdit>(QStringLiteral("customer-search"));
    QWidget *popup = search->completer()->popup();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return focusName() == QLatin1String("item-name-0"); }));
    reactivate();
    EXPECT_EQ(find<QLabel>(QStringLiteral("chosen-customer-name"))->text(), QStringLiteral("Yaw Darko Jnr"));
    // The popup closed leaves no window active on the test platform.
    find<QLineEdit>(QStringLiteral("item-name-0"))->setFocus();
    typeOnFocus(QStringLiteral("Shirt"));
    find<QLineEdit>(QStringLiteral("item-price-0"))->setFocus();
    typeOnFocus(QStringLiteral("20"));
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !orders->formShowing(); }));
    const QString second = orders->selectedId().value_or(QString());
    EXPECT_TRUE(toastSays(second + QStringLiteral(" saved for Yaw Darko Jnr.")));
    reactivate();
    ASSERT_TRUE(logDrained());
    ASSERT_TRUE(record(shop().orders, second).is_object());

    go(DesktopSection::customers);
    const auto listedName = [&] {
        desk::DesktopTableBase *table = customers()->table();
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->rowIdAt(r) == yaw) return table->view()->model()->index(r, 0).data().toString();
        return QStringLiteral("(not listed)");
    };
    EXPECT_EQ(listedName().toStdString(), "Yaw Darko Jnr");
    EXPECT_EQ(AppData::customers().byId(yaw)->name.toStdString(), "Yaw Darko Jnr");
    EXPECT_EQ(record(shop().customers, yaw)["name"], "Yaw Darko Jnr");
    grab(QStringLiteral("customers-manager-renamed"));

    signOut();
    signInAsOwner();
    go(DesktopSection::customers);
    EXPECT_TRUE(waitUntil([&] { return listedName() == QLatin1String("Yaw Darko Jnr"); })) << listedName().toStdString();
}

} // namespace
} // namespace corvela::test
