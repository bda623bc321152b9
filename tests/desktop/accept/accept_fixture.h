#pragma once

// The whole desktop interface as a shop runs it: DesktopApp with its real pages, on a
// fresh device against the fake shop server, the sync engine started as the application
// starts it, every client of the build pointed at that server, and the timings small.
// Tests drive it with key and mouse events and read what the server received.

#include "core/data/app_data.h"
#include "core/network/connectivity_gate.h"
#include "desktop/desktop_app.h"
#include "desktop/shell/desktop_section.h"
#include "desktop/shell/desktop_shell.h"
#include "desktop/shell/shell_controller.h"
#include "fake_shop_server.h"
#include "features/notifications/data/notification_center.h"
#include "sync_fixture.h"
#include "ui_test.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>

class QPushButton;
class QToolButton;

namespace corvela::desk {
class DesktopTableBase;
}

namespace corvela::test {

class AcceptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HttpOptions options() const;

    // The desktop root in a 1280 x 800 window, as the host opens it.
    DesktopApp &openApp();
    desk::DesktopShell *shell() const { return app ? app->shell() : nullptr; }
    desk::ShellController *controller() const { return shell() ? shell()->controller() : nullptr; }
    QWidget *page() const { return shell() ? shell()->currentPage() : nullptr; }
    template <typename T = QWidget> T *find(const QString &name) const { return findByName<T>(app.get(), name); }
    template <typename T> T *pageAs() const { return qobject_cast<T *>(page()); }

    // Types phone and password (or PIN) into the sign-in form, presses Enter, and waits
    // for the shell and its first refresh.
    void signIn(const QString &phone, const QString &password);
    void signInAsOwner() { signIn(ownerPhone, ownerPassword); }
    // A staff user of the shop with that role ("manager", "sales", "auditing").
    void signInAs(const QString &role);
    // Signs out through the pane and its question; returns the question's message.
    QString signOut();

    // A section from the navigation pane, clicked as a person clicks it; the page is shown.
    void go(desk::DesktopSection section);
    // The command bar's button of the action with that object name (visible ones only).
    QToolButton *command(const QString &actionName) const;
    // Keys to whatever holds the focus. The test platform can leave no window active
    // (after a popup or a click, say) where a desktop keeps the window active.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) const;
    static void typeOnFocus(const QString &text);
    static QString focusName();
    // The window active again after a dialog or menu closed (the test platform leaves it).
    void reactivate() const;

    // Waits for a toast whose message contains the text, shown since the last toast this
    // matched: a toast lasts under a second in the tests, which a loaded machine can miss.
    bool toastSays(const QString &text, std::chrono::milliseconds timeout = kHangDeadline) const;
    // Waits for a modal dialog with that object name (any when empty) and activates it.
    QDialog *waitForDialog(const QString &name = {}) const;
    // Waits until the operation log is empty.
    static bool logDrained(std::chrono::milliseconds timeout = kHangDeadline);
    static int opCount();

    // On the Attendance page, picks the seeded member with the keyboard and clocks them
    // in; the clock button, or null.
    QPushButton *clockMemberIn();
    // Adds a customer through the Customers page's dialog, from the keyboard.
    void addCustomer(const QString &name, const QString &phone);
    // A new order on the Orders page for a customer already listed, picked from the
    // search's suggestions with the keyboard: one shirt at `price`; its identifier,
    // selected on the page.
    QString orderForKnownCustomer(const QString &name, const QString &price);
    // Clicks the row of that identifier in the table, as a person clicks it.
    static void clickRow(desk::DesktopTableBase *table, const QString &id);
    // A new order from the keyboard on the Orders page, for a customer typed as new:
    // one shirt at `price`; returns the order's identifier, selected on the page.
    QString takeQuickOrder(const QString &customer, const QString &phone, const QString &price);

    // The server's side of a shop at work: a member of staff, shift rules that ask for
    // a reason on leaving early, customers and orders in every status.
    void seedServer();
    static const QString kMember;     // "ST-KOFI0001"
    static const QString kMemberName; // "Kofi Mensah"

    FakeShop &shop() { return *server.shop(tenant); }
    static Json record(const Json &list, const QString &id);
    // How many requests with that method reached a path that ends with the suffix.
    int requestsEndingWith(const QString &method, const QString &suffix) const;

    QString picture(const QString &name) const;
    bool grab(const QString &name) const;

public:
    const QString ownerPhone = QStringLiteral("0240000001");
    const QString ownerPassword = QStringLiteral("pass-1234");
    ScriptedMonitor monitor;
    FakeShopServer server;
    QString tenant;
    int staffCount = 0;
    std::unique_ptr<NotificationCenter> center;
    std::unique_ptr<DesktopApp> app;
    // The folders the application asked the system to open (Downloads after a save).
    QStringList openedFolders;
    // Every toast shown, in order, until toastSays takes it.
    std::shared_ptr<QStringList> toastsShown = std::make_shared<QStringList>();
    std::unique_ptr<QObject> toastWatch;
};

} // namespace corvela::test
