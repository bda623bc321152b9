// The business profile screens: the tax rate as typed, the profile shown, the editor's
// load and save, and that only the owner's save is kept.

#include "settings_fixture.h"

#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_text_field.h"
#include "features/settings/views/business_profile_edit_view.h"
#include "features/settings/views/business_profile_view.h"
#include "phone_widgets/phone_drop_down.h"

#include <QPushButton>

using namespace corvela;
using namespace corvela::test;

namespace {

// Follows the business profile from typed tax text to the stored fraction. Two plain tests check
// the static converters between percent text and rate; the parameterised ones run per phone size
// on a signed-in app with a fake server. Most first give the device and the server the same
// profile, so that the refresh on opening changes nothing. They then drive the real fields and
// buttons and look at the page on show, the profile held by AppData::shop() and the operations
// queued under "shop".
TEST(TaxPercent, ReadsTypedPercentsByTheShopsRule) {
    // -1 is the answer for refused text, while empty or blank text counts as 0 percent. 50 passes
    // and 50.01 does not; 7.25 passes and 7.255, with three decimals, does not. Exponents are read
    // as numbers: "1e1" gives 10, but "1e2" is 100 and over the limit.
    const std::pair<const char *, double> cases[] = {
        {"", 0},      {"  ", 0},   {"0", 0},       {"50", 50},     {"12.5", 12.5}, {"7.25", 7.25},
        {"1e1", 10},  {" 15 ", 15}, {"+5", 5},     {".5", 0.5},    {"50.01", -1},  {"-1", -1},
        {"7.255", -1}, {"abc", -1}, {"1e2", -1},   {"12,5", -1},   {"inf", -1},    {"nan", -1},
    };
    for (const auto &[text, percent] : cases)
        EXPECT_DOUBLE_EQ(BusinessProfileEditView::parseTaxPercent(QString::fromUtf8(text)), percent) << text;
}

TEST(TaxPercent, StoredRatesOpenAsPercents) {
    // Each fraction must open as its percentage without trailing zeros: 0.125 gives "12.5", 0.15
    // gives "15". In doubles 0.07 * 100 comes to slightly more than 7, so the product printed in
    // full would show stray digits.
    const std::pair<double, const char *> cases[] = {
        {0.15, "15"}, {0.125, "12.5"}, {0.07, "7"}, {0, "0"}, {0.075, "7.5"}, {0.0725, "7.25"}};
    for (const auto &[rate, text] : cases) EXPECT_EQ(BusinessProfileEditView::taxText(rate), QString::fromUtf8(text)) << rate;
}

class BusinessProfileTest : public SettingsScreenTest {
protected:
    // Looks a field up by its key. The keys differ in style: "tax-rate-field" stands beside
    // "shopName" and "email".
    auth::AuthTextField *fieldOf(BusinessProfileEditView *view, const char *name) {
        return view->field(QString::fromLatin1(name));
    }
    // Replaces the content through key events, so that the editor sees the change as typing. Empty
    // text is allowed: the old content is deleted, no key follows, and the field is left blank.
    void type(auth::AuthTextField *field, const QString &text) {
        field->edit()->selectAll();
        QTest::keyClick(field->edit(), Qt::Key_Backspace);
        QTest::keyClicks(field->edit(), text);
    }
    // Opens the editor and waits for its load to end, so that a late answer does not cross what
    // the test types next. A null view is handed back for the caller to assert on.
    BusinessProfileEditView *openEditor() {
        auto *view = openRoute<BusinessProfileEditView>(paths::kBusinessProfileEdit);
        if (view) waitUntil([&] { return !view->loading(); });
        return view;
    }
};

TEST_P(BusinessProfileTest, TheProfileScreenShowsEveryFieldAndDashesForEmptyOnes) {
    ShopProfile p = profile();
    // One field is emptied among filled ones, to show that the dash is chosen field by field.
    p.registrationNumber.clear();
    seedProfile(p);
    serverProfile(p);
    auto *view = openRoute<BusinessProfileView>(paths::kBusinessProfile);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->shownName(), QStringLiteral("Fresh Fold Laundry"));
    EXPECT_EQ(view->shownLocation(), QStringLiteral("Accra - Osu"));
    EXPECT_EQ(view->value(QStringLiteral("Business Type")), QStringLiteral("Wash & Fold"));
    EXPECT_EQ(view->value(QStringLiteral("Registration / TIN")), QStringLiteral("—"));
    // The stored phone as it is, leading zero and all.
    EXPECT_EQ(view->value(QStringLiteral("Phone")), QStringLiteral("+233 0244123456"));
    ASSERT_NE(view->editButton(), nullptr);
    grab(QStringLiteral("business-profile"));

