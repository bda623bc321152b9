/*
 * Drives the business profile form by keyboard and mouse and compares three places: what the page
 * shows, what AppData has stored and what is queued for or received by the fake server. A test
 * usually stores a profile, opens the page, retypes fields and saves. Input that fails a check
 * appears in the error bar on the page, while the outcome of an attempted write appears as a
 * toast. The tests also cover a page opened before a profile exists and a database that refuses
 * the write.
 */
#include "settings_fixture.h"

#include "desktop/controls/number_box.h"
#include "desktop/pages/settings/business_profile_area.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace corvela;
using namespace corvela::test;

namespace {

// The helpers look controls up by object name in the current window, so the page must be open
// before they are used. Controls are looked up anew each time because openPage replaces the
// window.
class BusinessProfileTest : public SettingsTest {
protected:
    // Replaces a text box's contents by typing, as the owner would.
    void retype(const QString &name, const QString &text) {
        auto *edit = find<QLineEdit>(name);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(edit);
        edit->setFocus();
        // Selecting everything and deleting it empties the box even when the new text is empty and
        // nothing is typed afterwards.
        pressKey(edit, Qt::Key_A, Qt::ControlModifier);
        pressKey(edit, Qt::Key_Delete);
        typeText(edit, text);
    }
    void saveProfile() { click(find<QPushButton>(QStringLiteral("saveProfile"))); }
    desk::InfoBar *errorBar() { return find<desk::InfoBar>(QStringLiteral("profileError")); }
    // A hidden bar counts as no error, so comparing with nullopt means that the owner sees no
    // message, whatever text the bar still holds.
    std::optional<QString> shownError() {
        desk::InfoBar *bar = errorBar();
        return bar && bar->isVisible() ? std::optional(bar->message()) : std::nullopt;
    }
};

TEST_F(BusinessProfileTest, TaxRatesAreStoredAsFractionsOrRefused) {
    struct Case {
        const char *typed;
        std::optional<double> stored; // none: refused with the tax message
    };
    // A percentage is divided by 100, so 12.5 is stored as 0.125. The upper limit of 50 is
    // included and 50.01 is refused; 12.345 is refused although it is in range, and an empty box
    // counts as zero.
    const QList<Case> cases{{"12.5", 0.125}, {"0", 0.0},          {"50", 0.5},          {"50.01", std::nullopt},
                            {"12.345", std::nullopt}, {"-1", std::nullopt}, {"", 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each round starts again from a rate of 0.15 and a new window. The refused cases compare
        // with that rate, and no toast or message is carried over from the round before.
        storeProfile(storedProfile());
        openPage();
        retype(QStringLiteral("taxRate"), QString::fromUtf8(c.typed));
        // Return is pressed in the box before saving here, while the save after the loop goes
        // straight from typing to the button.
        pressKey(find(QStringLiteral("taxRate")), Qt::Key_Return);
        saveProfile();
        if (c.stored) {
            expectToast(QStringLiteral("Business profile saved."));
            EXPECT_DOUBLE_EQ(AppData::shop().shop()->taxRate, *c.stored);
            EXPECT_EQ(shownError(), std::nullopt);
        } else {
            // The message may take a moment to appear, so the test waits for it before comparing
            // its text.
            ASSERT_TRUE(waitUntil([&] { return shownError().has_value(); }));
            EXPECT_EQ(shownError(), desk::BusinessProfileArea::kTaxMessage);
            EXPECT_DOUBLE_EQ(AppData::shop().shop()->taxRate, 0.15) << "nothing saved";
            EXPECT_TRUE(toastTexts().isEmpty());
        }
    }
    // The last saved rate travels to the server as a fraction.
    retype(QStringLiteral("taxRate"), QStringLiteral("12.5"));
    saveProfile();
    expectToast(QStringLiteral("Business profile saved."));
    // The queued operation is checked before drain sends it; after that the fake server's copy is
    // the one to look at.
    ASSERT_EQ(lastOp().domain, QStringLiteral("shop"));
    drain();
    EXPECT_DOUBLE_EQ(shop().profile["taxRate"].get<double>(), 0.125);
    EXPECT_EQ(shop().profile["shopName"], "Sparkle Laundry");
}

TEST_F(BusinessProfileTest, AStoredRateOpensAsAPercentageAndAnUnknownTypeAsTheFirst) {
    ShopProfile p = storedProfile();
    // 0.175 times 100 is 17.5, shown with two decimals as 17.50. Saving without an edit must bring
    // back 0.175, so the conversion may not lose anything on the way.
    p.taxRate = 0.175;
    // This type is not in the list, so the box shows its first entry. Saving then stores that
    // entry, although the owner never touched the box.
    p.businessType = QStringLiteral("Laundromat");
    storeProfile(p);
    openPage();
    auto *tax = find<desk::NumberBox>(QStringLiteral("taxRate"));
    EXPECT_EQ(tax->value(), std::optional(17.5));
    EXPECT_EQ(tax->text(), "17.50");
    EXPECT_EQ(find<QComboBox>(QStringLiteral("businessType"))->currentText(), "Laundry & Dry Cleaning");
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("shopName"))->text(), "Sparkle Laundry");
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("openingHours"))->placeholderText(), "e.g. 06:00 \u2013 22:00");
    saveProfile();
    expectToast(QStringLiteral("Business profile saved."));
    EXPECT_EQ(AppData::shop().shop()->businessType, "Laundry & Dry Cleaning");
    EXPECT_DOUBLE_EQ(AppData::shop().shop()->taxRate, 0.175);

    // Choosing a type from the list stores it.
    auto *type = find<QComboBox>(QStringLiteral("businessType"));
    type->setFocus();
    // One step down from the first entry reaches the second, Wash & Fold.
    pressKey(type, Qt::Key_Down);
    saveProfile();
    expectToast(QStringLiteral("Business profile saved."));
    EXPECT_EQ(AppData::shop().shop()->businessType, "Wash & Fold");
}

