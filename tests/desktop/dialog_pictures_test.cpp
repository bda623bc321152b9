/*
 * Opens dialogs, menus, lists, the calendar and the print dialog over the gallery, checks their
 * colours and rounded masks, and saves pictures of them. The whole set runs once for each palette
 * named at the end. Every test follows the same course: open something, wait until it is visible,
 * check it, save the picture, and close it before opening the next. Dialogs come from coroutine
 * tasks that stay suspended while the dialog is examined; rejecting the dialog lets the task go
 * on, and runTask carries it to its end.
 */
#include "gallery.h"
#include "run_task.h"
#include "ui_test.h"

#include "desktop/controls/auto_suggest_box.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/date_picker.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/attendance/early_leave_dialog.h"
#include "desktop/pages/branches/branch_dialog.h"
#include "desktop/pages/customers/customer_dialog.h"
#include "desktop/pages/orders/payment_dialog.h"
#include "desktop/shell/sign_out.h"
#include "features/receipts/receipt_printing.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace corvela::test {
namespace {

// Each channel may be off by up to 11, so a red of 184 matches 195 but not 196. Alpha is not
// compared.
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
        // release() gives up the gallery's ownership; addWidget below makes it a child of window_,
        // which deletes it from then on.
        interface_ = buildGallery(galleryPalette(GetParam())).release();
        layout->addWidget(interface_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kHangDeadlineMs));
        // Read from the interface, since window_ itself has no theme applied.
        accent_ = desktopThemeAt(interface_)->accent.normal;
    }

    // A rounded window whose corners are cut away, so no window corner shows behind it.
    static void expectRoundedCorners(QWidget *popup, const std::string &what) {
        EXPECT_TRUE(popup->testAttribute(Qt::WA_TranslucentBackground)) << what;
        const QRegion mask = popup->mask();
        // Mask points are in the popup's own coordinates, so the last pixel is at width - 1 and
        // height - 1. Only two opposite corners are sampled.
        EXPECT_FALSE(mask.contains(QPoint(0, 0))) << what;
        EXPECT_FALSE(mask.contains(QPoint(popup->width() - 1, popup->height() - 1))) << what;
        // A widget without a mask returns an empty region, which would pass both corner checks
        // above; this check is the one that rejects it.
        EXPECT_TRUE(mask.contains(popup->rect().center())) << what;
        // Without a compositor a pixel left translucent inside the mask shows dark: every
        // pixel the mask keeps must be painted in full.
        EXPECT_EQ(translucentPixelsInMask(popup), 0) << what;
    }

    // Expects a task that is already running: the call that makes the argument also starts the
    // coroutine, which opens the dialog. T differs between dialogs, and the result is dropped,
    // since only the looks matter here.
    template <typename T>
    void checkDialog(const QString &name, QCoro::Task<T> task) {
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; })) << name.toStdString();
        QDialog *dialog = openDialog();
        // Runs the event loop for a moment, so pending layout and paint events are handled before
        // the mask and the pixels are read.
        QTest::qWait(30);
        expectRoundedCorners(dialog, name.toStdString());
        holdForLooking();
        // The primary button wears the shop's accent, as on the pages.
        QPushButton *primary = nullptr;
        // The loop does not stop at the first match: with several filled buttons the last one
        // found is sampled.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->property("role").toString() == QLatin1String("filled")) primary = b;
        ASSERT_NE(primary, nullptr) << name.toStdString();
        // The sample is taken 8 pixels from the left edge at half height, away from the rounded
        // corners.
        const QImage button = primary->grab().toImage();
        EXPECT_TRUE(closeTo(button.pixelColor(8, button.height() / 2), accent_))
            << name.toStdString() << " " << button.pixelColor(8, button.height() / 2).name().toStdString();
        // The palette is part of the file name, as in dialog-payment-slate.png, so the second run
        // does not overwrite the first.
        EXPECT_TRUE(saveGrab(window_.get(), galleryPicture(QStringLiteral("dialog-%1-%2.png").arg(name, GetParam()))));
        // The task has to end before this method returns, because the next call examines whatever
        // openDialog() gives it.
        dialog->reject();
        runTask(std::move(task));
    }

    std::unique_ptr<QWidget> window_;
    // Owned by window_ through its layout; not to be deleted here.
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
    // Of 78 owed, 30 is paid, which leaves 48 open for the payment dialog.
    order.amount = 78;
    order.amountPaid = 30;
    // A field deep inside the gallery serves as the place, so each dialog has to find the theme
    // from there and not from the window.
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
    // Qt hands this menu to the caller, which is why it is deleted below after closing.
    QMenu *standard = box->createStandardContextMenu();
    // popup() returns at once, whereas exec() would hold the test in the menu's own event loop.
    standard->popup(window_->mapToGlobal(QPoint(420, 260)));
    ASSERT_TRUE(waitUntil([&] { return standard->isVisible(); }));
    expectRoundedCorners(standard, "text box menu");
    holdForLooking();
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
    // Opened by hand, without hovering, and laid 4 pixels over the menu's right edge. Both menus
    // stay open together so that one picture shows the pair.
    status->popup(menu->mapToGlobal(QPoint(menu->width() - 4, 4)));
    ASSERT_TRUE(waitUntil([&] { return status->isVisible(); }));
    expectRoundedCorners(menu, "menu");
    expectRoundedCorners(status, "submenu");
    holdForLooking();
    EXPECT_TRUE(saveGrab(window_.get(), galleryPicture(QStringLiteral("menu-submenu-%1.png").arg(GetParam()))));
    status->close();
    menu->close();

    auto *suggest = findByName<desk::AutoSuggestBox>(interface_, QStringLiteral("gallerySuggest"));
    suggest->setFocus();
    // Sent as key presses because a line edit's completer answers typing, not setText(). Both
    // gallery suggestions contain an "a".
    QTest::keyClicks(suggest, QStringLiteral("a"));
    QAbstractItemView *list = suggest->completer()->popup();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    QTest::qWait(30);
    expectRoundedCorners(list, "suggestions");
    holdForLooking();
    // Outlined in the theme's line colour, not the platform's grey frame.
    const QImage shown = list->grab().toImage();
    // The middle of the top pixel row lies on the outline, clear of the rounded corners.
    EXPECT_TRUE(closeTo(shown.pixelColor(shown.width() / 2, 0), desk::kLine))
        << shown.pixelColor(shown.width() / 2, 0).name(QColor::HexArgb).toStdString();
    // The completer keeps its list out of the window's family: laid over by hand.
    QImage picture = grabWithPopups(window_.get());
    // Subtracting the window's global origin turns the list's screen position into a place in the
    // picture: a list at (500, 420) over a window at (100, 50) is drawn at (400, 370). The
    // temporary painter ends with the statement, before the image is saved.
    QPainter(&picture).drawImage(list->mapToGlobal(QPoint(0, 0)) - window_->mapToGlobal(QPoint(0, 0)), shown);
    EXPECT_TRUE(picture.save(galleryPicture(QStringLiteral("suggestions-%1.png").arg(GetParam()))));
    list->hide();
}

