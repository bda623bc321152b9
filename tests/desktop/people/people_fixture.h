#pragma once

// A signed-in owner against the fake shop server (the sync fixture), a themed window
// inside a shell scope, and helpers to drive the people pages.

#include "sync_fixture.h"
#include "ui_test.h"

#include "core/data/app_data.h"
#include "desktop/controls/command_bar.h"
#include "desktop/controls/content_dialog.h"
#include "desktop/controls/desktop_table.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/controls/info_bar.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/shell_controller.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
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

    static QStringList shownIds(DesktopTableBase *table) {
        QStringList ids;
        for (int r = 0; r < table->rowCount(); ++r) ids << table->rowIdAt(r);
        return ids;
    }

    static QPoint rowPoint(DesktopTableBase *table, int displayRow) {
        return table->view()->visualRect(table->view()->model()->index(displayRow, 0)).center();
    }

    // A left click on the row with that identifier, taking effect at once.
    static void clickRow(DesktopTableBase *table, const QString &id) {
        table->setClickDelay(0);
        int row = -1;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->rowIdAt(r) == id) row = r;
        ASSERT_GE(row, 0) << id.toStdString();
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, rowPoint(table, row));
        QApplication::processEvents();
    }

    // Right-clicks the row and returns the texts of its menu ("-" for a separator),
    // leaving the menu open.
    static QStringList rowMenu(DesktopTableBase *table, const QString &id) {
        int row = -1;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->rowIdAt(r) == id) row = r;
        EXPECT_GE(row, 0) << id.toStdString();
        if (row < 0) return {};
        QTest::mouseClick(table->view()->viewport(), Qt::RightButton, {}, rowPoint(table, row));
        QStringList texts;
        if (MenuFlyout *menu = table->openMenu())
            for (QAction *a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    // Triggers the entry of the open row menu with that text.
    static bool chooseMenu(DesktopTableBase *table, const QString &text) {
        MenuFlyout *menu = table->openMenu();
        if (!menu) return false;
        for (QAction *a : menu->actions())
            if (a->text() == text) {
                menu->close();
                a->trigger();
                return true;
            }
        return false;
    }

    // The texts of the labels under w (titles, messages, field rows).
    static QStringList labelsOf(QWidget *w) {
        QStringList out;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisibleTo(w)) out << l->text();
        return out;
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
