/*
 * Puts the shared desktop controls in one window and looks at them twice: as pictures for a person
 * and as a walk with the Tab key. The first test builds the window once for each palette and saves
 * it with a toast, with a question over it and with a menu open. The second goes from control to
 * control by keyboard and compares pictures of the same control with and without the focus. Both
 * wait until the window is exposed before they set the focus or grab anything.
 */
#include "gallery.h"
#include "run_task.h"
#include "ui_test.h"

#include "desktop/controls/confirm.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/controls/toast.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace corvela::test {
namespace {

// Every control in both palettes, grabbed to PNG for a person to compare with the
// reference pictures; the test itself checks that the pictures were written.
TEST(GalleryTest, EveryControlInForestAndSlate) {
    // The scale is a static setting that outlives the windows, so the end of the test puts 1.0
    // back for whatever runs next in this process.
    desk::ToastTimings::setScale(0.01);
    for (const QString &id : {QStringLiteral("forest"), QStringLiteral("slate")}) {
        auto window = buildGallery(galleryPalette(id));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kHangDeadlineMs));
        // The focus is placed before the grab, so the picture includes a control with its focus
        // mark.
        findByName<QLineEdit>(window.get(), QStringLiteral("galleryAmount"))->setFocus();
        desk::showToast(window.get(), QStringLiteral("ORD-1A2B3C4D saved for Ama Mensah, GH\u20B5 48.00 paid."));
        ASSERT_TRUE(waitForToast(window.get()));
        EXPECT_EQ(window->size(), QSize(1280, 800));
        EXPECT_TRUE(saveGrab(window.get(), galleryPicture(QStringLiteral("gallery-%1.png").arg(id))));

        // The same window with a question open over it, and a menu at the pointer.
        auto task = desk::confirm(window.get(), QStringLiteral("Delete order?"),
                                  QStringLiteral("ORD-1A2B3C4D and its payments go for good."), QStringLiteral("Delete"),
                                  true);
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
        EXPECT_TRUE(saveGrab(window.get(), galleryPicture(QStringLiteral("dialog-%1.png").arg(id))));
        pressKeyOnFocus(Qt::Key_Escape);
        // Escape answers no, so the task finishes with false. It is run to its end only after the
        // key press, because until then the question has no answer.
        EXPECT_FALSE(runTask(std::move(task)));

        auto *menu = new desk::MenuFlyout(window.get());
        menu->addAction(QStringLiteral("Copy order number"));
        menu->addAction(QStringLiteral("Print receipt"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("Delete"));
        menu->showAt(window->mapToGlobal(QPoint(700, 300)));
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        EXPECT_TRUE(saveGrab(window.get(), galleryPicture(QStringLiteral("menu-%1.png").arg(id))));
        menu->close();
    }
    desk::ToastTimings::setScale(1.0);
}

// Tab walks the controls in reading order, and each shows a focus mark that differs
// from its unfocused look.
TEST(GalleryTest, TabReachesEveryControlInOrderWithAVisibleFocusMark) {
    auto window = buildGallery(ShopAppearance::defaultAppearance());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kHangDeadlineMs));
    const QStringList expected{QStringLiteral("galleryAmount"), QStringLiteral("gallerySuggest"),
                               QStringLiteral("galleryPassword"), QStringLiteral("galleryDate"),
                               QStringLiteral("galleryToggle"), QStringLiteral("galleryCancel"),
                               QStringLiteral("gallerySave")};
    QWidget *first = findByName(window.get(), expected.first());
    first->setFocus();
    QStringList seen;
    // Forty presses bound the walk: a control that Tab does not reach gives a short list instead
    // of an endless loop. Focus stops with other names are passed over, and a name counts once, at
    // its first visit.
    for (int i = 0; i < 40 && seen.size() < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        if (expected.contains(focus->objectName()) && !seen.contains(focus->objectName())) {
            seen << focus->objectName();
            const QImage focused = focus->grab().toImage();
            focus->clearFocus();
            const QImage plain = focus->grab().toImage();
            // The focus goes back before the next Tab, which moves on from the widget that has it.
            // Without this the walk would lose its place after the unfocused picture.
            focus->setFocus(Qt::TabFocusReason);
            EXPECT_NE(focused, plain) << focus->objectName().toStdString();
        }
        pressKeyOnFocus(Qt::Key_Tab);
    }
    // Comparing whole lists checks the order as well as the presence of each name.
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace corvela::test
