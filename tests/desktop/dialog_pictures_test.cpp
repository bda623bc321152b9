#include "gallery.h"
#include "run_task.h"
#include "ui_test.h"

#include "desktop/controls/auto_suggest_box.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/attendance/early_leave_dialog.h"
#include "desktop/pages/branches/branch_dialog.h"
#include "desktop/pages/customers/customer_dialog.h"
#include "desktop/pages/orders/payment_dialog.h"
#include "desktop/shell/sign_out.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace corvela::test {
namespace {

bool closeTo(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

// As the application runs: the window holds the interface, and the theme sits on the
// interface, not on the window. Dialogs, menus and lists opened over it must still
// wear the theme, with rounded corners that show what lies behind them.
class DialogPicturesTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(1280, 800);
        auto *layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        interface_ = buildGallery(galleryPalette(GetParam())).release();
        layout->addWidget(interface_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        accent_ = desktopThemeAt(interface_)->accent.normal;
    }

    // A rounded window whose corners are cut away, so no window corner shows behind it.
    static void expectRoundedCorners(QWidget *popup, const std::string &what) {
        EXPECT_TRUE(popup->testAttribute(Qt::WA_TranslucentBackground)) << what;
        const QRegion mask = popup->mask();
        EXPECT_FALSE(mask.contains(QPoint(0, 0))) << what;
        EXPECT_FALSE(mask.contains(QPoint(popup->width() - 1, popup->height() - 1))) << what;
        EXPECT_TRUE(mask.contains(popup->rect().center())) << what;
    }

    template <typename T>
    void checkDialog(const QString &name, QCoro::Task<T> task) {
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; })) << name.toStdString();
        QDialog *dialog = openDialog();
        QTest::qWait(30);
        expectRoundedCorners(dialog, name.toStdString());
        // The primary button wears the shop's accent, as on the pages.
        QPushButton *primary = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->property("role").toString() == QLatin1String("filled")) primary = b;
        ASSERT_NE(primary, nullptr) << name.toStdString();
        const QImage button = primary->grab().toImage();
        EXPECT_TRUE(closeTo(button.pixelColor(8, button.height() / 2), accent_))
            << name.toStdString() << " " << button.pixelColor(8, button.height() / 2).name().toStdString();
        EXPECT_TRUE(saveGrab(window_.get(), galleryPicture(QStringLiteral("dialog-%1-%2.png").arg(name, GetParam()))));
        dialog->reject();
        runTask(std::move(task));
    }

    std::unique_ptr<QWidget> window_;
    QWidget *interface_ = nullptr;
    QColor accent_;
};

TEST_P(DialogPicturesTest, EveryDialogWearsTheTheme) {
    Order order;
    order.id = QStringLiteral("TR-1A2B3C4D");
    Customer ama;
    ama.id = QStringLiteral("CUS-00000001");
    ama.name = QStringLiteral("Ama Mensah");
    ama.phone = QStringLiteral("024 555 0192");
    order.customer = ama;
    order.amount = 78;
    order.amountPaid = 30;
    QWidget *place = findByName(interface_, QStringLiteral("galleryAmount"));
    checkDialog(QStringLiteral("payment"), desk::showPaymentDialog(place, order));
    checkDialog(QStringLiteral("customer"), desk::showCustomerDialog(place, std::nullopt));
    checkDialog(QStringLiteral("branch"), desk::showBranchDialog(place, std::nullopt));
    checkDialog(QStringLiteral("early-leave"), desk::askEarlyLeaveReason(place));
    checkDialog(QStringLiteral("sign-out"), desk::confirm(place, QStringLiteral("Sign out?"), desk::signOutMessage(3),
                                                          QStringLiteral("Sign out"), false));
}

TEST_P(DialogPicturesTest, MenusAndSuggestionsWearTheTheme) {
    // A text box's own menu, a menu with a submenu, and the suggestion list.
    auto *box = findByName<QLineEdit>(interface_, QStringLiteral("galleryAmount"));
    QMenu *standard = box->createStandardContextMenu();
    standard->popup(window_->mapToGlobal(QPoint(420, 260)));
    ASSERT_TRUE(waitUntil([&] { return standard->isVisible(); }));
    expectRoundedCorners(standard, "text box menu");
    EXPECT_TRUE(saveGrab(window_.get(), galleryPicture(QStringLiteral("menu-textbox-%1.png").arg(GetParam()))));
    standard->close();
    delete standard;

    auto *menu = new desk::MenuFlyout(interface_);
    menu->addAction(QStringLiteral("Copy order number"));
    QMenu *status = menu->addMenu(QStringLiteral("Change status"));
    status->addAction(QStringLiteral("Washing"));
    status->addAction(QStringLiteral("Ready"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"));
    menu->showAt(window_->mapToGlobal(QPoint(700, 300)));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    status->popup(menu->mapToGlobal(QPoint(menu->width() - 4, 4)));
    ASSERT_TRUE(waitUntil([&] { return status->isVisible(); }));
    expectRoundedCorners(menu, "menu");
    expectRoundedCorners(status, "submenu");
    EXPECT_TRUE(saveGrab(window_.get(), galleryPicture(QStringLiteral("menu-submenu-%1.png").arg(GetParam()))));
    status->close();
    menu->close();

    auto *suggest = findByName<desk::AutoSuggestBox>(interface_, QStringLiteral("gallerySuggest"));
    suggest->setFocus();
    QTest::keyClicks(suggest, QStringLiteral("a"));
    QAbstractItemView *list = suggest->completer()->popup();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    QTest::qWait(30);
    expectRoundedCorners(list, "suggestions");
    // Outlined in the theme's line colour, not the platform's grey frame.
    const QImage shown = list->grab().toImage();
    EXPECT_TRUE(closeTo(shown.pixelColor(shown.width() / 2, 0), desk::kLine))
        << shown.pixelColor(shown.width() / 2, 0).name(QColor::HexArgb).toStdString();
    // The completer keeps its list out of the window's family: laid over by hand.
    QImage picture = grabWithPopups(window_.get());
    QPainter(&picture).drawImage(list->mapToGlobal(QPoint(0, 0)) - window_->mapToGlobal(QPoint(0, 0)), shown);
    EXPECT_TRUE(picture.save(galleryPicture(QStringLiteral("suggestions-%1.png").arg(GetParam()))));
    list->hide();
}

INSTANTIATE_TEST_SUITE_P(Palettes, DialogPicturesTest, ::testing::Values("forest", "slate"));

} // namespace
} // namespace corvela::test
