// The settings list per session, its tiles, and the sign-out with its queued changes.

#include "settings_fixture.h"

#include "core/network/server_reach.h"

#include "features/settings/models/shop_appearance.h"
#include "features/settings/views/settings_profile_card.h"
#include "features/settings/views/settings_tile.h"
#include "features/settings/views/settings_view.h"

#include <QPushButton>
#include <QScrollArea>

using namespace corvela;
using namespace corvela::test;

namespace {

// Drives the settings list on a signed-in app with a fake server: which tiles and card texts a
// session sees, where each tile leads, and how logging out runs from the button through the dialog
// to the sign-in page. Tests that log out tap the button, wait for the dialog, answer it, and then
// wait for the outcome. The warning comes from the static logoutMessage(), which is checked alone
// and then looked for among the dialog's labels. Queued operations must outlast both a cancel and
// a confirmed sign-out.
class SettingsHubTest : public SettingsScreenTest {
protected:
    // Collects the titles of tiles that are not hidden within the view. A tile merely scrolled out
    // of sight still counts, so the result does not depend on the height of the phone.
    QStringList visibleTiles(SettingsView *view) {
        QStringList out;
        for (auto *tile : view->findChildren<SettingsTile *>())
            if (tile->isVisibleTo(view)) out << tile->title();
        return out;
    }
};

TEST_P(SettingsHubTest, EachSessionSeesItsTilesAndCard) {
    // The first case must find no profile on the device, and with the server's answer failing no
    // refresh can store one.
    keepDeviceProfile();
    struct Case {
        const char *name;
        bool staff;
        bool withProfile;
        QString cardName;
        QString cardSubtitle;
        bool attendance;
    };
    // The order matters: the case without a profile has to come first, because a later round
    // stores one and nothing removes it. With a profile the card's second line names the shop's
    // owner, even in a staff session, where only the ending changes to "Staff".
    const Case cases[] = {
        {"owner without a profile", false, false, QStringLiteral("Your laundry"), QStringLiteral("Corvela · Owner"), true},
        {"owner with a profile", false, true, QStringLiteral("Fresh Fold Laundry"),
         QStringLiteral("Akosua Boateng · Owner"), true},
        {"staff with a profile", true, true, QStringLiteral("Fresh Fold Laundry"), QStringLiteral("Akosua Boateng · Staff"),
         false},
    };
    for (const Case &c : cases) {
        if (c.withProfile) seedProfile(profile());
        if (c.staff) becomeStaff();
        auto *view = openRoute<SettingsView>(paths::kSettings);
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->profileCard()->name(), c.cardName) << c.name;
        EXPECT_EQ(view->profileCard()->subtitle(), c.cardSubtitle) << c.name;
        QStringList expected{QStringLiteral("Business Profile")};
        // This is the one tile that depends on the session; the others keep their order with or
        // without it.
        if (c.attendance) expected << QStringLiteral("Attendance Settings");
        expected << QStringLiteral("Currency") << QStringLiteral("Receipt Settings") << QStringLiteral("Staff Permissions")
                 << QStringLiteral("Appearance") << QStringLiteral("Notifications") << QStringLiteral("Data & Export")
                 << QStringLiteral("Support") << QStringLiteral("About");
        EXPECT_EQ(visibleTiles(view), expected) << c.name;
        if (!c.withProfile) grab(QStringLiteral("settings-no-profile"));
        if (c.staff) grab(QStringLiteral("settings-staff"));
        nav()->pop();
        settle();
        // Clears the staff facts while the login stays, so the next round would start as the owner
        // again.
        AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    }
}

