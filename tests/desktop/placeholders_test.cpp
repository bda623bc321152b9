/*
 * Builds the loading placeholders and the order status pill as real widgets, then checks them by
 * child geometry, accessible names and pixels sampled from a grab. The reduced motion setting
 * reaches Shimmer through a static setter, so it is shared by the whole process and a test that
 * turns it on has to turn it off again. The desktop tests write settings files into a temporary
 * folder and follow them from the reader to the shimmer. One of them also changes environment
 * variables and restores them before its first expectation.
 */
#include "ui_test.h"

#include "ui/order_status_pill.h"
#include "ui/reduced_motion.h"
#include "ui/shimmer.h"
#include "ui/skeleton_box.h"
#include "ui/skeletons.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace corvela::test {
namespace {

// The search is recursive, so boxes nested inside list tiles are found too. The pointers belong to
// the widget and must not outlive it.
QList<SkeletonBox *> boxes(QWidget *w) { return w->findChildren<SkeletonBox *>(); }

TEST(PlaceholdersTest, ListOfCardsAndListOfRows) {
    SkeletonList empty(0);
    EXPECT_TRUE(boxes(&empty).isEmpty());

    SkeletonList cards(3, true, {}, true);
    // The shrink-wrapped list reports the height of its content, so taking the hint gives the
    // cards their full height.
    cards.resize(400, cards.sizeHint().height());
    cards.show();
    const auto cardBoxes = boxes(&cards);
    ASSERT_EQ(cardBoxes.size(), 3);
    for (SkeletonBox *b : cardBoxes) EXPECT_EQ(b->height(), 88);
    // Both points are mapped into the list's coordinates, because a box's own y is relative to its
    // parent. With the first card at y 0, its lower edge maps to 88 and a second card at 100 gives
    // a gap of 12.
    const int gap = cardBoxes[1]->mapTo(&cards, QPoint()).y() - cardBoxes[0]->mapTo(&cards, QPoint(0, 88)).y();
    EXPECT_EQ(gap, 12);

    SkeletonList rows(2, false, {}, true);
    rows.resize(400, rows.sizeHint().height());
    rows.show();
    const auto tiles = rows.findChildren<SkeletonListTile *>();
    ASSERT_EQ(tiles.size(), 2);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. For a
    // tile at 0 with height 64 it is 63, so a next tile at 68 gives 68 - 63 - 1 = 4.
    EXPECT_EQ(tiles[1]->y() - tiles[0]->geometry().bottom() - 1, 4);
    for (SkeletonListTile *t : tiles) {
        int circles = 0, trailing = 0;
        for (SkeletonBox *b : boxes(t)) {
            if (b->isCircle()) {
                ++circles;
                EXPECT_EQ(b->size(), QSize(44, 44));
            }
            // The trailing bar has no name to search for, so its exact size identifies it. Another
            // bar of 56 by 14 in the tile would break the count.
            if (b->width() == 56 && b->height() == 14) ++trailing;
        }
        EXPECT_EQ(circles, 1);
        EXPECT_EQ(trailing, 1);
    }
}

TEST(PlaceholdersTest, CircleIgnoresTheWidth) {
    // The width of 200 is passed on purpose: for a circle the height sets both sides.
    SkeletonBox circle(200.0, 44, 8, true);
    EXPECT_EQ(circle.size(), QSize(44, 44));
    // Without a width the bar has to grow with its layout, which the Expanding policy allows.
    SkeletonBox bar(std::nullopt, 12, 8);
    EXPECT_EQ(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(PlaceholdersTest, FormFieldsAndOneLoadingElement) {
    SkeletonForm form(4);
    form.resize(400, 600);
    form.show();
    // Each of the four fields accounts for two boxes.
    EXPECT_EQ(boxes(&form).size(), 8);
    EXPECT_TRUE(form.findChild<QWidget *>(QStringLiteral("skeleton-form")));
    // One shimmer serves the whole form, so assistive technology meets a single "Loading" element.
    // A name on the boxes would make it announce each of them as well.
    EXPECT_EQ(form.findChildren<Shimmer *>().size(), 1);
    EXPECT_EQ(form.shimmer()->accessibleName(), QStringLiteral("Loading"));
    for (SkeletonBox *b : boxes(&form)) EXPECT_TRUE(b->accessibleName().isEmpty());
}

TEST(PlaceholdersTest, ColoursFollowTheThemeAndReducedMotionStandsStill) {
    SkeletonList light(2, true, {}, true);
    EXPECT_EQ(light.shimmer()->baseColor(), QColor(0xE8, 0xE6, 0xE3));
    EXPECT_EQ(light.shimmer()->highlightColor(), QColor(0xF7, 0xF6, 0xF4));
    // Only the window colour is changed, and the shimmer is read right after setPalette, so the
    // switch must work without an event loop pass and on a list that is not shown.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x12, 0x12, 0x12));
    light.setPalette(dark);
    EXPECT_EQ(light.shimmer()->baseColor(), QColor(0x2C, 0x2C, 0x2C));
    EXPECT_EQ(light.shimmer()->highlightColor(), QColor(0x3D, 0x3D, 0x3D));

    // Set before the list is built and reset below. Left on, it would also stop the moving list at
    // the end and placeholders in later tests.
    Shimmer::setReducedMotion(true);
    SkeletonList still(2, true, {}, true);
    still.resize(300, still.sizeHint().height());
    still.show();
    QTest::qWait(20);
    EXPECT_FALSE(still.shimmer()->isAnimating());
    const QImage img = still.grab().toImage();
    // The point is the middle of the first card: half of the width of 300 and half of the card
    // height of 88. An exact base colour there means that no highlight is drawn over it.
    EXPECT_EQ(img.pixelColor(150, 44), QColor(0xE8, 0xE6, 0xE3));
    Shimmer::setReducedMotion(false);

    SkeletonList moving(2, true, {}, true);
    moving.show();
    EXPECT_TRUE(moving.shimmer()->isAnimating());
    moving.hide();
    EXPECT_FALSE(moving.shimmer()->isAnimating());
}

// A list that fills its space scrolls also when its rows fit; a shrink-wrapped one does not.
TEST(PlaceholdersTest, AFillingListAlwaysScrolls) {
    SkeletonList filling(2);
    // The height is far more than two rows need, so a scroll range above zero cannot come from
    // overflowing content.
    filling.resize(400, 700);
    filling.show();
    // The scroll bar's maximum is only meaningful once the layout has run.
    QCoreApplication::processEvents();
    ASSERT_NE(filling.scrollArea(), nullptr);
    EXPECT_GT(filling.scrollArea()->verticalScrollBar()->maximum(), 0);
    SkeletonList wrapped(2, false, {}, true);
    EXPECT_EQ(wrapped.scrollArea(), nullptr);
    EXPECT_TRUE(wrapped.findChildren<QScrollArea *>().isEmpty());
}

// The desktop's animation switch as its settings files write it.
TEST(PlaceholdersTest, TheDesktopsAnimationSwitchIsRead) {
    // An empty file name means that no settings file is written. The expected value has three
    // outcomes, since a desktop that says nothing differs from one that turns animations off.
    struct Case {
        const char *name;
        QString file;
        QByteArray text;
        std::optional<bool> animations;
    };
    const Case cases[] = {
        {"nothing written", {}, {}, std::nullopt},
        {"KDE speed zero", QStringLiteral("kdeglobals"), "[KDE]\nAnimationDurationFactor=0\n", false},
        {"KDE slow", QStringLiteral("kdeglobals"), "[KDE]\nAnimationDurationFactor=0.5\n", true},
        {"KDE file without the key", QStringLiteral("kdeglobals"), "[General]\nColorScheme=Breeze\n", std::nullopt},
        {"GTK 3 off", QStringLiteral("gtk-3.0/settings.ini"), "[Settings]\ngtk-enable-animations=false\n", false},
        {"GTK 3 off as a number", QStringLiteral("gtk-3.0/settings.ini"), "[Settings]\ngtk-enable-animations=0\n", false},
        {"GTK 4 on", QStringLiteral("gtk-4.0/settings.ini"), "[Settings]\ngtk-enable-animations=true\n", true},
    };
    for (const Case &c : cases) {
        // A new folder for each case keeps one case's file from answering for the next.
        QTemporaryDir dir;
        if (!c.file.isEmpty()) {
            // Opening a file does not create its folder, so gtk-3.0 or gtk-4.0 must exist first.
            // For kdeglobals the parent is the temporary folder itself.
            QDir(dir.path()).mkpath(QFileInfo(dir.filePath(c.file)).path());
            // The file object ends with this block, which closes it and writes out its buffer
            // before the settings are read below.
            QFile f(dir.filePath(c.file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
            f.write(c.text);
        }
        EXPECT_EQ(desktopAnimationsEnabled(dir.path()), c.animations) << c.name;
    }
}

// Animations turned off on the desktop: the platform asks for reduced motion and a
// placeholder built then stands still.
TEST(PlaceholdersTest, TheDesktopsAnimationsOffStopTheShimmer) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("gtk-3.0"));
    QFile f(dir.filePath(QStringLiteral("gtk-3.0/settings.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\ngtk-enable-animations=false\n");
    // This file object lives until the end of the test, so it is closed by hand to get the text on
    // disk before it is read.
    f.close();
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The restore below relies on that difference.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME"), oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    // The real settings folder, here the temporary one, rather than the tests' own.
    QStandardPaths::setTestModeEnabled(false);
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    const bool reduced = platformReducedMotion();
    // This folder is never created, so there is no settings file to find in it.
    qputenv("XDG_CONFIG_HOME", QByteArray(dir.path().toUtf8() + "/none"));
    const bool unsaid = platformReducedMotion();
    QStandardPaths::setTestModeEnabled(true);
    if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
    // No else is needed: the variable was removed above, so one that was unset before is already
    // back in its old state.
    if (!oldDesktop.isNull()) qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    EXPECT_TRUE(reduced);
    EXPECT_FALSE(unsaid) << "no setting: motion on";

    Shimmer::setReducedMotion(reduced);
    SkeletonList still(2);
    still.show();
    QTest::qWait(20);
    EXPECT_FALSE(still.shimmer()->isAnimating());
    // The value is false here, which lets the next list move and also leaves the shared setting
    // off for later tests.
    Shimmer::setReducedMotion(unsaid);
    SkeletonList moving(2);
    moving.show();
    EXPECT_TRUE(moving.shimmer()->isAnimating());
}

TEST(PlaceholdersTest, SweepBrightensTheBandOnly) {
    SkeletonList list(1, true, {}, true);
    list.resize(400, list.sizeHint().height());
    list.show();
    list.shimmer()->setPhase(0.5); // band centred
    const QImage img = list.grab().toImage();
    // Both points lie halfway down the card, at 44 of 88. The first is the middle of the width of
    // 400, inside the band, and the second is far enough left to show the plain base colour.
    const QColor middle = img.pixelColor(200, 44), edge = img.pixelColor(4, 44);
    EXPECT_GT(middle.lightness(), edge.lightness());
    EXPECT_EQ(edge, QColor(0xE8, 0xE6, 0xE3));
}

TEST(OrderStatusPillTest, ReadyIsGreenOnPaleGreen) {
    OrderStatusPill pill(OrderStatus::Ready);
    pill.resize(pill.sizeHint());
    EXPECT_EQ(pill.font().pixelSize(), 12);
    EXPECT_EQ(pill.font().weight(), QFont::DemiBold);
    const QImage img = pill.grab().toImage();
    // Four pixels from the left is inside the pill but before its text, so this is pure
    // background.
    EXPECT_EQ(img.pixelColor(4, img.height() / 2), QColor(0xDC, 0xE8, 0xD2));
    bool hasText = false;
    // Smoothed glyph edges blend with the background, so only a fully covered pixel has the exact
    // text colour. One such pixel on the middle row is enough.
    for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, img.height() / 2) == QColor(0x36, 0x5A, 0x3A)) hasText = true;
    EXPECT_TRUE(hasText);
    EXPECT_EQ(pill.accessibleName(), QStringLiteral("Ready"));
}

} // namespace
} // namespace corvela::test
