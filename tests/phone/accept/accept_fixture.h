#pragma once

// The whole phone interface as a user meets it: the phone root in a phone-sized window,
// signed out, over a fresh account database, against the fake shop server; every screen's
// own client pointed at that server. Helpers sign in through the sign-in screen, open the
// drawer, and wait on conditions with time-outs long enough for a loaded machine.

#include "phone_server_fixture.h"

#include "features/auth/views/auth_page.h"
#include "features/auth/views/auth_phone_field.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_text_field.h"
#include "features/auth/views/login_view.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/home/views/home_view.h"
#include "features/home/views/main_view.h"
#include "features/home/views/main_view_body.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/views/new_order_customer_search.h"
#include "features/receipts/receipt_printing.h"
#include "features/settings/data/appearance_sync.h"
#include "features/settings/data/csv_export.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/settings/views/settings_tile.h"
#include "features/settings/views/settings_view.h"
#include "phone_widgets/app_drawer.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/router_error_page.h"
#include "phone_widgets/dashboard_app_bar.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_api.h"
#include "recording_printing.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace corvela::test {

// Names a size-parameterised case by its width.
inline std::string widthName(const ::testing::TestParamInfo<QSize> &param) {
    return std::to_string(param.param.width());
}

class AcceptTest : public PhoneServerTest {
protected:
    static constexpr std::chrono::seconds kPatience = kHangDeadline;

    void SetUp() override {
        PhoneServerTest::SetUp();
        keepSnackBars();
        PhoneApi::setClientFactory([this] { return client(); });
        NewOrderCustomerSearch::setClientFactory([this] { return client(); });
        CsvExport::setClientFactory([this] { return client(); });
        AppearanceSync::instance().resetForTesting();
        AppearanceSync::instance().setClientFactory([this] { return client(); });
        ReceiptPrinting::setInstanceForTesting(&printing);
    }
    void TearDown() override {
        ReceiptPrinting::setInstanceForTesting(nullptr);
        AppearanceSync::instance().setClientFactory({});
        AppearanceSync::instance().resetForTesting();
        CsvExport::setClientFactory({});
        NewOrderCustomerSearch::setClientFactory(nullptr);
        PhoneApi::setClientFactory({});
        PhoneServerTest::TearDown();
    }

    // The phone root at this size, at the sign-in screen.
    void start(QSize size) {
        openApp(size);
        settle();
        ASSERT_EQ(path(), QStringLiteral("/login"));
    }

    template <typename T> T *page() const { return qobject_cast<T *>(nav()->currentPage()); }

    // Waits until the navigator shows this path and its transition is over.
    bool landsOn(const QString &expected, std::chrono::seconds within = kPatience) {
        const bool ok = waitPatiently([&] { return path() == expected; }, within);
        if (ok) settle();
        return ok;
    }
    template <typename Pred> static bool eventually(Pred pred) { return waitPatiently(pred, kPatience); }

