#pragma once

// The desktop root on a fresh device (the default database, nobody signed in) against
// the fake shop server, with the sync engine, the refresher and the colour sync pointed
// at that server and every timing small.

#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/errors.h"
#include "core/network/auth_token_store.h"
#include "core/network/connectivity_gate.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/toast.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_app.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/auth/desktop_auth_page.h"
#include "desktop/shell/desktop_shell.h"
#include "desktop/shell/section_pages.h"
#include "desktop/shell/shell_controller.h"
#include "fake_shop_server.h"
#include "sync_fixture.h"
#include "features/auth/data/auth_state.h"
#include "features/notifications/data/notification_center.h"
#include "features/settings/data/appearance_sync.h"
#include "plain_startup.h"
#include "run_task.h"
#include "test_env.h"
#include "ui_test.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace corvela::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConnectivityMonitor::setInstanceForTesting(&monitor);
        ASSERT_NE(server.start(), 0);
        resetFolders();
        OpLogSync::resetForTesting();
        LocalStore::resetForTesting();
        AppData::resetForTesting();
        skipStartupChores();
        tenant = server.addShop(ownerPhone, ownerPassword);
        runTask(LocalStore::init());
        runTask(AppData::init());
        const auto factory = [this] { return client(); };
        OpLogSync::setClientFactory(factory);
        OpLogSync::setTimings({std::chrono::milliseconds(5), std::chrono::minutes(10), std::chrono::minutes(300)});
        DesktopRefresh::instance().resetForTesting();
        DesktopRefresh::instance().setClientFactory(factory);
        AppearanceSync::instance().resetForTesting();
        AppearanceSync::instance().setClientFactory(factory);
        desk::ToastTimings::setScale(0.02);
        authState().setLoggedIn(false);
        // The shell alone: each section shows a plain page, so that no page's own work
        // (its fetches, its focus) runs into what these tests check.
        desk::setSectionPageFactoryForTesting([](desk::DesktopSection section, QWidget *parent) -> QWidget * {
            return new QLabel(desk::sectionLabel(section), parent);
        });
    }

    void TearDown() override {
        desk::setSectionPageFactoryForTesting({});
        app.reset();
        QApplication::processEvents();
        authState().setLoggedIn(false);
        center.reset();
        OpLogSync::stop();
        waitUntil([] { return !OpLogSync::isSyncing() && !DesktopRefresh::instance().busy(); });
        if (AppData::hasDatabase() && !AppData::db().isClosed()) {
            try {
                runTask(AppData::flush());
            } catch (...) {
            }
            runTask(AppData::db().close());
        }
        OpLogSync::resetForTesting();
        DesktopRefresh::instance().resetForTesting();
        AppearanceSync::instance().resetForTesting();
        AppData::resetForTesting();
        LocalStore::resetForTesting();
        desk::ToastTimings::setScale(1);
        ConnectivityMonitor::setInstanceForTesting(nullptr);
    }

    HttpOptions options() {
        HttpOptions o;
        o.baseUrl = server.baseUrl();
        o.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        return o;
    }
    ApiClient client() { return ApiClient(options()); }

    DesktopServices services() {
        DesktopServices s;
        s.client = [this] {
            // A failure that is no answer of the server, such as a locked secure store.
            if (clientsLeft == 0) throw StateError(QStringLiteral("The secure store is locked."));
            if (clientsLeft > 0) --clientsLeft;
            return client();
        };
        if (!center) {
            NotificationCenter::Options o;
            o.pollInterval = std::chrono::hours(1);
            o.debounce = std::chrono::milliseconds(5);
            o.http = options();
            o.live.baseUrl = server.baseUrl();
            o.live.extraCaCertPath = FakeShopServer::defaultCertificatePath();
            center = std::make_unique<NotificationCenter>(o);
        }
        s.notifications = center.get();
        s.refreshInterval = refreshInterval;
        s.pageTransition = std::chrono::milliseconds(0);
        return s;
    }

    // The desktop root, shown in a 1280 x 800 window as the host opens it.
    DesktopApp &openApp() {
        app = std::make_unique<DesktopApp>(nullptr, services());
        app->resize(1280, 800);
        app->show();
        app->activateWindow();
        QApplication::setActiveWindow(app.get());
        waitUntil([] { return QApplication::focusWidget() != nullptr; });
        return *app;
    }

    template <typename T = QWidget> T *find(const QString &name) { return findByName<T>(app.get(), name); }

    desk::DesktopShell *shell() const { return app ? app->shell() : nullptr; }
    desk::ShellController *controller() const { return shell() ? shell()->controller() : nullptr; }

    // Types into the sign-in form and presses Enter in the password box.
    void submitSignIn(const QString &phone, const QString &password) {
        auto *phoneBox = find<QLineEdit>(QStringLiteral("signin-phone"));
        auto *passwordBox = find<QLineEdit>(QStringLiteral("signin-password"));
        ASSERT_TRUE(phoneBox && passwordBox);
        phoneBox->clear();
        passwordBox->clear();
        click(phoneBox);
        typeText(phoneBox, phone);
        click(passwordBox);
        typeText(passwordBox, password);
        pressKey(passwordBox, Qt::Key_Return);
    }

    // Signs in through the page and waits for the shell and its first refresh.
    void signInThroughPage(const QString &phone, const QString &password) {
        // The shell may show before its first refresh starts: wait for a pass to end, not
        // merely for no pass to be running.
        bool sawBusy = false, passEnded = false;
        const auto watching =
            QObject::connect(&DesktopRefresh::instance(), &DesktopRefresh::changed, [&sawBusy, &passEnded] {
                if (DesktopRefresh::instance().busy()) sawBusy = true;
                else if (sawBusy) passEnded = true;
            });
        submitSignIn(phone, password);
        const bool shown = waitUntil([this] { return shell() != nullptr && shell()->isVisible(); });
        if (shown) waitUntil([&passEnded] { return passEnded && !DesktopRefresh::instance().busy(); });
        QObject::disconnect(watching);
        ASSERT_TRUE(shown) << "no shell after signing in as " << phone.toStdString();
        QApplication::setActiveWindow(app.get());
    }

    // A staff user of the shop with this role, signed in through the page.
    void signInAs(const QString &role) {
        if (role == QLatin1String("owner")) return signInThroughPage(ownerPhone, ownerPassword);
        const QString phone = QStringLiteral("02455500") + QString::number(++staffCount);
        server.addStaffUser(tenant, phone, QStringLiteral("4321"), role);
        signInThroughPage(phone, QStringLiteral("4321"));
    }

    // Keys as a person presses them, to whatever holds the focus in the window.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pressKeyOnFocus(key, modifiers); }

    // The visible navigation items, top to bottom.
    QStringList visibleNavigation() const;

    QString picture(const QString &name) const {
        return QStringLiteral(CORVELA_PICTURES_DIR) + QStringLiteral("/shell/") + name + QStringLiteral(".png");
    }

public:
    const QString ownerPhone = QStringLiteral("0240000001");
    const QString ownerPassword = QStringLiteral("pass-1234");
    std::chrono::milliseconds refreshInterval{std::chrono::hours(1)};
    ScriptedMonitor monitor;
    FakeShopServer server;
    QString tenant;
    int staffCount = 0;
    // How many more clients the page and the shell may make before making one fails;
    // negative: no limit.
    int clientsLeft = -1;
    std::unique_ptr<NotificationCenter> center;
    std::unique_ptr<DesktopApp> app;
};

} // namespace corvela::test