TEST_P(DialogPicturesTest, DropDownListsAndTheCalendarAreRoundedPanelsWithoutStrips) {
    // Added to an interface that is already shown and placed in no layout, so it needs its own
    // geometry and an explicit show().
    auto *box = new QComboBox(interface_);
    box->addItems({QStringLiteral("Morning (08:00 AM - 12:00 PM)"), QStringLiteral("Afternoon (12:00 PM - 04:00 PM)"),
                   QStringLiteral("Evening (04:00 PM - 08:00 PM)")});
    box->setGeometry(420, 200, 300, 36);
    box->show();
    box->showPopup();
    // The item view sits inside a separate top-level popup; window() climbs to that panel, which
    // carries the mask.
    QWidget *popup = box->view()->window();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    QTest::qWait(30);
    expectRoundedCorners(popup, "drop-down");
    holdForLooking();
    // The items fill the panel: no strips above and below them.
    const QRect list(box->view()->mapTo(popup, QPoint(0, 0)), box->view()->size());
    EXPECT_LE(list.top(), 1);
    // QRect::bottom() is top + height - 1. In a panel 120 high, a list filling it ends at 119, and
    // 118 is the least accepted.
    EXPECT_GE(list.bottom(), popup->height() - 2);
    // The panel may overlap the box by one pixel at most: with a box 36 high it starts no higher
    // than 35 pixels below the box's top.
    EXPECT_GE(popup->mapToGlobal(QPoint(0, 0)).y(), box->mapToGlobal(QPoint(0, box->height())).y() - 1) << "below the box";
    QImage picture = grabWithPopups(window_.get());
    QPainter(&picture).drawImage(popup->mapToGlobal(QPoint(0, 0)) - window_->mapToGlobal(QPoint(0, 0)),
                                 popup->grab().toImage());
    EXPECT_TRUE(picture.save(galleryPicture(QStringLiteral("drop-down-%1.png").arg(GetParam()))));
    box->hidePopup();

    auto *date = findByName<desk::DatePicker>(interface_, QStringLiteral("galleryDate"));
    date->openCalendar();
    ASSERT_TRUE(waitUntil([&] { return date->flyout()->isVisible(); }));
    QTest::qWait(30);
    expectRoundedCorners(date->flyout(), "calendar");
    holdForLooking();
    EXPECT_TRUE(saveGrab(window_.get(), galleryPicture(QStringLiteral("calendar-%1.png").arg(GetParam()))));
    date->flyout()->hide();
}