    // Scrolls w into view in the scroll areas that hold it, then taps it.
    static void tap(QWidget *w) {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p)) area->ensureWidgetVisible(w, 0, 24);
        click(w);
    }
    static void retype(QLineEdit *edit, const QString &text) {
        tap(edit);
        edit->selectAll();
        pressKey(edit, Qt::Key_Backspace);
        typeText(edit, text);
    }

    // Signs in through the sign-in screen with the keyboard and waits for home.
    void logIn(const QString &phone, const QString &password) {
        ASSERT_TRUE(landsOn(QStringLiteral("/login")));
        auto *view = page<auth::LoginView>();
        ASSERT_NE(view, nullptr);
        retype(view->phoneField()->edit(), phone);
        retype(view->passwordField()->edit(), password);
        pressKey(view->passwordField()->edit(), Qt::Key_Return);
        ASSERT_TRUE(landsOn(QStringLiteral("/home"))) << "still on " << path().toStdString();
    }
    void logInOwner() { logIn(owner.phone, owner.password); }

    HomeView *homeView() const {
        auto *main = page<MainView>();
        return main ? qobject_cast<HomeView *>(main->body()->tabScreen()) : nullptr;
    }
    // Back to home with the back buttons of the screens on the way.
    void backHome() {
        for (int i = 0; i < 10 && path() != QStringLiteral("/home"); ++i) {
            nav()->pop();
            settle();
        }
        ASSERT_EQ(path(), QStringLiteral("/home"));
    }
    // The navigator's error page is on screen instead of a screen.
    bool errorPageShown() const {
        for (auto *page : window->findChildren<RouterErrorPage *>())
            if (page->isVisible()) return true;
        return false;
    }
    // A text a person reads on the page: a label's, or an app bar's title.
    static bool showsText(const QWidget *page, const QString &text) {
        for (auto *label : page->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == text) return true;
        for (auto *label : page->findChildren<ElidedLabel *>())
            if (label->isVisible() && label->text() == text) return true;
        return false;
    }
    // The screen on top is this screen, shown with this title, and no error page.
    void expectScreen(const QString &name, const char *screen, const QString &title) {
        QWidget *shown = nav()->currentPage();
        ASSERT_NE(shown, nullptr) << name.toStdString();
        EXPECT_FALSE(errorPageShown()) << name.toStdString();
        EXPECT_TRUE(shown->inherits(screen)) << name.toStdString() << " shows " << shown->metaObject()->className();
        EXPECT_TRUE(shown->isVisible()) << name.toStdString();
        EXPECT_TRUE(showsText(shown, title)) << name.toStdString() << " has no title " << title.toStdString();
    }
    // Leaves the screen on top by its app bar's back button.
    void leaveByBack(const QString &expectedPath) {
        QAbstractButton *back = nullptr;
        for (auto *b : nav()->currentPage()->findChildren<QAbstractButton *>(QStringLiteral("backButton")))
            if (b->isVisible()) back = b;
        ASSERT_NE(back, nullptr) << "no back button on " << path().toStdString();
        click(back);
        ASSERT_TRUE(landsOn(expectedPath)) << "still on " << path().toStdString();
    }
    // Opens the drawer from home's menu button.
    AppDrawer *openDrawer() {
        HomeView *home = homeView();
        EXPECT_NE(home, nullptr) << path().toStdString();
        if (!home) return nullptr;
        click(home->appBar()->menuButton());
        AppDrawer *drawer = nullptr;
        eventually([&] { return (drawer = shownDrawer()) != nullptr; });
        return drawer;
    }
    // The drawer on screen; closed ones wait hidden for the event loop to delete them.
    AppDrawer *shownDrawer() const {
        for (auto *drawer : window->findChildren<AppDrawer *>())
            if (drawer->isVisible()) return drawer;
        return nullptr;
    }
    // Opens a drawer entry from home and waits for its screen.
    void openFromDrawer(const QString &label, const QString &expectedPath) {
        backHome();
        AppDrawer *drawer = openDrawer();
        ASSERT_NE(drawer, nullptr);
        QPushButton *entry = nullptr;
        for (auto *b : drawer->findChildren<QPushButton *>(QStringLiteral("drawerEntry")))
            if (b->property("entryLabel") == label) entry = b;
        ASSERT_NE(entry, nullptr) << label.toStdString() << " in " << drawer->entryLabels().join(", ").toStdString();
        click(entry);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(landsOn(expectedPath)) << "still on " << path().toStdString();
    }
    // A settings tile tapped on the settings screen (opened from the drawer).
    void openSetting(const QString &title, const QString &expectedPath) {
        if (path() != QStringLiteral("/settings")) openFromDrawer(QStringLiteral("Settings"), QStringLiteral("/settings"));
        auto *settings = page<SettingsView>();
        ASSERT_NE(settings, nullptr);
        QWidget *tile = settings->tile(title);
        ASSERT_NE(tile, nullptr) << title.toStdString();
        tap(tile);
        ASSERT_TRUE(landsOn(expectedPath)) << "still on " << path().toStdString();
    }
    // Signs out from the settings screen, confirming the dialog; returns the dialog's text.
    QString signOut() {
        openFromDrawer(QStringLiteral("Settings"), QStringLiteral("/settings"));
        auto *settings = page<SettingsView>();
        if (!settings) return {};
        tap(settings->logoutButton());
        PhoneAlertDialog *dialog = nullptr;
        EXPECT_TRUE(eventually([&] { return (dialog = window->findChild<PhoneAlertDialog *>()) && dialog->isVisible(); }));
        if (!dialog) return {};
        QStringList texts;
        for (auto *label : dialog->findChildren<QLabel *>()) texts << label->text();
        click(dialog->confirmButton());
        EXPECT_TRUE(eventually([&] { return !authState().isLoggedIn() && path() == QStringLiteral("/login"); }));
        settle();
        return texts.join(QLatin1Char('\n'));
    }

    // The snack bar's text once one with this text shows.
    bool snackShows(const QString &text) {
        return eventually([&] {
            SnackBar *bar = SnackBar::current(nav());
            return bar && bar->message() == text;
        });
    }
    QString snackText() {
        SnackBar *bar = waitForSnackBar(nav(), kPatience);
        return bar ? bar->message() : QString();
    }
    bool dialogShown() const {
        for (auto *dialog : window->findChildren<PhoneAlertDialog *>())
            if (dialog->isVisible()) return true;
        return false;
    }
    bool answer(bool confirm) { return answerPhoneDialog(window.get(), confirm); }

    // Waits for the pulls that signing in started, so that records stored now as the
    // server's copy do not race them.
    static bool quiet() {
        return eventually([] { return forgottenTasksRunning() == 0 && !OpLogSync::isSyncing(); });
    }
    // Stored as the server's copy (no operation), unless a pull brought it already.
    static void holdOrder(const Order &o) {
        if (!AppData::orders().byId(o.id)) AppData::orders().addFirst(o, false);
    }
    static void holdBranch(const Branch &b) {
        if (!AppData::branches().byId(b.id)) AppData::branches().add(b, false);
    }
    static void holdMember(const StaffMember &m) {
        if (AppData::staff().byId(m.id)) return;
        StaffWriteOptions stored;
        stored.enqueueSync = false;
        AppData::staff().add(m, stored);
    }
    // The member on the server's staff list too.
    void serveMember(const StaffMember &m) {
        Json served = m.toJson();
        served["publicId"] = m.id.toStdString();
        shop().staff.push_back(served);
    }

    // Shift hours 09:00 to 17:00 here and on the server, and one member, Ama, on both.
    StaffMember attendanceReady(bool requireReason) {
        shiftNineToFive(requireReason);
        StaffMember ama;
        ama.id = QStringLiteral("ST-AMA00001");
        ama.name = QStringLiteral("Ama Owusu");
        ama.role = StaffRole::sales;
        serveMember(ama);
        EXPECT_TRUE(quiet());
        holdMember(ama);
        flush();
        return ama;
    }
    static ShopProfile shopProfile(double tax) {
        ShopProfile p;
        p.shopName = QStringLiteral("Fresh Fold Laundry");
        p.ownerName = QStringLiteral("Akosua Boateng");
        p.email = QStringLiteral("akosua@freshfold.com");
        p.phone = QStringLiteral("0244123456");
        p.location = QStringLiteral("Accra - Osu");
        p.businessType = QStringLiteral("Wash & Fold");
        p.taxRate = tax;
        return p;
    }

    // Queued operations of this domain (and verb, when given).
    static int queued(const QString &domain, const QString &verb = {}) {
        int n = 0;
        for (const OpLogEntry &op : ops())
            if (op.domain == domain && (verb.isEmpty() || op.verb == verb)) ++n;
        return n;
    }
    // How many records of the server's list carry this identifier.
    static int countOnServer(const Json &list, const QString &id) {
        int n = 0;
        for (const Json &record : list)
            if (record.value("id", std::string()) == id.toStdString()) ++n;
        return n;
    }

    void grab(const QString &name) {
        QCoreApplication::processEvents();
        const QString file = QStringLiteral(CORVELA_PICTURES_DIR "/flow-%1-%2.png").arg(name).arg(window->width());
        EXPECT_TRUE(saveGrab(window.get(), file)) << file.toStdString();
    }

    RecordingPrinting printing;
};

} // namespace corvela::test