TEST_P(SettingsHubTest, TilesOpenTheirScreensAndCurrencyIsStatic) {
    keepDeviceProfile();
    seedProfile(profile());
    auto *view = openRoute<SettingsView>(paths::kSettings);
    ASSERT_NE(view, nullptr);
    grab(QStringLiteral("settings"));

    SettingsTile *currency = view->tile(QStringLiteral("Currency"));
    ASSERT_NE(currency, nullptr);
    ASSERT_NE(currency->badge(), nullptr);
    EXPECT_EQ(currency->badge()->text(), QStringLiteral("GH₵"));
    EXPECT_EQ(currency->chevron(), nullptr);
    // A tap here must not navigate. settle() gives a wrongly opened page time to appear before the
    // path is read.
    click(currency);
    settle();
    EXPECT_EQ(path(), QStringLiteral("/settings"));

    const std::pair<QString, QString> tiles[] = {
        {QStringLiteral("Business Profile"), QStringLiteral("/businessProfile")},
        {QStringLiteral("Attendance Settings"), QStringLiteral("/settingsAttendance")},
        {QStringLiteral("Receipt Settings"), QStringLiteral("/settingsReceipt")},
        {QStringLiteral("Staff Permissions"), QStringLiteral("/settingsStaffPermissions")},
        {QStringLiteral("Appearance"), QStringLiteral("/appearance")},
        {QStringLiteral("Notifications"), QStringLiteral("/settingsNotifications")},
        {QStringLiteral("Data & Export"), QStringLiteral("/settingsData")},
        {QStringLiteral("Support"), QStringLiteral("/settingsSupport")},
        {QStringLiteral("About"), QStringLiteral("/settingsAbout")},
    };
    for (const auto &[title, route] : tiles) {
        SettingsTile *tile = view->tile(title);
        ASSERT_NE(tile, nullptr) << title.toStdString();
        EXPECT_NE(tile->chevron(), nullptr) << title.toStdString();
        click(tile);
        settle();
        EXPECT_EQ(path(), route) << title.toStdString();
        // The settings page stays alive under the page a tile opens, so pop() uncovers it and the
        // same view pointer serves the whole loop.
        nav()->pop();
        settle();
    }
    // The card is a second way to the page that the Business Profile tile opens.
    click(view->profileCard());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/businessProfile"));
}

TEST_P(SettingsHubTest, OpeningPullsTheServersProfileIntoTheCard) {
    seedProfile(profile());
    ShopProfile newer = profile();
    newer.shopName = QStringLiteral("Fresh Fold Osu");
    serverProfile(newer);
    auto *view = openRoute<SettingsView>(paths::kSettings);
    ASSERT_NE(view, nullptr);
    // The new name exists only on the server, so seeing it in the card proves that the refresh was
    // stored and reached the open page. The card may show the old name first, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return view->profileCard()->name() == QStringLiteral("Fresh Fold Osu"); }));
}

TEST(SettingsLogoutText, NamesTheQueuedChanges) {
    // With nothing queued the text has a sentence of its own and no number; from one change on,
    // the count leads the text.
    const std::pair<qint64, QString> cases[] = {
        {0, QStringLiteral("Your shop data will stay on this device for your next login.")},
        {1, QStringLiteral("1 changes haven't synced yet. They'll sync next time you sign in to this shop on this device.")},
        {3, QStringLiteral("3 changes haven't synced yet. They'll sync next time you sign in to this shop on this device.")},
    };
    for (const auto &[count, text] : cases) EXPECT_EQ(SettingsView::logoutMessage(count), text) << count;
    // Signing out removes the saved credential: without the server there is no signing in.
    EXPECT_EQ(SettingsView::logoutMessage(0, true),
              QStringLiteral("Your shop data will stay on this device for your next login. You are offline: signing "
                             "in again will need an internet connection."));
    // The offline sentence is added after the text about the count and does not replace it, so
    // both warnings show when both hold.
    EXPECT_EQ(SettingsView::logoutMessage(2, true),
              QStringLiteral("2 changes haven't synced yet. They'll sync next time you sign in to this shop on this "
                             "device. You are offline: signing in again will need an internet connection."));
}

