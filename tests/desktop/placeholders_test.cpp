#include "ui_test.h"

#include "ui/order_status_pill.h"
#include "ui/shimmer.h"
#include "ui/skeleton_box.h"
#include "ui/skeletons.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

namespace corvela::test {
namespace {

QList<SkeletonBox *> boxes(QWidget *w) { return w->findChildren<SkeletonBox *>(); }

TEST(PlaceholdersTest, ListOfCardsAndListOfRows) {
    SkeletonList empty(0);
    EXPECT_TRUE(boxes(&empty).isEmpty());

    SkeletonList cards(3, true, {}, true);
    cards.resize(400, cards.sizeHint().height());
    cards.show();
    const auto cardBoxes = boxes(&cards);
    ASSERT_EQ(cardBoxes.size(), 3);
    for (SkeletonBox *b : cardBoxes) EXPECT_EQ(b->height(), 88);
    const int gap = cardBoxes[1]->mapTo(&cards, QPoint()).y() - cardBoxes[0]->mapTo(&cards, QPoint(0, 88)).y();
    EXPECT_EQ(gap, 12);

    SkeletonList rows(2, false, {}, true);
    rows.resize(400, rows.sizeHint().height());
    rows.show();
    const auto tiles = rows.findChildren<SkeletonListTile *>();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[1]->y() - tiles[0]->geometry().bottom() - 1, 4);
    for (SkeletonListTile *t : tiles) {
        int circles = 0, trailing = 0;
        for (SkeletonBox *b : boxes(t)) {
            if (b->isCircle()) {
                ++circles;
                EXPECT_EQ(b->size(), QSize(44, 44));
            }
            if (b->width() == 56 && b->height() == 14) ++trailing;
        }
        EXPECT_EQ(circles, 1);
        EXPECT_EQ(trailing, 1);
    }
}

TEST(PlaceholdersTest, CircleIgnoresTheWidth) {
    SkeletonBox circle(200.0, 44, 8, true);
    EXPECT_EQ(circle.size(), QSize(44, 44));
    SkeletonBox bar(std::nullopt, 12, 8);
    EXPECT_EQ(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(PlaceholdersTest, FormFieldsAndOneLoadingElement) {
    SkeletonForm form(4);
    form.resize(400, 600);
    form.show();
    EXPECT_EQ(boxes(&form).size(), 8);
    EXPECT_TRUE(form.findChild<QWidget *>(QStringLiteral("skeleton-form")));
    EXPECT_EQ(form.findChildren<Shimmer *>().size(), 1);
    EXPECT_EQ(form.shimmer()->accessibleName(), QStringLiteral("Loading"));
    for (SkeletonBox *b : boxes(&form)) EXPECT_TRUE(b->accessibleName().isEmpty());
}

TEST(PlaceholdersTest, ColoursFollowTheThemeAndReducedMotionStandsStill) {
    SkeletonList light(2, true, {}, true);
    EXPECT_EQ(light.shimmer()->baseColor(), QColor(0xE8, 0xE6, 0xE3));
    EXPECT_EQ(light.shimmer()->highlightColor(), QColor(0xF7, 0xF6, 0xF4));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x12, 0x12, 0x12));
    light.setPalette(dark);
    EXPECT_EQ(light.shimmer()->baseColor(), QColor(0x2C, 0x2C, 0x2C));
    EXPECT_EQ(light.shimmer()->highlightColor(), QColor(0x3D, 0x3D, 0x3D));

    Shimmer::setReducedMotion(true);
    SkeletonList still(2, true, {}, true);
    still.resize(300, still.sizeHint().height());
    still.show();
    QTest::qWait(20);
    EXPECT_FALSE(still.shimmer()->isAnimating());
    const QImage img = still.grab().toImage();
    EXPECT_EQ(img.pixelColor(150, 44), QColor(0xE8, 0xE6, 0xE3));
    Shimmer::setReducedMotion(false);

    SkeletonList moving(2, true, {}, true);
    moving.show();
    EXPECT_TRUE(moving.shimmer()->isAnimating());
    moving.hide();
    EXPECT_FALSE(moving.shimmer()->isAnimating());
}

TEST(PlaceholdersTest, SweepBrightensTheBandOnly) {
    SkeletonList list(1, true, {}, true);
    list.resize(400, list.sizeHint().height());
    list.show();
    list.shimmer()->setPhase(0.5); // band centred
    const QImage img = list.grab().toImage();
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
    EXPECT_EQ(img.pixelColor(4, img.height() / 2), QColor(0xDC, 0xE8, 0xD2));
    bool hasText = false;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, img.height() / 2) == QColor(0x36, 0x5A, 0x3A)) hasText = true;
    EXPECT_TRUE(hasText);
    EXPECT_EQ(pill.accessibleName(), QStringLiteral("Ready"));
}

} // namespace
} // namespace corvela::test