    // A profile the server changes reaches the open screen.
    ShopProfile empty;
    // Only the stored profile changes here; the same view is read again without being reopened. A
    // default ShopProfile has no name or location, which brings out the two fallback texts.
    seedProfile(empty);
    EXPECT_EQ(view->shownName(), QStringLiteral("Your Shop"));
    EXPECT_EQ(view->shownLocation(), QStringLiteral("Your shop"));
    EXPECT_EQ(view->value(QStringLiteral("Phone")), QStringLiteral("—"));

    click(view->editButton());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/businessProfileEdit"));
}

TEST_P(BusinessProfileTest, StaffSeeNoEditAction) {
    seedProfile(profile());
    serverProfile(profile());
    // This signs in before it sets the staff facts, so the signedIn() inside openRoute() finds the
    // session open and does not sign in again, which would bind the owner.
    becomeStaff();
    auto *view = openRoute<BusinessProfileView>(paths::kBusinessProfile);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->editButton(), nullptr);
}

TEST_P(BusinessProfileTest, SavingStoresTheTaxAsAFractionAndQueuesTheChange) {
    ShopProfile p = profile();
    // 0.075 has to open as "7.5" below, and it differs from the 0.125 saved at the end, so the old
    // rate cannot pass for the new one.
    p.taxRate = 0.075;
    seedProfile(p);
    serverProfile(p);
    // The editor is opened from the profile page and not by its own route, because the save at the
    // end must return to that page.
    auto *profileView = openRoute<BusinessProfileView>(paths::kBusinessProfile);
    ASSERT_NE(profileView, nullptr);
    click(profileView->editButton());
    settle();
    auto *view = current<BusinessProfileEditView>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
    ASSERT_EQ(view->shownState(), QStringLiteral("form"));
    EXPECT_EQ(fieldOf(view, "tax-rate-field")->text(), QStringLiteral("7.5"));
    EXPECT_EQ(view->businessType()->currentText(), QStringLiteral("Wash & Fold"));

    // Refused texts keep the stored profile and say why under the field.
    for (const char *refused : {"50.01", "-1", "7.255", "abc"}) {
        type(fieldOf(view, "tax-rate-field"), QString::fromLatin1(refused));
        click(view->saveButton());
        QCoreApplication::processEvents();
        EXPECT_EQ(fieldOf(view, "tax-rate-field")->error(),
                  std::optional<QString>(QStringLiteral("Enter a rate from 0 to 50, up to two decimals")))
            << refused;
        EXPECT_EQ(opsOf(QStringLiteral("shop")), 0) << refused;
    }
    // Two wrong fields at once must both show their errors, so checking does not stop at the
    // first. Spaces alone count as no name. The 12.5 typed here stays in the form and is what the
    // later save stores.
    type(fieldOf(view, "shopName"), QStringLiteral("  "));
    type(fieldOf(view, "email"), QStringLiteral("akosua.freshfold.com"));
    type(fieldOf(view, "tax-rate-field"), QStringLiteral("12.5"));
    click(view->saveButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(fieldOf(view, "shopName")->error(), std::optional<QString>(QStringLiteral("Please enter your shop name")));
    EXPECT_EQ(fieldOf(view, "email")->error(), std::optional<QString>(QStringLiteral("Enter a valid email address")));
    grab(QStringLiteral("business-profile-edit-errors"));

    // The spaces around the name are dropped on saving, as the stored name below shows.
    type(fieldOf(view, "shopName"), QStringLiteral(" Fresh Fold Osu "));
    type(fieldOf(view, "email"), QStringLiteral("akosua@freshfold.com"));
    click(view->saveButton());
    // A successful save closes the editor, so the checks from here on read AppData and the page
    // now on top instead of view.
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/businessProfile"); }));
    ASSERT_TRUE(AppData::shop().shop());
    EXPECT_EQ(AppData::shop().shop()->shopName, QStringLiteral("Fresh Fold Osu"));
    EXPECT_DOUBLE_EQ(AppData::shop().shop()->taxRate, 0.125);
    // One operation in all: the four refused rates and the form with two wrong fields queued
    // nothing.
    EXPECT_EQ(opsOf(QStringLiteral("shop")), 1);
    SnackBar *bar = waitForSnackBar(nav());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Business profile saved"));
    auto *shown = current<BusinessProfileView>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->shownName(), QStringLiteral("Fresh Fold Osu"));
}

