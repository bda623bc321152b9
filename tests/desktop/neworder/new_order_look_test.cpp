/*
 * Stores a shop and a customer, fills the order form through typing and clicks, and saves pictures
 * of the window. The checks cover only whether each picture was saved, not how it looks.
 */
#include "new_order_fixture.h"

#include "features/settings/data/drift_shop_profile_repository.h"

#include <QDir>

namespace corvela::test {
namespace {

// The filled form, grabbed for a person to compare with the desktop's finish.
TEST_F(NewOrderTest, FilledFormPicture) {
    ShopProfile profile;
    profile.shopName = QStringLiteral("Clean Corner");
    profile.taxRate = 0.15;
    AppData::shop().save(profile, false);
    Customer ama = storeCustomer(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Mensah"), QStringLiteral("024 555 0192"));
    ama.outstandingBalance = 48;
    AppData::customers().update(ama, false);
    flush();
    openForm();
    chooseCustomer(QStringLiteral("Ama"));
    typeText(box(QStringLiteral("item-name-0")), QStringLiteral("Suit"));
    click(find(QStringLiteral("item-0-service-dryClean")));
    typeText(box(QStringLiteral("item-price-0")), QStringLiteral("45"));
    // The second item's boxes are looked up only after this click.
    click(find(QStringLiteral("add-item")));
    typeText(box(QStringLiteral("item-name-1")), QStringLiteral("Shirts"));
    click(find(QStringLiteral("item-1-service-ironing")));
    typeText(box(QStringLiteral("item-price-1")), QStringLiteral("30"));
    // The typed prices add up to 45 + 30 = 75 before any tax, so 50 is a part payment.
    typeText(box(QStringLiteral("paid-now")), QStringLiteral("50"));
    box(QStringLiteral("item-name-1"))->setFocus();
    const QString dir = QStringLiteral(CORVELA_PICTURES_DIR);
    for (const QSize size : {QSize(1280, 800), QSize(1024, 800)}) {
        window->resize(size);
        // Runs the event loop so the resize is handled before the grab.
        QTest::qWait(50);
        EXPECT_TRUE(saveGrab(window.get(), dir + QStringLiteral("/new-order-form-%1.png").arg(size.width())));
    }
    saveKeys(); // an error on top, as the user sees it
    // Nothing is typed between this opening and the next save, unlike the first save, which
    // follows a filled form.
    openForm();
    saveKeys();
    window->resize(1024, 800);
    QTest::qWait(50);
    EXPECT_TRUE(saveGrab(window.get(), dir + QStringLiteral("/new-order-form-warning.png")));
}

} // namespace
} // namespace corvela::test
