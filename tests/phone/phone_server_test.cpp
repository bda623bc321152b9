// The phone frame against the fake shop server, at 390 and 599 px wide.

#include "phone_server_fixture.h"

#include "app_root.h"
#include "core/async/fire_and_forget.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/settings/data/appearance_repository.h"
#include "phone_widgets/dashboard_app_bar.h"
#include "phone_widgets/dashboard_sync_button.h"
#include "phone_widgets/notification_bell.h"
#include "ui/laundry_theme.h"
#include "ui/main_app_colors.h"

#include <QLayout>

using namespace corvela;
using namespace corvela::test;

namespace {

// Drives the phone app against a fake shop server and checks that session, sync, notice and
// palette changes made below the interface reach the open window. Most tests open the app first
// and sign in afterwards, since the move from signed out to signed in is what binds the shop's
// data and changes the screen. Replies to be held or failed are armed on the server before the
// request that meets them. Results that arrive through the event loop are waited for, while those
// expected at once are checked directly.
ShopAppearance preset(const char *id) {
    for (const auto &[name, appearance] : ShopAppearance::presets())
        if (appearance.presetId == QLatin1String(id)) return appearance;
    // Throwing ends the test on a mistyped id, where a fallback palette could let a colour check
    // pass for the wrong reason.
    throw std::runtime_error("no such preset");
}

Json liveNotice(const QString &id) {
    Json n = Json::object();
    n["id"] = id.toStdString();
    n["category"] = "order";
    n["type"] = "order.created";
    n["title"] = "New order";
    n["message"] = "Order TR-1 was created.";
    n["entityId"] = "TR-1";
    n["createdAt"] = "2026-12-14T09:00:00.000Z";
    // A null read time leaves the notice unread, which is why the bell is expected to rise by one.
    n["readAt"] = nullptr;
    n["revision"] = 1;
    return n;
}

class PhoneWindowTest : public PhoneServerTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(PhoneWindowTest, SigningInOnTheDataLayerMovesTheOpenWindowHome) {
    openApp(GetParam());
    EXPECT_EQ(path(), QStringLiteral("/login"));
    signIn();
    EXPECT_EQ(path(), QStringLiteral("/home"));
    // Comparing the whole stack, not just the top path, also proves that the login page is gone
    // from beneath home.
    EXPECT_EQ(nav()->stackPaths(), QStringList{QStringLiteral("/home")});
}

TEST_P(PhoneWindowTest, ALiveNoticeRaisesTheBellsBadge) {
    openApp(GetParam());
    signIn();
    startCenter();
    settle();
    auto *bar = new DashboardAppBar({}, nav()->currentPage());
    nav()->currentPage()->layout()->addWidget(bar);
    bar->show();
    // Read after the centre has settled, so that work begun at its start does not shift the count
    // the later checks build on. With 0 here, the badge must end at "1" and the tooltip at
    // "Notifications, 1 unread".
    const int before = center->unreadCount();
    EXPECT_EQ(bar->bell()->shownBadge(), NotificationBell::badgeText(before));
    ASSERT_EQ(server.broker().pushNotice(tenant, liveNotice(QStringLiteral("LIVE-1"))), 1);
    EXPECT_TRUE(waitPatiently([&] { return bar->bell()->count() == before + 1; }));
    EXPECT_EQ(bar->bell()->shownBadge(), QString::number(before + 1));
    EXPECT_EQ(bar->bell()->toolTip(), QStringLiteral("Notifications, %1 unread").arg(before + 1));
}

// Holds one server reply so that the drain stops halfway and the button's busy state can be
// examined, then releases it and expects the idle state back.
TEST_P(PhoneWindowTest, AQueuedChangeTurnsTheSyncButtonWhileItDrains) {
    openApp(GetParam());
    signIn();
    OpLogSync::setClientFactory([this] { return client(); });
    settle();
    DashboardAppBar::Inputs inputs;
    // The action must return while the drain is still running: the reply it waits for is released
    // further down this same test.
    inputs.syncAction = [] { fireAndForget(OpLogSync::drainAll(), QStringLiteral("Manual sync")); };
    auto *bar = new DashboardAppBar(inputs, nav()->currentPage());
    nav()->currentPage()->layout()->addWidget(bar);
    bar->show();
    // Passing the bar as context object drops the connection when the bar is destroyed, so the
    // lambda cannot use a dead pointer.
    QObject::connect(OpLogSync::notifier(), &OpLogSyncNotifier::isSyncingChanged, bar,
                     [bar](bool syncing) { bar->setSyncState(syncing, OpLogSync::lastError().has_value()); });
    DashboardSyncButton *button = bar->syncButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), QStringLiteral("Sync now"));

    // The order's new customer goes first.
    server.holdNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/customers"));
    // The hold is already armed at this point, so the upload for this order cannot slip past it.
    AppData::recordNewOrder(order(QStringLiteral("TR-PHONE1")));
    flush();
    click(button);
    // One held request proves the drain has reached the server, which makes the busy checks below
    // independent of timing.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(button->label(), QStringLiteral("Syncing changes"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->turning());
    server.releaseHeld();
    EXPECT_TRUE(waitUntil([&] { return !OpLogSync::isSyncing(); }));
    EXPECT_EQ(button->label(), QStringLiteral("Sync now"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->turning());
}

