#pragma once

// The new-order form in a themed 1280 x 800 window, over the application's data on a
// real database with an owner signed in against the fake shop server.

#include "core/data/app_data.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/number_box.h"
#include "desktop/controls/toggle_switch.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/orders/new_order_form.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/receipts/receipt_printing.h"
#include "sync_fixture.h"
#include "ui_test.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QBuffer>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace corvela::test {

// Stands in for the system's print dialog: records each job and renders it to PDF.
class RecordingPrinting : public ReceiptPrinting {
public:
    QStringList jobs;
    QByteArray printed;
    bool fail = false;

    QCoro::Task<void> print(QString name, QPageLayout offered, Render render) override {
        jobs << name;
        if (fail) throw std::runtime_error("printer on fire");
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setPageLayout(offered);
            render(writer);
        }
        printed = buffer.data();
        co_return;
    }
};

class NewOrderTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        desk::NewOrderForm::setClientFactory([this] { return client(); });
        desk::NewOrderForm::setSearchDelay(std::chrono::milliseconds(0));
        window = std::make_unique<QWidget>();
        desktopTheme(ShopAppearance::defaultAppearance()).applyTo(window.get());
        window->setAutoFillBackground(true);
        window->resize(1280, 800);
        layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        openForm();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kHangDeadlineMs));
        form->setFocus();
    }

    void TearDown() override {
        window.reset();
        desk::NewOrderForm::setClientFactory({});
        desk::NewOrderForm::setSearchDelay(std::chrono::milliseconds(350));
        desk::NewOrderForm::setClockForTesting({});
        ReceiptPrinting::setInstanceForTesting(nullptr);
        AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
        SyncTest::TearDown();
    }

    // A fresh form in place of the current one.
    void openForm() {
        delete form;
        savedOrders.clear();
        cancels = 0;
        form = new desk::NewOrderForm(window.get());
        layout->addWidget(form);
        QObject::connect(form, &desk::NewOrderForm::saved, form, [this](const Order &o) { savedOrders << o; });
        QObject::connect(form, &desk::NewOrderForm::cancelled, form, [this] { ++cancels; });
        form->show();
        form->setFocus();
    }

    template <typename T = QWidget> T *find(const QString &name) {
        T *w = findByName<T>(form, name);
        if (!w) ADD_FAILURE() << "no control " << name.toStdString();
        return w;
    }
    QLineEdit *box(const QString &name) { return find<QLineEdit>(name); }

    static QWidget *focused() { return QApplication::focusWidget(); }
    static QString focusName() { return focused() ? focused()->objectName() : QString(); }
    static void typeOnFocus(const QString &text) { QTest::keyClicks(focused(), text); }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { pressKeyOnFocus(k, m); }
    // Ctrl+S where the focus is, as the user presses it.
    static void saveKeys() { key(Qt::Key_S, Qt::ControlModifier); }

    bool waitSaved(int count = 1) {
        return waitUntil([&] { return savedOrders.size() >= count; });
    }
    bool waitSaveEnded() {
        return waitUntil([&] { return !form->isSaving() || !savedOrders.isEmpty(); });
    }
    QString warning() const { return form->errorText().value_or(QString()); }

    // A customer stored on this device, as an earlier order left it.
    static Customer storeCustomer(const QString &id, const QString &name, const QString &phone) {
        Customer c;
        c.id = id;
        c.name = name;
        c.phone = phone;
        AppData::customers().add(c, false);
        flush();
        return c;
    }

    // Picks the suggestion that the typed text leaves first, with the keyboard.
    void chooseCustomer(const QString &typed) {
        QLineEdit *search = box(QStringLiteral("customer-search"));
        search->setFocus();
        QTest::keyClicks(search, typed);
        QWidget *popup = search->completer()->popup();
        ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); })) << typed.toStdString();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return form->draft().chosen.has_value(); }));
        reactivate();
    }

    // The offscreen platform leaves a closed popup as the active window; a desktop gives
    // the activation back to the window, with its focus where the form put it.
    void reactivate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kHangDeadlineMs));
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout *layout = nullptr;
    QPointer<desk::NewOrderForm> form;
    QList<Order> savedOrders;
    int cancels = 0;
};

} // namespace corvela::test
