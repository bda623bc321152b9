/*
 * Provides the fixture that the settings tests build on. SetUp replaces the shared hooks, openPage
 * creates the window, find and expand reach its controls, and the toast helpers read the outcome
 * of an action. Apart from closePage and the static data helpers, these need an open page, because
 * they go through window_ or page_. TearDown closes the page first and then undoes the hooks.
 */
#pragma once

// The settings page in a themed window over a real database, signed in against the fake
// shop server. The window follows the shop colours as the desktop root does.

#include "sync_fixture.h"

#include "core/data/app_data_notifier.h"
#include "core/data/local_store.h"
#include "core/files/file_delivery.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/toast.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/settings/settings_expander.h"
#include "desktop/pages/settings/settings_page.h"
#include "desktop/shell/shell_controller.h"
#include "features/branch/models/shop_profile.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/csv_export.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "ui_test.h"

#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace corvela::test {

class SettingsTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        // Toast times shrink to a twentieth, so 4 seconds would become 200 ms. The scale is static
        // and would carry over to other tests if TearDown did not set it back to 1.
        desk::ToastTimings::setScale(0.05);
        setFolderOpenerForTesting([](const QString &) {});
        // The factory captures this fixture, so it must not stay installed after the fixture is
        // gone.
        CsvExport::setClientFactory([this] { return client(); });
    }

    void TearDown() override {
        // The window goes while the database and hooks it uses are still there; the base class is
        // torn down last.
        closePage();
        CsvExport::setClientFactory(nullptr);
        setFolderOpenerForTesting(nullptr);
        desk::ToastTimings::setScale(1.0);
        SyncTest::TearDown();
    }

    // A fresh window with the page, shown; the theme follows the stored colours.
    desk::SettingsPage *openPage(QSize size = {1100, 900}) {
        closePage();
        window_ = std::make_unique<QWidget>();
        window_->setLocale(QLocale(QLocale::English));
        window_->setAutoFillBackground(true);
        window_->resize(size);
        applyTheme();
        // The window is the context object, so the connection ends with it and no later revision
        // calls applyTheme without a window.
        QObject::connect(AppData::notifier(), &AppDataNotifier::revisionChanged, window_.get(), [this] { applyTheme(); });
        // The controller is installed before the page is built, so it is already in place when the
        // page's constructor runs.
        desk::ShellScope::install(window_.get(), &controller_);
        auto *layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page_ = new desk::SettingsPage(window_.get());
        layout->addWidget(page_);
        window_->show();
        // Keyboard input and focus checks need an active window, and processing events delivers
        // the pending show and layout work.
        window_->activateWindow();
        QApplication::processEvents();
        return page_;
    }

    void closePage() {
        // The page is a child of the window and is deleted with it, so the plain pointer is
        // cleared first.
        page_ = nullptr;
        window_.reset();
        QApplication::processEvents();
    }

    void applyTheme() { cachedDesktopTheme(AppData::appearance().appearance())->applyTo(window_.get()); }

    // A missing control is reported but null is still returned, so a caller that goes on to use
    // the pointer needs its own ASSERT.
    template <typename T = QWidget> T *find(const QString &name) {
        T *w = findByName<T>(window_.get(), name);
        EXPECT_TRUE(w) << "no control named " << name.toStdString();
        return w;
    }

    void expand(const QString &area) {
        desk::SettingsExpander *e = page_->expander(area);
        ASSERT_TRUE(e) << area.toStdString();
        // A click toggles the section, so one that is already open is left alone.
        if (!e->isExpanded()) click(e->header());
        ASSERT_TRUE(e->isExpanded());
    }

    // Waits for a visible toast with this message and checks its severity and title.
    void expectToast(const QString &message, desk::ToastSeverity severity = desk::ToastSeverity::Success) {
        // The result of the wait is not needed: found stays null on a timeout, and the assertion
        // below then lists the toasts that were seen.
        desk::InfoBar *found = nullptr;
        waitUntil([&] {
            for (auto *bar : window_->findChildren<desk::InfoBar *>(QStringLiteral("toast")))
                if (bar->isVisible() && bar->message() == message) found = bar;
            return found != nullptr;
        });
        ASSERT_TRUE(found) << "no toast " << message.toStdString() << "; seen: " << toastTexts().join(" | ").toStdString();
        EXPECT_EQ(found->title(), desk::toastTitle(severity));
        // Removing the toast keeps it from satisfying the next call, which matters when a test
        // saves twice and expects the same message.
        clearToasts();
    }
    // The newest visible toast, whatever it says.
    desk::InfoBar *waitForAnyToast() {
        // The pointer returned is valid only until clearToasts or closePage deletes the toast.
        desk::InfoBar *found = nullptr;
        waitUntil([&] {
            for (auto *bar : window_->findChildren<desk::InfoBar *>(QStringLiteral("toast")))
                if (bar->isVisible()) found = bar;
            return found != nullptr;
        });
        return found;
    }
    // Hidden toasts are listed as well, unlike in the two waits above, so an empty list means that
    // none exists at all.
    QStringList toastTexts() const {
        QStringList out;
        for (auto *bar : window_->findChildren<desk::InfoBar *>(QStringLiteral("toast"))) out << bar->message();
        return out;
    }
    // Lets raised toasts appear, then removes them.
    void clearToasts(int settleMs = 30) {
        QTest::qWait(settleMs);
        // Deleting at once, not later, takes the toasts out of the window before the next search.
        // The loop runs over a separate list, so this does not disturb it.
        for (auto *bar : window_->findChildren<desk::InfoBar *>(QStringLiteral("toast"))) delete bar;
    }

    static ShopProfile storedProfile() {
        ShopProfile p;
        p.shopName = QStringLiteral("Sparkle Laundry");
        p.ownerName = QStringLiteral("Ama Mensah");
        p.email = QStringLiteral("ama@sparkle.example");
        p.phone = QStringLiteral("0244000111");
        p.location = QStringLiteral("Osu, Accra");
        p.businessType = QStringLiteral("Wash & Fold");
        p.registrationNumber = QStringLiteral("TIN-0042");
        p.operatingHours = QStringLiteral("07:00 - 21:00");
        p.taxRate = 0.15;
        return p;
    }
    // A profile as the refresher stores the server's: nothing queued.
    static void storeProfile(const ShopProfile &profile) {
        AppData::shop().save(profile, false);
        // Flushing completes the write before the test goes on.
        runTask(AppData::flush());
    }

    // A row of the log in a given state, as the sync engine leaves a refused one.
    static void queueOp(const QString &opId, const QString &domain, const std::optional<QString> &publicId,
                        const QString &verb, const Json &payload, const QString &state = QStringLiteral("pending"),
                        const std::optional<QString> &lastError = std::nullopt,
                        const std::optional<QDateTime> &lastAttemptAt = std::nullopt) {
        // The row must exist before its outcome can be set by the update below. With the default
        // arguments it stays pending, with no error and no attempt time.
        queueRaw(opId, domain, publicId, verb, payload);
        OpLogCompanion outcome;
        outcome.state = state;
        outcome.lastError = lastError;
        outcome.lastAttemptAt = lastAttemptAt;
        runTask(AppData::db().updateOp(opId, outcome));
    }

    static void sql(const QString &statement) {
        // The statement is captured by value, so the task holds its own copy when it runs.
        auto run = [statement](DbConnection &c) { c.exec(statement); };
        runTask(AppData::db().read(std::move(run)));
    }

    // Members are destroyed in reverse order, so the window and its page go before the controller
    // they were given.
    desk::ShellController controller_;
    std::unique_ptr<QWidget> window_;
    desk::SettingsPage *page_ = nullptr;
};

} // namespace corvela::test