TEST_P(DialogPicturesTest, ThePrintDialogWearsTheThemeOverTheDimmedWindowAndSaysTheReceiptsPaper) {
    // print() is given no parent widget, so the window is made active and the focus put inside the
    // interface before it is called.
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), kHangDeadlineMs));
    findByName(interface_, QStringLiteral("galleryAmount"))->setFocus();
    struct Case {
        QSizeF points;
        const char *text;
    };
    // A point is 1/72 inch: 227 / 72 * 25.4 is 80.08, shown as 80, and 279 points come to 98.4,
    // shown as 98.
    const Case cases[] = {{{227, 279}, "Receipt paper: 80 \u00D7 98 mm"}, {{162, 262}, "Receipt paper: 57 \u00D7 92 mm"}};
    for (const Case &c : cases) {
        // ExactMatch keeps the receipt's own size, where a fuzzy match could settle on a standard
        // page close to it.
        const QPageLayout format(QPageSize(c.points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                 QPageLayout::Portrait, QMarginsF(6, 6, 6, 6), QPageLayout::Point);
        // Set only by the render callback, so it shows that a cancelled dialog prints nothing.
        bool rendered = false;
        DialogReceiptPrinting printing;
        auto task = printing.print(QStringLiteral("Receipt TR-1"), format, [&](QPagedPaintDevice &) { rendered = true; });
        QPrintDialog *dialog = nullptr;
        // The dialog is reachable only as a visible top-level widget, since the test gets no
        // pointer to it from print().
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QPrintDialog *>(top); d && d->isVisible()) dialog = d;
            return dialog != nullptr;
        }));
        auto *paper = findByName<QLabel>(dialog, QStringLiteral("receiptPaper"));
        ASSERT_TRUE(paper);
        EXPECT_EQ(paper->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(paper->isVisible());
        QPushButton *print = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        const auto middle = [](QWidget *w) { return w->mapToGlobal(w->rect().center()); };
        // Centres less than half a button height apart count as the same row.
        EXPECT_LT(std::abs(middle(paper).y() - middle(print).y()), print->height() / 2) << "on the print button's row";
        EXPECT_LT(middle(paper).x(), middle(print).x());
        EXPECT_TRUE(findByName(window_.get(), QStringLiteral("dialogScrim")));
        holdForLooking();
        // The interface's theme, which the bare window does not carry.
        EXPECT_EQ(dialog->palette().color(QPalette::Window), interface_->palette().color(QPalette::Window));
        EXPECT_EQ(dialog->font().family(), interface_->font().family());
        EXPECT_EQ(dialog->styleSheet(), interface_->styleSheet());
        EXPECT_TRUE(saveGrab(window_.get(), galleryPicture(QStringLiteral("print-dialog-%1-%2.png")
                                                               .arg(qRound(c.points.width()))
                                                               .arg(GetParam()))));
        dialog->reject();
        runTask(std::move(task));
        EXPECT_FALSE(rendered);
        EXPECT_FALSE(findByName(window_.get(), QStringLiteral("dialogScrim")));
    }
}

// Each value goes to galleryPalette() as a preset id and also into the picture names.
INSTANTIATE_TEST_SUITE_P(Palettes, DialogPicturesTest, ::testing::Values("forest", "slate"));

} // namespace
} // namespace corvela::test
