#pragma once

// The owner signed in on a phone window against the fake shop server, with the settings
// screens' own clients pointed at it.

#include "phone_server_fixture.h"

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "features/settings/data/appearance_sync.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "phone_widgets/phone_api.h"

#include <QLabel>
#include <QLineEdit>

namespace corvela::test {

class SettingsScreenTest : public PhoneServerTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        PhoneServerTest::SetUp();
        keepSnackBars();
        PhoneApi::setClientFactory([this] { return client(); });
        AppearanceSync::instance().resetForTesting();
        AppearanceSync::instance().setClientFactory([this] { return client(); });
    }
    void TearDown() override {
        AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
        PhoneApi::setClientFactory({});
        AppearanceSync::instance().setClientFactory({});
        AppearanceSync::instance().resetForTesting();
        PhoneServerTest::TearDown();
    }

    QSize size() const { return GetParam(); }
    // Signed in at home, with the route pushed over it.
    void signedIn() {
        if (!app) openApp(size());
        if (!authState().isLoggedIn()) signIn();
        settle();
    }
    template <typename View> View *openRoute(const QString &path) {
        signedIn();
        nav()->open(RouteRequest::to(path));
        settle();
        return qobject_cast<View *>(nav()->currentPage());
    }
    // The device keeps what it holds: opening refreshes get no profile.
    void keepDeviceProfile() {
        server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"), 500, Json::object(),
                        FakeShopServer::kAlways);
    }
    template <typename View> View *current() { return qobject_cast<View *>(nav()->currentPage()); }

    // A staff member of the shop bound to the open database.
    // (Signing in binds the owner, so the session turns staff after it.)
    void becomeStaff(const QString &role = QStringLiteral("sales")) {
        signedIn();
        AppData::setStaffSessionFacts(QStringLiteral("USR-STAFF-1"), role);
    }
    static ShopProfile profile() {
        ShopProfile p;
        p.shopName = QStringLiteral("Fresh Fold Laundry");
        p.ownerName = QStringLiteral("Akosua Boateng");
        p.email = QStringLiteral("akosua@freshfold.com");
        p.phone = QStringLiteral("0244123456");
        p.location = QStringLiteral("Accra - Osu");
        p.businessType = QStringLiteral("Wash & Fold");
        p.registrationNumber = QStringLiteral("C0012345678");
        p.operatingHours = QStringLiteral("06:00 – 22:00");
        p.taxRate = 0.15;
        return p;
    }
    // Stored as the server's copy would be: no operation queued.
    static void seedProfile(const ShopProfile &p) {
        AppData::shop().save(p, false);
        flush();
    }
    // The server holds the same profile, so opening refreshes change nothing.
    void serverProfile(const ShopProfile &p) { shop().profile = p.toJson(); }
    static void sql(const QString &statement) {
        runTask(AppData::db().read([statement](DbConnection &c) { c.exec(statement); }));
    }
    static qint64 opCount() { return runTask(AppData::db().opCount()); }
    static int opsOf(const QString &domain) {
        int n = 0;
        for (const OpLogEntry &e : ops())
            if (e.domain == domain) ++n;
        return n;
    }
    bool answer(bool confirm) { return answerPhoneDialog(window.get(), confirm); }
    int dialogsShown() const {
        int n = 0;
        for (auto *dialog : window->findChildren<PhoneAlertDialog *>())
            if (dialog->isVisible()) ++n;
        return n;
    }
    bool grab(const QString &name) {
        QCoreApplication::processEvents();
        return saveGrab(window.get(), QStringLiteral(CORVELA_PICTURES_DIR "/") + name +
                                          QStringLiteral("-%1.png").arg(size().width()));
    }
    // Every text the window shows in a label.
    QStringList shownLabels() const {
        QStringList out;
        for (auto *label : window->findChildren<QLabel *>())
            if (label->isVisibleTo(window.get())) out << label->text();
        return out;
    }
};

} // namespace corvela::test
