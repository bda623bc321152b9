#include "accept_fixture.h"

#include "core/data/app_data.h"
#include "core/network/api_client.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/info_bar.h"
#include "desktop/pages/attendance/attendance_page.h"
#include "desktop/pages/orders/new_order_form.h"
#include "desktop/pages/orders/orders_page.h"
#include "desktop/pages/settings/settings_expander.h"
#include "desktop/pages/settings/settings_page.h"
#include "desktop/shell/brand_header.h"
#include "desktop/shell/nav_pane.h"
#include "desktop/shell/sign_out.h"
#include "desktop/shell/sync_status_line.h"
#include "features/auth/data/auth_state.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::DesktopSection;

// The server's records of a list whose field has that value.
int countWhere(const Json &list, const char *field, const QString &value) {
    int n = 0;
    for (const Json &r : list) n += r.is_object() && r.value(field, std::string()) == value.toStdString();
    return n;
}

class AcceptSyncTest : public AcceptTest {
protected:
    desk::SettingsPage *settings() const { return pageAs<desk::SettingsPage>(); }

    void openArea(const QString &name) {
        desk::SettingsExpander *area = settings()->expander(name);
        ASSERT_NE(area, nullptr) << name.toStdString();
        if (!area->isExpanded()) click(area->header());
        ASSERT_TRUE(area->isExpanded());
    }

    // The failed rows of the sync area, by title.
    QWidget *failedRow(const QString &title) const {
        for (QLabel *l : page()->findChildren<QLabel *>(QStringLiteral("rowTitle")))
            if (l->isVisible() && l->text() == title) return l->parentWidget();
        return nullptr;
    }
    QString pendingText() const { return find<QLabel>(QStringLiteral("pendingText"))->text(); }
};

// A new shop signs up, signs out and in again; a change made while the server was down
// stays queued across the sign-out (the question counts it) and reaches the server
// once, after signing in again.
TEST_F(AcceptSyncTest, SignUpSignOutAndInWithAQueuedChangeSentAfterSigningIn) {
    openApp();
    click(find<QPushButton>(QStringLiteral("signin-create-account")));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("signup-name")) && find(QStringLiteral("signup-name"))->isVisible(); }));
    const std::pair<const char *, const char *> fields[] = {
        {"signup-name", "Efua Owusu"},       {"signup-shop-name", "Bright Wash"}, {"signup-phone", "0551234567"},
        {"signup-email", "efua@example.com"}, {"signup-location", "Accra - Osu"}, {"signup-password", "laundry-2026"},
        {"signup-confirm", "laundry-2026"}};
    for (const auto &[name, value] : fields) {
        auto *box = find<QLineEdit>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        click(box);
        typeText(box, QString::fromLatin1(value));
    }
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr && shell()->isVisible(); }));
    reactivate();
    const QString shopId = AppData::cacheOwner().value_or(QString());
    ASSERT_FALSE(shopId.isEmpty());
    ASSERT_NE(shopId, tenant);
    tenant = shopId;
    EXPECT_EQ(shell()->pane()->header()->shopName(), QStringLiteral("Bright Wash"));
    EXPECT_EQ(shop().profile.value("shopName", std::string()), "Bright Wash");
    EXPECT_EQ(shell()->shownSection(), DesktopSection::dashboard);

    // Signing out and in again opens the same shop.
    EXPECT_EQ(signOut(), desk::signOutMessage(0));
    EXPECT_FALSE(authState().isLoggedIn());
    signIn(QStringLiteral("0551234567"), QStringLiteral("laundry-2026"));
    EXPECT_EQ(app->shellKey(), shopId);
    EXPECT_EQ(shell()->pane()->header()->shopName(), QStringLiteral("Bright Wash"));

    // With the server down a customer is added; the sign-out question counts the change.
    server.stop();
    addCustomer(QStringLiteral("Esi Tetteh"), QStringLiteral("0209876543"));
    ASSERT_TRUE(AppData::customers().byPhone(QStringLiteral("0209876543")).has_value());
    EXPECT_EQ(opCount(), 1);
    // The drain has found the server gone, so signing in again will need it back.
    ASSERT_TRUE(waitUntil([] { return OpLogSync::lastError() == ApiClient::kOfflineMessage; }));
    EXPECT_EQ(signOut(), desk::signOutMessage(1, true));
    EXPECT_EQ(opCount(), 1);

    ASSERT_TRUE(server.restart());
    signIn(QStringLiteral("0551234567"), QStringLiteral("laundry-2026"));
    ASSERT_TRUE(logDrained());
    EXPECT_EQ(countWhere(shop().customers, "name", QStringLiteral("Esi Tetteh")), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/customers")).size(), 1);
}

