#pragma once

// A signed-in owner against the fake shop server (the sync fixture), a themed window
// inside a shell scope, and helpers to drive the people pages.

#include "sync_fixture.h"
#include "ui_test.h"

#include "core/data/app_data.h"
#include "desktop/controls/command_bar.h"
#include "desktop/controls/content_dialog.h"
#include "desktop/controls/info_bar.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/shell_controller.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace corvela::test {

using namespace desk;

class PeopleTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        window_ = std::make_unique<QWidget>();
        desktopTheme(ShopAppearance::defaultAppearance()).applyTo(window_.get());
        window_->setAutoFillBackground(true);
        window_->resize(1280, 800);
        auto *layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        ShellScope::install(window_.get(), &shell_);
    }

    void TearDown() override {
        window_.reset();
        AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
        SyncTest::TearDown();
    }

    // Signs in as a staff user of that role ("manager", "sales", "auditing"), or as the
    // owner with nothing.
    static void sessionAs(const std::optional<QString> &role) {
        if (role)
            AppData::setStaffSessionFacts(QStringLiteral("USR-1"), role);
        else
            AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    }

    template <typename Page> Page *openPage() {
        auto *page = new Page(window_.get());
        window_->layout()->addWidget(page);
        window_->show();
        window_->activateWindow();
        QApplication::processEvents();
        return page;
    }

    // The command bar button of that command, or null when the page does not offer it.
    static QToolButton *command(QWidget *page, const QString &text) {
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->text() == text) return b;
        return nullptr;
    }

    static ContentDialog *waitForDialog() {
        waitUntil([] { return openDialog() != nullptr && openDialog()->isVisible(); });
        return qobject_cast<ContentDialog *>(openDialog());
    }

    static void fill(QWidget *dialog, const QString &name, const QString &text) {
        auto *box = findByName<QLineEdit>(dialog, name);
        ASSERT_TRUE(box) << name.toStdString();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        if (!text.isEmpty()) typeText(box, text);
    }

    // The warning the dialog shows, or nothing while it shows none.
    static QString dialogError(QWidget *dialog) {
        auto *bar = findByName<InfoBar>(dialog, QStringLiteral("dialogWarning"));
        if (!bar || !bar->isVisible()) return {};
        EXPECT_EQ(bar->title(), QStringLiteral("Check the details"));
        return bar->message();
    }

    void grab(const QString &name) {
        QApplication::processEvents();
        EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/people/") + name + QStringLiteral(".png")));
    }

    static Customer person(const QString &id, const QString &name, const QString &phone,
                           std::optional<double> balance = std::nullopt) {
        Customer c;
        c.id = id;
        c.name = name;
        c.phone = phone;
        c.outstandingBalance = balance;
        return c;
    }

    ShellController shell_;
    std::unique_ptr<QWidget> window_;
};

} // namespace corvela::test