TEST_F(BusinessProfileTest, ChecksRunInOrderAndOnlyASuccessfulSaveClearsTheMessage) {
    storeProfile(storedProfile());
    openPage();
    // Three fields are wrong at once and are then corrected one at a time, so each save reveals
    // the next check: name, then email, then tax rate. A name of spaces alone counts as missing.
    retype(QStringLiteral("shopName"), QStringLiteral("   "));
    retype(QStringLiteral("email"), QStringLiteral("a"));
    retype(QStringLiteral("taxRate"), QStringLiteral("60"));
    saveProfile();
    EXPECT_EQ(shownError(), "Enter the shop name.");
    EXPECT_EQ(errorBar()->title(), "Check the details");

    retype(QStringLiteral("shopName"), QStringLiteral("  Sparkle Two  "));
    EXPECT_EQ(shownError(), "Enter the shop name.") << "editing does not clear the message";
    saveProfile();
    EXPECT_EQ(shownError(), "Enter a valid email or leave it empty.");

    retype(QStringLiteral("email"), QStringLiteral("@"));
    saveProfile();
    EXPECT_EQ(shownError(), desk::BusinessProfileArea::kTaxMessage) << "any text with @ passes";
    // After three refused saves neither the stored profile nor the queue has changed.
    EXPECT_EQ(AppData::shop().shop()->shopName, "Sparkle Laundry");
    EXPECT_TRUE(ops().empty());

    retype(QStringLiteral("email"), QString());
    retype(QStringLiteral("taxRate"), QStringLiteral("7.5"));
    saveProfile();
    expectToast(QStringLiteral("Business profile saved."));
    EXPECT_EQ(shownError(), std::nullopt);
    const ShopProfile saved = *AppData::shop().shop();
    EXPECT_EQ(saved.shopName, "Sparkle Two") << "texts are trimmed";
    EXPECT_EQ(saved.email, "");
    EXPECT_DOUBLE_EQ(saved.taxRate, 0.075);
    // The owner's name was not edited, so the save must carry it over unchanged.
    EXPECT_EQ(saved.ownerName, "Ama Mensah");
}

TEST_F(BusinessProfileTest, WithoutAStoredProfileSavingDoesNothing) {
    openPage();
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("shopName"))->text(), "");
    EXPECT_EQ(find<desk::NumberBox>(QStringLiteral("taxRate"))->value(), std::optional(0.0));
    retype(QStringLiteral("shopName"), QStringLiteral("New Shop"));
    saveProfile();
    // The pause gives a write or toast that should not happen the time to show up. Without it the
    // checks below could pass too early.
    clearToasts(60);
    EXPECT_FALSE(AppData::shop().shop());
    EXPECT_EQ(shownError(), std::nullopt);
    EXPECT_TRUE(ops().empty());
}

TEST_F(BusinessProfileTest, AProfileArrivingLaterFillsTheUntouchedFieldsAndIsNeverWipedByThem) {
    openPage();
    // This edit is made while no profile is stored, which marks the field as the owner's before
    // the other values arrive.
    retype(QStringLiteral("ownerName"), QStringLiteral("Kofi Boateng"));
    // The refresher brings the server's profile while the page is open.
    storeProfile(storedProfile());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("shopName"))->text(), "Sparkle Laundry");
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("ownerName"))->text(), "Kofi Boateng") << "typed text stays";
    EXPECT_EQ(find<QComboBox>(QStringLiteral("businessType"))->currentText(), "Wash & Fold");
    EXPECT_EQ(find<desk::NumberBox>(QStringLiteral("taxRate"))->value(), std::optional(15.0));
    saveProfile();
    expectToast(QStringLiteral("Business profile saved."));
    // The expectation is the stored profile with only the typed name replaced, so an empty,
    // untouched box that overwrote a stored value would show up as a difference.
    ShopProfile expected = storedProfile();
    expected.ownerName = QStringLiteral("Kofi Boateng");
    EXPECT_EQ(*AppData::shop().shop(), expected);
}

TEST_F(BusinessProfileTest, AFailedWriteShowsItsTextAndNoConfirmation) {
    storeProfile(storedProfile());
    openPage();
    // The triggers come after the profile is stored, or that write would be refused too. One
    // covers updates and the other inserts, so the save fails whichever statement it uses, and the
    // text given to RAISE becomes the database error.
    sql(QStringLiteral("CREATE TRIGGER refuse_profile BEFORE UPDATE ON shop_profile_table "
                       "BEGIN SELECT RAISE(ABORT, 'profile refused'); END"));
    sql(QStringLiteral("CREATE TRIGGER refuse_new_profile BEFORE INSERT ON shop_profile_table "
                       "BEGIN SELECT RAISE(ABORT, 'profile refused'); END"));
    retype(QStringLiteral("shopName"), QStringLiteral("Renamed"));
    saveProfile();
    // The toast belongs to the window and is deleted by clearToasts, so its title and message are
    // read before that call.
    desk::InfoBar *toast = waitForAnyToast();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title(), desk::toastTitle(desk::ToastSeverity::Error));
    EXPECT_TRUE(toast->message().contains(QStringLiteral("profile refused"))) << toast->message().toStdString();
    clearToasts(60);
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Business profile saved.")));
    EXPECT_EQ(AppData::shop().shop()->shopName, "Sparkle Laundry") << "the stored profile is shown again";
    EXPECT_TRUE(ops().empty());
}

} // namespace