// Orders, customers and attendance taken while the server is stopped are kept on this
// computer and reach the server exactly once when it is started again.
TEST_F(AcceptSyncTest, WorkWhileTheServerIsStoppedArrivesOnceWhenItStarts) {
    seedServer();
    openApp();
    signInAsOwner();
    server.stop();
    server.clearRequests();

    const QString first = takeQuickOrder(QStringLiteral("Kojo Asante"), QStringLiteral("0241112233"), QStringLiteral("30"));
    const QString second = takeQuickOrder(QStringLiteral("Adjoa Mensah"), QStringLiteral("0243334455"), QStringLiteral("12.50"));
    addCustomer(QStringLiteral("Esi Tetteh"), QStringLiteral("0209876543"));

    ASSERT_NE(clockMemberIn(), nullptr);

    // Nothing could reach the server; all of it waits here.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_GE(opCount(), 4);

    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(logDrained());
    EXPECT_EQ(countWhere(shop().orders, "id", first), 1);
    EXPECT_EQ(countWhere(shop().orders, "id", second), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile")).size(), 2);
    EXPECT_EQ(countWhere(shop().customers, "name", QStringLiteral("Esi Tetteh")), 1);
    EXPECT_EQ(countWhere(shop().attendance, "staffId", kMember), 1);
    // Each write went once: no create was repeated.
    QHash<QString, int> keys;
    for (const RecordedRequest &r : server.requests())
        if (r.method != QLatin1String("GET") && !r.idempotencyKey.isEmpty()) ++keys[r.idempotencyKey];
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

// A change the server refuses with 422 shows in settings; it is retried once the server
// accepts; a refused profile change is discarded and the server's comes back.
TEST_F(AcceptSyncTest, ARefusedChangeIsRetriedOrDiscardedFromSettings) {
    const std::string serverName = "Accra Fresh";
    shop().profile["shopName"] = serverName;
    openApp();
    signInAsOwner();
    EXPECT_EQ(shell()->pane()->header()->shopName().toStdString(), serverName);

    Json refusal = Json::object();
    refusal["message"] = "Phone number already used";
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/customers"), 422, refusal);
    addCustomer(QStringLiteral("Esi Tetteh"), QStringLiteral("0209876543"));
    const QString customerId = AppData::customers().byPhone(QStringLiteral("0209876543"))->id;

    go(DesktopSection::settings);
    openArea(QStringLiteral("sync"));
    const QString title = QStringLiteral("Customer create ") + customerId;
    ASSERT_TRUE(waitUntil([&] { return failedRow(title) != nullptr; }));
    EXPECT_EQ(find<desk::InfoBar>(QStringLiteral("failedBar"))->title(), QStringLiteral("1 change could not be saved on the server"));
    EXPECT_EQ(failedRow(title)->findChild<QLabel *>(QStringLiteral("rowError"))->text(), QStringLiteral("Phone number already used"));
    EXPECT_EQ(pendingText(), QStringLiteral("1 change waiting to sync."));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("syncStatusText"))->text() == QStringLiteral("Changes need attention"));
    grab(QStringLiteral("settings-refused-change"));

    click(failedRow(title)->findChild<QPushButton *>(QStringLiteral("retry")));
    ASSERT_TRUE(waitUntil([&] { return pendingText() == QStringLiteral("Everything on this computer has reached the server."); }));
    EXPECT_TRUE(find(QStringLiteral("noProblems"))->isVisible());
    EXPECT_EQ(countWhere(shop().customers, "id", customerId), 1);

    // The profile: a new name, refused; discarding it restores the server's.
    openArea(QStringLiteral("profile"));
    auto *name = find<QLineEdit>(QStringLiteral("shopName"));
    ASSERT_NE(name, nullptr);
    refusal["message"] = "Shop name is taken";
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop"), 422, refusal);
    click(name);
    name->selectAll();
    typeText(name, QStringLiteral("Osu Fresh"));
    click(find<QPushButton>(QStringLiteral("saveProfile")));
    EXPECT_TRUE(toastSays(QStringLiteral("Business profile saved.")));
    ASSERT_TRUE(waitUntil([&] { return failedRow(QStringLiteral("Business profile update")) != nullptr; }));
    EXPECT_EQ(shell()->pane()->header()->shopName(), QStringLiteral("Osu Fresh"));
    click(failedRow(QStringLiteral("Business profile update"))->findChild<QPushButton *>(QStringLiteral("discard")));
    QDialog *question = waitForDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Discard this change?"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Discard")));
    reactivate();
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("noProblems"))->isVisible(); }));
    // The profile has no record identifier to fetch by: the server's copy comes with the
    // next refresh, here F5.
    key(Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return appdata::currentShop() && appdata::currentShop()->shopName.toStdString() == serverName; }));
    EXPECT_TRUE(waitUntil([&] { return shell()->pane()->header()->shopName().toStdString() == serverName; }));
    EXPECT_EQ(opCount(), 0);
    EXPECT_EQ(shop().profile.value("shopName", std::string()), serverName);
}