TEST_P(BusinessProfileTest, TaxTextsAreSavedAsFractions) {
    seedProfile(profile());
    serverProfile(profile());
    // Typed percent against stored fraction, for example 7.25 / 100 = 0.0725. Empty text is saved
    // as 0, so clearing the field removes the tax instead of keeping the seeded 0.15.
    const std::pair<const char *, double> cases[] = {{"", 0}, {"0", 0}, {"50", 0.5}, {"12.5", 0.125}, {"7.25", 0.0725},
                                                     {"1e1", 0.1}};
    for (const auto &[text, rate] : cases) {
        auto *view = openEditor();
        ASSERT_NE(view, nullptr) << text;
        type(fieldOf(view, "tax-rate-field"), QString::fromLatin1(text));
        click(view->saveButton());
        // This editor was opened straight over home, so closing it shows /home and not the profile
        // page. The next round opens a new editor once this one has gone.
        ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); })) << text;
        EXPECT_DOUBLE_EQ(AppData::shop().shop()->taxRate, rate) << text;
    }
}

TEST_P(BusinessProfileTest, AStoredCustomTypeStaysSelectable) {
    ShopProfile p = profile();
    p.businessType = QStringLiteral("Shoe Care");
    seedProfile(p);
    serverProfile(p);
    auto *view = openEditor();
    ASSERT_NE(view, nullptr);
    QStringList items;
    for (int i = 0; i < view->businessType()->count(); ++i) items << view->businessType()->itemText(i);
    // The stored type comes after the five fixed choices, whose order is kept. Without that entry
    // the list could not show "Shoe Care" as the current choice.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Laundry & Dry Cleaning"), QStringLiteral("Wash & Fold"),
                                  QStringLiteral("Dry Cleaning Only"), QStringLiteral("Laundry Delivery"),
                                  QStringLiteral("Other"), QStringLiteral("Shoe Care")}));
    EXPECT_EQ(view->businessType()->currentText(), QStringLiteral("Shoe Care"));
    grab(QStringLiteral("business-profile-edit"));
}

TEST_P(BusinessProfileTest, TypingBeforeTheRefreshReturnsKeepsTheUsersValues) {
    // Signed in first: the sign-in's own profile pull must not be the request held below.
    signedIn();
    seedProfile(profile());
    // The server differs in two fields, so that one can be typed over and the other left untouched
    // while the answer is on its way.
    ShopProfile newer = profile();
    newer.ownerName = QStringLiteral("Kofi Boateng");
    newer.shopName = QStringLiteral("Server Name");
    serverProfile(newer);
    // Set before the editor opens, so that the editor's own request is the one caught. While it is
    // held, the load is sure to be still running when the test types.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"));
    auto *view = openRoute<BusinessProfileEditView>(paths::kBusinessProfileEdit);
    ASSERT_NE(view, nullptr);
    // A local profile: the form shows at once.
    EXPECT_EQ(view->shownState(), QStringLiteral("form"));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    type(fieldOf(view, "shopName"), QStringLiteral("Typed Name"));
    server.releaseHeld();
    // The server's name in AppData proves that the refresh arrived and was stored. Without that
    // condition, an unchanged form could just mean that no answer came.
    ASSERT_TRUE(waitUntil([&] { return !view->loading() && AppData::shop().shop()->shopName == QStringLiteral("Server Name"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fieldOf(view, "shopName")->text(), QStringLiteral("Typed Name"));
    // The user never touched this field, yet it keeps the old value too: one edit holds the whole
    // refresh back from the form, not just the typed field.
    EXPECT_EQ(fieldOf(view, "ownerName")->text(), QStringLiteral("Akosua Boateng"));
}

TEST_P(BusinessProfileTest, OfflineWithoutAProfileOffersRetry) {
    // Signed in from the device alone: no profile is stored yet, and none can be pulled
    // (set before the app opens, so that no pull started meanwhile can store one).
    keepDeviceProfile();
    openApp(size());
    // Stands in for signIn(). The signedIn() inside openRoute() then finds an open app and a
    // logged-in user, and leaves both alone.
    authState().setLoggedIn(true, true);
    settle();
    ASSERT_FALSE(AppData::shop().shop().has_value());
    auto *view = openRoute<BusinessProfileEditView>(paths::kBusinessProfileEdit);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->shownState() == QStringLiteral("unavailable"); }))
        << view->shownState().toStdString() << " stored " << AppData::shop().shop().has_value();
    EXPECT_EQ(view->errorText(), std::optional<QString>(QStringLiteral("Could not load your business profile. Connect and retry.")));
    grab(QStringLiteral("business-profile-edit-unavailable"));
    // Lifts the lasting 500 answer set by keepDeviceProfile(), which would meet the retry as well.
    server.clearFaults();
    serverProfile(profile());
    auto *retry = view->findChild<QPushButton *>(QStringLiteral("retryLoad"));
    ASSERT_NE(retry, nullptr);
    click(retry);
    ASSERT_TRUE(waitUntil([&] { return view->shownState() == QStringLiteral("form"); }));
    EXPECT_EQ(fieldOf(view, "shopName")->text(), QStringLiteral("Fresh Fold Laundry"));
}

