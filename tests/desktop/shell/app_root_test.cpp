/*
 * Checks how the app picks its root widget from the window's size and how the desktop shell is
 * tied to the shop. A change within one shop, such as new colours, keeps the shell, while binding
 * another shop replaces it. The tests tell the two apart by the shell's address and by the section
 * it shows.
 */
#include "shell_fixture.h"

#include "app_root.h"
#include "desktop/shell/nav_pane.h"
#include "features/settings/data/appearance_repository.h"
#include "phone_widgets/my_app.h"

#include <QMainWindow>

namespace corvela::test {
namespace {

TEST_F(ShellTest, RootChoosesOnceTheWindowHasItsSize) {
    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    // The window takes ownership when the root becomes its central widget, so the test does not
    // delete it. Before that the root must not have chosen anything.
    auto *root = new AppRoot;
    EXPECT_EQ(root->currentRoot(), nullptr);
    int phoneRoots = 0;
    window.setCentralWidget(root);
    ASSERT_TRUE(waitUntil([&] {
        // Counted at every poll and not just at the end, so a phone root seen on the way to the
        // desktop one is caught.
        phoneRoots += int(root->findChildren<MyApp *>().size());
        return root->currentRoot() != nullptr;
    }));
    QWidget *first = root->currentRoot();
    ASSERT_TRUE(waitUntil([&] { return root->width() == 1280; }));
    EXPECT_EQ(root->currentKey(), DesktopApp::kKey);
    EXPECT_EQ(root->currentRoot(), first);
    EXPECT_EQ(phoneRoots, 0);
    EXPECT_EQ(root->builtRoots(), 1);
    EXPECT_NE(qobject_cast<DesktopApp *>(first), nullptr);
}

TEST_F(ShellTest, RootKeysTheShellByShopAndThemesItWithTheShopsColours) {
    openApp();
    ASSERT_NE(app->authPage(), nullptr);
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Corvela"));
    // Signed in with no shop bound yet: the key is "shop".
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, server.shop(tenant)->users.first())));
    authState().setLoggedIn(true);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(app->shellKey(), QStringLiteral("shop"));
    // The pointer turns null when the shell is deleted, which shows that binding the shop replaced
    // it and did not just change the key.
    QPointer<desk::DesktopShell> unbound = shell();
    runTask(AppData::bindAccount(tenant, ownerPhone, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return unbound.isNull() && app->shellKey() == tenant; }));
    QPointer<desk::DesktopShell> first = shell();
    // Leaves the dashboard on purpose: a replaced shell would be back there, so still being on
    // reports proves that the shell was kept.
    controller()->go(desk::DesktopSection::reports);

    // New colours repaint the shell in place.
    runTask(AppData::appearance().save(ShopAppearance::presets().at(1).second, false));
    ASSERT_TRUE(waitUntil([&] { return app->theme()->brand().primary == QColor(QStringLiteral("#3F413B")); }));
    EXPECT_EQ(shell(), first.data());
    EXPECT_EQ(controller()->section(), desk::DesktopSection::reports);

    // Another shop: a fresh shell on the dashboard, and the old one's question goes with it.
    click(find(QStringLiteral("nav-sign-out")));
    // The question is left unanswered while the shop changes, because it must close together with
    // the shell that asked it.
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    const QString other = server.addShop(QStringLiteral("0240000002"), QStringLiteral("pass-5678"));
    runTask(AuthTokenStore().writeTokens(server.tokenFor(other, server.shop(other)->users.first())));
    runTask(AppData::bindAccount(other, QStringLiteral("0240000002"), std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return first.isNull() && app->shellKey() == other; }));
    EXPECT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    EXPECT_TRUE(authState().isLoggedIn());
    EXPECT_EQ(controller()->section(), desk::DesktopSection::dashboard);
}

} // namespace
} // namespace corvela::test