// The status line tells being offline from changes that need the user, and a click on it
// opens the sync area of the settings, where those changes are.
TEST_F(AcceptSyncTest, TheStatusLineTellsOfflineFromRefusedChangesAndLeadsToThem) {
    openApp();
    signInAsOwner();
    auto *status = find<desk::SyncStatusLine>(QStringLiteral("syncStatus"));
    ASSERT_NE(status, nullptr);
    const auto statusText = [&] { return find<QLabel>(QStringLiteral("syncStatusText"))->text(); };
    // Clicked from another section, it opens the sync area in view.
    const auto clickThrough = [&] {
        go(DesktopSection::dashboard);
        click(find<desk::SyncStatusLine>(QStringLiteral("syncStatus")));
        ASSERT_EQ(shell()->shownSection(), DesktopSection::settings);
        desk::SettingsExpander *sync = settings()->expander(QStringLiteral("sync"));
        ASSERT_NE(sync, nullptr);
        EXPECT_TRUE(sync->isExpanded());
        auto *scroll = find<QScrollArea>(QStringLiteral("settingsScroll"));
        ASSERT_NE(scroll, nullptr);
        QWidget *viewport = scroll->viewport();
        ASSERT_TRUE(waitUntil([&] {
            const QRect header(sync->header()->mapTo(viewport, QPoint(0, 0)), sync->header()->size());
            return viewport->rect().contains(header);
        })) << "the sync area's header is in view";
    };

    // Offline with a change waiting: nothing to review.
    server.stop();
    addCustomer(QStringLiteral("Esi Tetteh"), QStringLiteral("0209876543"));
    ASSERT_TRUE(waitUntil([&] { return statusText() == QStringLiteral("Offline \u00B7 saving on this PC"); }))
        << statusText().toStdString();
    ASSERT_NO_FATAL_FAILURE(clickThrough());
    EXPECT_TRUE(waitUntil([&] { return pendingText() == QStringLiteral("1 change waiting to sync."); })) << pendingText().toStdString();
    grab(QStringLiteral("status-line-offline-to-sync"));

    // Back online the server refuses it: the change needs the user, and stays so offline.
    Json refusal = Json::object();
    refusal["message"] = "Phone number already used";
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/customers"), 422, refusal);
    ASSERT_TRUE(server.restart());
    const QString title = QStringLiteral("Customer create ") + AppData::customers().byPhone(QStringLiteral("0209876543"))->id;
    ASSERT_TRUE(waitUntil([&] { return failedRow(title) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return statusText() == QStringLiteral("Changes need attention"); }));
    server.stop();
    addCustomer(QStringLiteral("Kofi Asare"), QStringLiteral("0201234567"));
    ASSERT_TRUE(waitUntil([] { return OpLogSync::lastError() == ApiClient::kOfflineMessage; }));
    EXPECT_EQ(statusText(), QStringLiteral("Changes need attention"));
    ASSERT_NO_FATAL_FAILURE(clickThrough());
    ASSERT_TRUE(waitUntil([&] { return failedRow(title) != nullptr && failedRow(title)->isVisible(); }));
    // The area makes room for the row: no wrapped text is cut to less than its lines.
    const auto roomy = [](QWidget *w) {
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && l->height() < l->heightForWidth(l->width())) return false;
        return true;
    };
    ASSERT_TRUE(waitUntil([&] { return roomy(failedRow(title)) && roomy(find<desk::InfoBar>(QStringLiteral("failedBar"))); }));
    grab(QStringLiteral("status-line-attention-to-sync"));
    ASSERT_TRUE(server.restart());
}

} // namespace
} // namespace corvela::test