TEST_P(SettingsHubTest, SignOutWhileTheServerCannotBeReachedSaysSigningInNeedsTheConnection) {
    // The screen's opening refresh is the request that finds the server gone, or there.
    signedIn();
    // Stopped only after signing in, which needs the server to answer. openRoute() then finds the
    // user logged in and goes straight to the page.
    server.stop();
    auto *view = openRoute<SettingsView>(paths::kSettings);
    ASSERT_NE(view, nullptr);
    // The dialog's wording depends on whether the server is known to be out of reach, so the tap
    // has to wait until the failed refresh has shown it.
    ASSERT_TRUE(waitUntil([] { return serverOutOfReach(); }));
    // Taps the button and returns the label texts of the visible dialog, or an empty list when
    // none appears, which fails the caller's contains() check. Hidden dialogs are passed over, as
    // one answered earlier may still be a child of the window.
    const auto asked = [&]() -> QStringList {
        click(view->logoutButton());
        QStringList texts;
        if (!waitUntil([&] { return dialogsShown() > 0; })) return texts;
        for (auto *dialog : window->findChildren<PhoneAlertDialog *>())
            if (dialog->isVisible())
                for (auto *label : dialog->findChildren<QLabel *>()) texts << label->text();
        return texts;
    };
    QStringList texts = asked();
    EXPECT_TRUE(texts.contains(SettingsView::logoutMessage(0, true))) << texts.join(QLatin1Char('|')).toStdString();
    grab(QStringLiteral("settings-logout-offline"));
    ASSERT_TRUE(answer(false));
    // The cancelled request has to be finished before the page is closed and opened again for the
    // second half.
    ASSERT_TRUE(waitUntil([&] { return !view->busy(); }));

    ASSERT_TRUE(server.restart());
    nav()->pop();
    settle();
    // The lambda holds view by reference, so after this assignment its next call taps the button
    // of the new page and not of the popped one.
    view = openRoute<SettingsView>(paths::kSettings);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([] { return !serverOutOfReach(); }));
    texts = asked();
    EXPECT_TRUE(texts.contains(SettingsView::logoutMessage(0))) << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(answer(false));
    EXPECT_TRUE(authState().isLoggedIn());
}

