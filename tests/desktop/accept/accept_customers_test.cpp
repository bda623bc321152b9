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
#include "features/orders/data/drift_orders_repository.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace corvela::test {
namespace {

using desk::DesktopSection;

class AcceptCustomersTest : public AcceptTest {
protected:
    desk::CustomersPage *customers() const { return pageAs<desk::CustomersPage>(); }
    QString subtitle() const { return find<QLabel>(QStringLiteral("pageSubtitle"))->text(); }
    desk::PillToggleGroup *filter() const { return find<desk::PillToggleGroup>(QStringLiteral("customerFilter")); }

    void clickCustomer(const QString &id) const {
        desk::DesktopTableBase *table = customers()->table();
        table->setClickDelay(0);
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->rowIdAt(r) != id) continue;
            const QRect cell = table->view()->visualRect(table->view()->model()->index(r, 0));
            QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
        ADD_FAILURE() << "no row for " << id.toStdString();
    }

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

} // namespace
} // namespace corvela::test