// Fault mended: the editor wrote in whatever session was open.
TEST_P(BusinessProfileTest, AStaffSessionSeesTheEditorReadOnlyAndCannotSave) {
    seedProfile(profile());
    serverProfile(profile());
    // Uses "manager" in place of the helper's default "sales", so that the read-only form is not
    // tied to the sales role.
    becomeStaff(QStringLiteral("manager"));
    auto *view = openEditor();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(fieldOf(view, "shopName")->edit()->isReadOnly());
    EXPECT_FALSE(view->businessType()->isEnabled());
    EXPECT_FALSE(view->saveButton()->isVisibleTo(view));
    grab(QStringLiteral("business-profile-edit-staff"));
    // Even when asked, the save writes nothing.
    fieldOf(view, "shopName")->setText(QStringLiteral("Changed by staff"));
    // Called directly, as the button is hidden and the field takes no keys. This tests the check
    // inside save() itself, apart from the state of the controls.
    view->save();
    flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(AppData::shop().shop()->shopName, QStringLiteral("Fresh Fold Laundry"));
    EXPECT_EQ(opsOf(QStringLiteral("shop")), 0);
    EXPECT_EQ(path(), QStringLiteral("/businessProfileEdit"));
}

// Fault mended: a failed save left the unsaved profile in memory, shown and charged on
// new orders.
TEST_P(BusinessProfileTest, AFailedSavePutsTheStoredProfileBack) {
    seedProfile(profile());
    serverProfile(profile());
    auto *view = openEditor();
    ASSERT_NE(view, nullptr);
    // The trigger makes SQLite abort each UPDATE of the profile table, so the save fails in the
    // database itself. It is created after the editor has loaded, because seeding and the opening
    // refresh may write to the same table.
    sql(QStringLiteral("CREATE TRIGGER refuse_profile BEFORE UPDATE ON shop_profile_table "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    type(fieldOf(view, "tax-rate-field"), QStringLiteral("25"));
    click(view->saveButton());
    ASSERT_TRUE(waitUntil([&] { return view->errorText().has_value() && !view->saving(); }));
    EXPECT_EQ(view->errorText(), std::optional<QString>(QStringLiteral("Could not save your changes. Please try again.")));
    // 0.15 is the seeded rate; the typed 25 percent, 0.25 as a fraction, must not stay in memory
    // once its write was refused.
    EXPECT_DOUBLE_EQ(AppData::shop().shop()->taxRate, 0.15);
    // A change that was not stored must not be queued either, or the server would be sent a rate
    // the device does not hold.
    EXPECT_EQ(opsOf(QStringLiteral("shop")), 0);
    // The user's values stay in the form.
    EXPECT_EQ(fieldOf(view, "tax-rate-field")->text(), QStringLiteral("25"));
    EXPECT_EQ(path(), QStringLiteral("/businessProfileEdit"));
    grab(QStringLiteral("business-profile-edit-failed"));
}

INSTANTIATE_TEST_SUITE_P(Phones, BusinessProfileTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
