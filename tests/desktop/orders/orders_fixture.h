#pragma once

// The Orders page in a 1280 x 800 themed window under a shell controller, over a real
// database with the owner signed in against the fake shop server.

#include "refresh_fixture.h"
#include "ui_test.h"

#include "core/data/app_data_notifier.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/toast.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/orders/order_detail_pane.h"
#include "desktop/pages/orders/orders_page.h"
#include "desktop/shell/shell_controller.h"
#include "features/receipts/receipt_printing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace corvela::test {

// Stands in for the system's print dialog: records the job, or fails when told.
class RecordingPrinting : public ReceiptPrinting {
public:
    QCoro::Task<void> print(QString jobName, QPageLayout, Render) override {
        jobs << jobName;
        if (fail) throw std::runtime_error("printer gone");
        co_return;
    }
    QStringList jobs;
    bool fail = false;
};

class OrdersTest : public RefreshTest {
protected:
    void SetUp() override {
        RefreshTest::SetUp();
        desk::ToastTimings::setScale(0.01);
        ReceiptPrinting::setInstanceForTesting(&printing);
    }

    void TearDown() override {
        closePage();
        ReceiptPrinting::setInstanceForTesting(nullptr);
        desk::ToastTimings::setScale(1);
        RefreshTest::TearDown();
    }

    // A fresh window and page, as the shell builds them when the section opens.
    desk::OrdersPage *openPage() {
        closePage();
        window = std::make_unique<QWidget>();
        desktopTheme(ShopAppearance::defaultAppearance()).applyTo(window.get());
        window->setAutoFillBackground(true);
        window->resize(1280, 800);
        desk::ShellScope::install(window.get(), &controller);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new desk::OrdersPage(window.get());
        layout->addWidget(page);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        page->table()->setClickDelay(0);
        return page;
    }

    void closePage() {
        while (QWidget *d = QApplication::activeModalWidget()) d->close();
        window.reset();
        page = nullptr;
    }

    static Order makeOrder(const QString &id, double amount, OrderStatus status = OrderStatus::Pending,
                           double paid = 0, const QString &name = QStringLiteral("Ama Mensah"),
                           const QString &phone = QStringLiteral("024 400-0111")) {
        Order o = order(id, amount);
        o.customer.edit().name = name;
        o.customer.edit().phone = phone;
        o.status = status;
        o.amountPaid = paid;
        o.pickupDate = QStringLiteral("5 Mar");
        o.pickupTimeSlot = QStringLiteral("Afternoon (12:00 PM - 04:00 PM)");
        return o;
    }
    // Stored as a local order would be (added first), without an operation.
    static void store(const Order &o) {
        AppData::orders().addFirst(o, false);
        flush();
    }

    QStringList shownIds() const {
        QStringList ids;
        for (int r = 0; r < page->table()->rowCount(); ++r) ids << page->table()->rowIdAt(r);
        return ids;
    }

    QAction *command(const char *name) const { return page->findChild<QAction *>(QString::fromLatin1(name)); }

    // Keys go to whatever has the focus, as a user's would.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { pressKeyOnFocus(k, mods); }

    QString toastText() {
        QWidget *toast = waitForToast(window.get());
        if (!toast) return {};
        QStringList texts;
        for (QLabel *l : toast->findChildren<QLabel *>()) texts << l->text();
        return texts.join(QLatin1Char('|'));
    }

    desk::ShellController controller;
    std::unique_ptr<QWidget> window;
    desk::OrdersPage *page = nullptr;
    RecordingPrinting printing;
};

} // namespace corvela::test