TEST_P(PhoneWindowTest, ARefusedTokenSendsADeepScreenToSignIn) {
    openApp(GetParam());
    signIn();
    nav()->open(RouteRequests::settings());
    nav()->open(RouteRequests::appearance());
    nav()->open(RouteRequests::settingsAbout());
    settle();
    // Home, settings, appearance and about: four pages, so the jump to sign-in has a deep stack to
    // clear.
    ASSERT_EQ(nav()->stackPaths().size(), 4);
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders"), 401);
    // The refusal has two effects to check: the caller gets the 401 as an exception, and the
    // session ends, which takes the window to login.
    try {
        runTask(client().requestJson(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders")));
        ADD_FAILURE() << "the server refused the token";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.code(), 401);
    }
    EXPECT_TRUE(waitUntil([&] { return !authState().isLoggedIn(); }));
    EXPECT_EQ(nav()->stackPaths(), QStringList{QStringLiteral("/login")});
}

// The generator names the runs by width, such as w390 and w599. The suffix may hold just letters,
// digits and underscores, and must differ between sizes.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, PhoneWindowTest, ::testing::Values(kPhoneSmall, kPhoneWide),
                         [](const auto &size) { return QStringLiteral("w%1").arg(size.param.width()).toStdString(); });

class PhoneRootTest : public PhoneServerTest {};

TEST_F(PhoneRootTest, ThemeFollowsTheSessionAndTheSavedPalette) {
    runTask(AppData::appearance().save(preset("slate"), false));
    openApp();
    EXPECT_EQ(app->theme()->colors.appearance.presetId, QStringLiteral("forest")) << "nobody signed in";
    EXPECT_EQ(MainAppColors::of(nav()->currentPage()).appearance.presetId, QStringLiteral("forest"));
    signIn();
    // Signing in binds the shop's own database, which has the default palette.
    runTask(AppData::appearance().save(preset("slate"), false));
    settle();
    EXPECT_EQ(app->theme()->colors.appearance.presetId, QStringLiteral("slate"));
    EXPECT_EQ(MainAppColors::of(nav()->currentPage()).appearance.presetId, QStringLiteral("slate"))
        << "the open screen is recoloured";

    PhoneTimings timings;
    // Puts the default timings in force so that the fade really runs; it is then ended by hand
    // instead of being waited for.
    PhoneTimings::set(timings);
    runTask(AppData::appearance().save(preset("rose"), false));
    ASSERT_TRUE(app->themeFade()->running()) << "a palette change fades over 200 ms";
    EXPECT_EQ(app->themeFade()->animation().duration(), 200);
    app->themeFade()->finishNow();
    EXPECT_EQ(MainAppColors::of(nav()->currentPage()).appearance.presetId, QStringLiteral("rose"));

    authState().setLoggedIn(false);
    // Checked with no wait in between, so the theme has to fall back as part of signing out.
    EXPECT_EQ(app->theme()->colors.appearance.presetId, QStringLiteral("forest"));
}

TEST_F(PhoneRootTest, ColoursAreRefreshedOnlyInAnOnlineSession) {
    openApp();
    PhonePlatform::instance().setApplicationState(Qt::ApplicationInactive);
    PhonePlatform::instance().setApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(colourRefreshes, 0) << "signed out";
    // The second argument makes this an offline session: logged in, yet returning to the
    // foreground must not fetch colours.
    authState().setLoggedIn(true, true);
    PhonePlatform::instance().setApplicationState(Qt::ApplicationActive);
    EXPECT_EQ(colourRefreshes, 0) << "offline session";
    authState().setLoggedIn(false);
    signIn();
    EXPECT_EQ(colourRefreshes, 1) << "the sign-in";
    QCoreApplication::processEvents();
    // Active is set again with no Inactive before it, and the count must still go from 1 to 2.
    PhonePlatform::instance().setApplicationState(Qt::ApplicationActive);
    EXPECT_TRUE(waitUntil([&] { return colourRefreshes == 2; })) << "back in the foreground";
}

TEST_F(PhoneRootTest, TheInterfaceRootChoosesOnceByWidth) {
    struct Case {
        int width;
        QString key;
    };
    // 599 and 600 sit on either side of the switch: the first is the widest phone, the second the
    // narrowest desktop.
    const Case cases[] = {{390, QStringLiteral("phone")}, {599, QStringLiteral("phone")}, {600, QStringLiteral("desktop")}};
    for (const Case &c : cases) {
        // A fresh root for each width, because a root picks its interface once and keeps it.
        AppRoot root;
        root.resize(c.width, 844);
        EXPECT_EQ(root.builtRoots(), 0) << "nothing before the window has its size";
        root.show();
        EXPECT_EQ(root.currentKey(), c.key) << c.width;
        EXPECT_EQ(root.builtRoots(), 1) << c.width;
        QCoreApplication::processEvents();
        EXPECT_EQ(root.builtRoots(), 1) << c.width;
    }
}

} // namespace
