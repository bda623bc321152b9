// About, support and staff permissions: their texts, "Copy", and the owner's phone for
// staff only.

#include "settings_fixture.h"

#include "core/config/app_config.h"
#include "features/settings/views/about_view.h"
#include "features/settings/views/settings_text_card.h"
#include "features/settings/views/staff_permissions_view.h"
#include "features/settings/views/support_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

using namespace corvela;
using namespace corvela::test;

namespace {

// Opens the about, staff permissions and support pages on a signed-in app and compares what they
// show with fixed texts, once per phone size. Label texts are gathered from the whole window, not
// from the page alone. The support test takes owner and staff sessions through one running app, so
// it closes the page and clears the staff facts after each case.
class InfoScreensTest : public SettingsScreenTest {};

TEST_P(InfoScreensTest, AboutShowsTheVersionAndWhatIsInside) {
    auto *view = openRoute<AboutView>(paths::kSettingsAbout);
    ASSERT_NE(view, nullptr);
    const QStringList labels = shownLabels();
    for (const char *text : {"Corvela", "1.0.0 (Stable)", "2026.08", "Track orders from drop-off to delivery",
                             "Manage customers, staff and branches", "Monitor revenue and service analytics",
                             "Made with care in Ghana."})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    grab(QStringLiteral("about"));
}

TEST_P(InfoScreensTest, PermissionsListTheOwnerThenEachRole) {
    auto *view = openRoute<StaffPermissionsView>(paths::kSettingsStaffPermissions);
    ASSERT_NE(view, nullptr);
    QStringList titles;
    for (auto *card : view->findChildren<SettingsTextCard *>()) titles << card->title();
    // The list is compared whole, so a missing, extra or misplaced card fails.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Shop owner"), QStringLiteral("Manager"), QStringLiteral("Sales"),
                                   QStringLiteral("Auditing")}));
    grab(QStringLiteral("staff-permissions"));
}

TEST_P(InfoScreensTest, SupportCopiesTheAddressAndShowsTheOwnersPhoneToStaffOnly) {
    // Each case stores its own profile on the device. With the server's answer failing, no refresh
    // can replace it, which matters most for the one without a phone.
    keepDeviceProfile();
    ShopProfile withPhone = profile();
    ShopProfile withoutPhone = profile();
    withoutPhone.phone.clear();
    // The contact shows just when the session is staff and a phone is stored. The owner's case has
    // a phone, so there the session alone hides it.
    const struct {
        const char *name;
        bool staff;
        ShopProfile stored;
        bool shown;
    } cases[] = {
        {"owner", false, withPhone, false},
        {"staff, no phone", true, withoutPhone, false},
        {"staff with a phone", true, withPhone, true},
    };
    for (const auto &c : cases) {
        seedProfile(c.stored);
        if (c.staff) becomeStaff();
        auto *view = openRoute<SupportView>(paths::kSettingsSupport);
        ASSERT_NE(view, nullptr) << c.name;
        // The block exists in each case and only its visibility changes, so null is a failure and
        // not the hidden state.
        auto *owner = view->findChild<QWidget *>(QStringLiteral("ownerContact"));
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->isVisibleTo(view), c.shown) << c.name;
        if (c.shown) {
            EXPECT_TRUE(shownLabels().contains(QStringLiteral("0244123456"))) << c.name;
            grab(QStringLiteral("support-staff"));
        }
        nav()->pop();
        settle();
        // The user stays logged in between rounds, so staff facts left here would carry over into
        // the owner's check below.
        AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    }

    auto *view = openRoute<SupportView>(paths::kSettingsSupport);
    ASSERT_NE(view, nullptr);
    // The clipboard outlives a single test, so an address copied in the run for the other size
    // could make the check pass.
    QGuiApplication::clipboard()->clear();
    click(view->copyButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppConfig::supportEmail());
    SnackBar *bar = waitForSnackBar(nav());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Support email copied"));
    grab(QStringLiteral("support"));
}

INSTANTIATE_TEST_SUITE_P(Phones, InfoScreensTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