TEST_P(SettingsHubTest, SignOutAsksWithTheCountAndCancelKeepsTheUserSignedIn) {
    keepDeviceProfile();
    // The queued changes belong to customers, not to the settings: the dialog counts what waits
    // from elsewhere in the app too.
    for (int i = 0; i < 3; ++i)
        queueRaw(QStringLiteral("op-%1").arg(i), QStringLiteral("customers"), QStringLiteral("CUS-%1").arg(i),
                 QStringLiteral("update"), Json::object());
    auto *view = openRoute<SettingsView>(paths::kSettings);
    ASSERT_NE(view, nullptr);

    // Two quick taps open one dialog.
    click(view->logoutButton());
    click(view->logoutButton());
    ASSERT_TRUE(waitUntil([&] { return dialogsShown() > 0; }));
    // Gives a second dialog, had the second tap asked for one, the chance to appear before they
    // are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogsShown(), 1);
    EXPECT_FALSE(view->logoutButton()->isEnabled());
    auto *dialog = window->findChild<PhoneAlertDialog *>();
    QStringList texts;
    for (auto *label : dialog->findChildren<QLabel *>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Log out?"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(SettingsView::logoutMessage(3))) << texts.join(QLatin1Char('|')).toStdString();
    grab(QStringLiteral("settings-logout-dialog"));

    ASSERT_TRUE(answer(false));
    EXPECT_TRUE(waitUntil([&] { return !view->busy(); }));
    EXPECT_TRUE(view->logoutButton()->isEnabled());
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_EQ(path(), QStringLiteral("/settings"));
    // Cancelling leaves the queue as it was; the three operations queued at the start are still
    // there.
    EXPECT_EQ(opCount(), 3);

    // Confirmed: signed out at the sign-in screen, the queued changes kept.
    click(view->logoutButton());
    // dialogsShown() counts visible dialogs only, so the cancelled one does not disturb the count
    // even if it still exists.
    ASSERT_TRUE(waitUntil([&] { return dialogsShown() == 1; }));
    ASSERT_TRUE(answer(true));
    // The login state and the route need not change in the same turn of the event loop, so one
    // wait covers both.
    EXPECT_TRUE(waitUntil([&] { return !authState().isLoggedIn() && path() == QStringLiteral("/login"); }));
    // The dialog promised that these changes will sync at the next sign-in, so signing out must
    // not clear them.
    EXPECT_EQ(opCount(), 3);
}

// "Logout" is red on the page, as the outline is: it must read against what lies behind
// it, whatever the theme gives buttons.
TEST_P(SettingsHubTest, TheLogoutLabelReadsAgainstThePage) {
    keepDeviceProfile();
    seedProfile(profile());
    auto *view = openRoute<SettingsView>(paths::kSettings);
    ASSERT_NE(view, nullptr);
    auto *scroll = view->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The picture holds only what the window shows, so a button scrolled out of sight would leave
    // other pixels to be measured.
    scroll->ensureWidgetVisible(view->logoutButton());
    settle();
    grab(QStringLiteral("settings-logout-button"));
    auto *text = view->findChild<QLabel *>(QStringLiteral("logoutText"));
    ASSERT_NE(text, nullptr);
    // Widget positions mapped to the window serve below as pixel positions in this picture, which
    // holds at a device pixel ratio of 1.
    const QImage shot = grabWithPopups(window.get());
    // The label is as tall as the button: keep its outline out of the measure.
    const QRect area = QRect(text->mapTo(window.get(), QPoint(0, 0)), text->size()).adjusted(0, 8, 0, -8);
    // The page colour is taken inside the button near its left edge, so the text is compared with
    // what lies directly behind it.
    const QColor page = shot.pixelColor(view->logoutButton()->mapTo(window.get(), QPoint(6, 24)));
    // The text's own colour is the pixel that stands out most from the page.
    double best = 1;
    QColor ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // Equal colours give a contrast of 1, the starting value of best, so ink is first set
            // by a pixel that differs from the page. The blended edges of the letters score lower
            // than the full strokes, and the highest score therefore finds the text colour.
            const double c = ShopAppearance::contrast(shot.pixelColor(x, y), page);
            if (c > best) best = c, ink = shot.pixelColor(x, y);
        }
    EXPECT_GE(best, 3.0) << "ink " << ink.name().toStdString() << " on " << page.name().toStdString();
    // Contrast alone would also pass black or white text. Red has to lead green by more than 60:
    // 200 against 130 passes, 200 against 140 does not.
    EXPECT_GT(ink.red(), ink.green() + 60) << ink.name().toStdString() << ": red, as its outline";
}

// The screen may close while the tokens are being cleared; clearing them signs the
// application out on its own, so the user still lands on the sign-in screen.
TEST_P(SettingsHubTest, SignOutCompletesWhenTheScreenClosesMidway) {
    keepDeviceProfile();
    // A QPointer becomes null when the page is deleted, so it can be held across the closing
    // below.
    QPointer<SettingsView> view = openRoute<SettingsView>(paths::kSettings);
    ASSERT_NE(view, nullptr);
    click(view->logoutButton());
    ASSERT_TRUE(waitUntil([&] { return dialogsShown() == 1; }));
    ASSERT_TRUE(answer(true));
    // Popped straight after the answer, without waiting for busy() to end, so the page can go
    // while the sign-out is still running. What follows reads only the login state and the path,
    // never the page.
    PhoneNavigator::of(view)->pop();
    EXPECT_TRUE(waitUntil([&] { return !authState().isLoggedIn() && path() == QStringLiteral("/login"); }))
        << path().toStdString();
}

// The sizes apply to the TEST_P cases; the check of the log-out texts is a plain TEST and runs
// once.
INSTANTIATE_TEST_SUITE_P(Phones, SettingsHubTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
