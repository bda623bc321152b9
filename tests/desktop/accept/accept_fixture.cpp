/*
 * Runs the desktop application in-process against a fake shop server and drives it with simulated
 * clicks and keys. SetUp points process-wide settings at this fixture's server, monitor and folder
 * list, starts the data layer, sync engine and notification center, and TearDown undoes this in an
 * order that lets running tasks finish first. A test calls openApp, then a sign-in, then helpers
 * such as go, key and typeOnFocus, which act on whatever page or focus the earlier step left.
 * Outcomes are read from the screen, from the list of toasts that an event filter fills, from the
 * local operation log, or from the server's records.
 */
#include "accept_fixture.h"

#include "core/async/forgotten_tasks.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/files/file_delivery.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/network/api_client.h"
#include "core/network/auth_token_store.h"
#include "core/network/default_server_for_testing.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/desktop_table.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/toast.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/pages/auth/desktop_auth_page.h"
#include "desktop/pages/orders/orders_page.h"
#include "desktop/shell/nav_pane.h"
#include "desktop/controls/nav_item.h"
#include "features/auth/data/auth_state.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/models/order.h"
#include "features/staff/models/attendance_settings.h"
#include "features/staff/models/staff_member.h"
#include "features/settings/data/appearance_sync.h"
#include "run_task.h"
#include "test_env.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace corvela::test {

namespace {
// Replacements for the start-up chores handed to AppData: the import reports success and the
// cleanup ends at once, and neither touches the database or the store it is given.
QCoro::Task<bool> noImport(AppDatabase &, LocalStore &) { co_return true; }
QCoro::Task<void> noCleanup(AppDatabase &) { co_return; }

// Notes the message of each toast as it shows.
class ToastWatch : public QObject {
public:
    explicit ToastWatch(std::shared_ptr<QStringList> shown) : shown_(std::move(shown)) {
        // A filter on the application object sees events for widgets in whatever window they
        // appear, so no toast has to be known beforehand. Qt drops the filter when this object is
        // destroyed.
        qApp->installEventFilter(this);
    }

protected:
    // The name and message are read at the moment of the Show event, so a toast must have both set
    // before it is shown. Returning false lets the event go on to its widget; true would swallow
    // it.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("toast"))
            if (auto *bar = qobject_cast<desk::InfoBar *>(watched)) *shown_ << bar->message();
        return false;
    }

private:
    // Shared with the fixture, which reads and trims the same list in toastSays.
    std::shared_ptr<QStringList> shown_;
};

// Returns the plain QObject type so that the header can hold the watcher without knowing its
// class.
std::unique_ptr<QObject> watchShown(std::shared_ptr<QStringList> shown) {
    return std::make_unique<ToastWatch>(std::move(shown));
}
} // namespace

// The order matters: the server must run before its address is read by options(), and the stores
// are reset and the chores replaced before the init calls use them. A failed start leaves SetUp
// early, yet googletest still calls TearDown, which therefore has to cope with a half-built
// fixture.
void AcceptTest::SetUp() {
    ConnectivityMonitor::setInstanceForTesting(&monitor);
    ASSERT_NE(server.start(), 0);
    setDefaultServerForTesting(options());
    resetFolders();
    OpLogSync::resetForTesting();
    LocalStore::resetForTesting();
    AppData::resetForTesting();
    AppData::setStartupChores(noImport, noCleanup);
    // The identifier is kept because shop() and signInAs look the shop up by it.
    tenant = server.addShop(ownerPhone, ownerPassword);
    // The start-up steps of the application, in its order.
    runTask(LocalStore::init());
    // A function rather than a value, so the cache's owner is read when it is called; at this
    // point nobody has signed in yet.
    ApiClient::setBoundShop([] { return AppData::cacheOwner(); });
    runTask(AppData::init());
    authState().setLoggedIn(false);
    DesktopRefresh::instance().resetForTesting();
    AppearanceSync::instance().resetForTesting();
    // Quick retries, so that a server that comes back is reached within moments.
    OpLogSync::setTimings({std::chrono::milliseconds(5), std::chrono::milliseconds(100), std::chrono::milliseconds(400)});
    OpLogSync::start();
    NotificationCenter::Options o;
    // An hour between polls keeps timed polling out of a test's run, so that it does not mix with
    // what the test itself sets off.
    o.pollInterval = std::chrono::hours(1);
    o.debounce = std::chrono::milliseconds(5);
    o.http = options();
    o.live.baseUrl = server.baseUrl();
    o.live.extraCaCertPath = FakeShopServer::defaultCertificatePath();
    o.live.reconnectDelay = std::chrono::milliseconds(50);
    o.live.connectionTimeout = std::chrono::seconds(3);
    center = std::make_unique<NotificationCenter>(o);
    runTask(center->start(&authState()));
    // A process-wide scale, put back to 1 in TearDown. At 0.3 toasts go quickly, which is why
    // toastSays reads a recorded list and does not look for a visible toast.
    desk::ToastTimings::setScale(0.3);
    toastWatch = watchShown(toastsShown);
    // The system's file manager stays shut; the test notes what it would show.
    setFolderOpenerForTesting([this](const QString &folder) { openedFolders << folder; });
}

void AcceptTest::TearDown() {
    // The application goes before the center because openApp gave it a raw pointer to the center,
    // which this fixture owns.
    app.reset();
    QApplication::processEvents();
    authState().setLoggedIn(false);
    center.reset();
    OpLogSync::stop();
    // Whatever a page, the refresher or the engine started ends once its answer comes:
    // let it, so that no frame is left behind for the leak check.
    const bool settled = waitUntil(
        [] { return forgottenTasksRunning() == 0 && !OpLogSync::isSyncing() && !DesktopRefresh::instance().busy(); });
    // Recorded as a non-fatal failure so that the database is still closed and the global settings
    // are still restored for the next test.
    if (!settled) ADD_FAILURE() << forgottenTasksRunning() << " background tasks still running at the end";
    // There may be no database if SetUp stopped early, or a closed one if the test closed it.
    if (AppData::hasDatabase() && !AppData::db().isClosed()) {
        // An exception from the flush must not leave TearDown here, since the close and the resets
        // below would then be skipped.
        try {
            runTask(AppData::flush());
        } catch (...) {
        }
        runTask(AppData::db().close());
    }
    OpLogSync::resetForTesting();
    DesktopRefresh::instance().resetForTesting();
    AppearanceSync::instance().resetForTesting();
    AppData::resetForTesting();
    LocalStore::resetForTesting();
    // From here on the process-wide hooks are cleared. The folder opener captures this fixture and
    // the monitor is one of its members, so both would dangle once the test object is destroyed.
    ApiClient::setBoundShop({});
    setDefaultServerForTesting(std::nullopt);
    desk::ToastTimings::setScale(1);
    Clock::setForTesting(nullptr);
    setFolderOpenerForTesting(nullptr);
    ConnectivityMonitor::setInstanceForTesting(nullptr);
}

// Reads the address from the running server, so call it only after server.start(). The certificate
// path lets clients accept the fake server's own certificate.
HttpOptions AcceptTest::options() const {
    HttpOptions o;
    o.baseUrl = server.baseUrl();
    o.extraCaCertPath = FakeShopServer::defaultCertificatePath();
    return o;
}

// Needs the center made in SetUp. The returned reference belongs to the fixture and lasts until
// TearDown or another openApp; a second call builds the new window before the old one is
// destroyed.
DesktopApp &AcceptTest::openApp() {
    DesktopServices services;
    services.notifications = center.get();
    services.pageTransition = std::chrono::milliseconds(0);
    app = std::make_unique<DesktopApp>(nullptr, services);
    app->resize(1280, 800);
    app->show();
    app->activateWindow();
    QApplication::setActiveWindow(app.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get(), kHangDeadlineMs));
    // Key helpers send to the focused widget, so typing should not begin before something has
    // focus. The result is not checked here.
    waitUntil([] { return QApplication::focusWidget() != nullptr; });
    return *app;
}

// The ASSERT and FAIL lines return from this helper only, not from the test that called it; a test
// that must stop has to check for the failure itself.
void AcceptTest::signIn(const QString &phone, const QString &password) {
    auto *phoneBox = find<QLineEdit>(QStringLiteral("signin-phone"));
    auto *passwordBox = find<QLineEdit>(QStringLiteral("signin-password"));
    ASSERT_TRUE(phoneBox && passwordBox) << "no sign-in form";
    // Text left from an earlier sign-in would otherwise be joined to what is typed now.
    phoneBox->clear();
    passwordBox->clear();
    click(phoneBox);
    typeText(phoneBox, phone);
    click(passwordBox);
    typeText(passwordBox, password);
    pressKey(passwordBox, Qt::Key_Return);
    // The shell is looked up anew on each pass, because it can still be null while the sign-in is
    // being answered.
    const bool signedIn = waitUntil([this] { return shell() != nullptr && shell()->isVisible(); });
    if (!signedIn) {
        auto *error = find<desk::InfoBar>(QStringLiteral("signin-error"));
        FAIL() << "no shell after signing in as " << phone.toStdString() << ": "
               << (error && error->isVisible() ? error->message().toStdString() : std::string("no error shown"));
    }
    waitUntil([] { return !DesktopRefresh::instance().busy(); });
    reactivate();
}

void AcceptTest::signInAs(const QString &role) {
    if (role == QLatin1String("owner")) return signInAsOwner();
    // The counter keeps the numbers apart within one test: the first staff user gets 024555001,
    // the second 024555002. Each call adds a new user, so two calls with the same role give two
    // different people.
    const QString phone = QStringLiteral("02455500") + QString::number(++staffCount);
    server.addStaffUser(tenant, phone, QStringLiteral("4321"), role);
    signIn(phone, QStringLiteral("4321"));
}

QString AcceptTest::signOut() {
    click(find(QStringLiteral("nav-sign-out")));
    QDialog *question = waitForDialog();
    if (!question) {
        ADD_FAILURE() << "no sign-out question";
        return {};
    }
    // The message is copied before the question is answered, since the label may go away with its
    // dialog.
    const QString message = question->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text();
    EXPECT_TRUE(answerDialog(QStringLiteral("Sign out")));
    EXPECT_TRUE(waitUntil([this] { return app->authPage() != nullptr && app->authPage()->isVisible(); }));
    reactivate();
    return message;
}

void AcceptTest::go(desk::DesktopSection section) {
    // A section that the signed-in role does not get in the pane fails here, with the section's
    // name in the message.
    desk::NavItem *item = shell()->pane()->item(section);
    ASSERT_TRUE(item && item->isVisible()) << desk::sectionName(section).toStdString();
    click(item);
    ASSERT_TRUE(waitUntil([&] { return shell()->shownSection() == section && page() && page()->isVisible(); }));
    QApplication::processEvents();
}

// Needs a page on show. Looks among the page's buttons only, and gives null if the action has no
// visible button, so callers check before clicking.
QToolButton *AcceptTest::command(const QString &actionName) const {
    for (auto *b : page()->findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->objectName() == actionName && b->isVisible()) return b;
    return nullptr;
}

// The window is activated only if no modal dialog, popup or active window exists; doing it
// regardless would take the keys away from an open dialog or menu.
void AcceptTest::key(Qt::Key k, Qt::KeyboardModifiers m) const {
    if (!QApplication::activeModalWidget() && !QApplication::activeWindow() && !QApplication::activePopupWidget())
        reactivate();
    pressKeyOnFocus(k, m);
}

void AcceptTest::typeOnFocus(const QString &text) {
    // A modal dialog remembers its focus widget even while its window is inactive, when
    // QApplication::focusWidget() can be null, so the dialog is asked first. With no target at all
    // nothing is typed.
    QWidget *target = QApplication::activeModalWidget() && QApplication::activeModalWidget()->focusWidget()
                          ? QApplication::activeModalWidget()->focusWidget()
                          : QApplication::focusWidget();
    if (target) QTest::keyClicks(target, text);
}

// Empty both when nothing has the focus and when the focused widget has no object name.
QString AcceptTest::focusName() {
    QWidget *focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

void AcceptTest::reactivate() const {
    app->activateWindow();
    QApplication::setActiveWindow(app.get());
    // Offscreen windows may never report active; the calls above are what matter.
    (void)QTest::qWaitForWindowActive(app.get());
}

// Takes toasts in the order they were shown. With "A saved", "B clocked in" and "C saved"
// recorded, asking for "clocked in" matches index 1 and removes two entries, leaving "C saved";
// asking for "A saved" afterwards would time out. Check toasts in the order they are expected. A
// timeout removes nothing.
bool AcceptTest::toastSays(const QString &text, std::chrono::milliseconds timeout) const {
    auto shownAt = [&] {
        for (qsizetype i = 0; i < toastsShown->size(); ++i)
            if (toastsShown->at(i).contains(text)) return i;
        return qsizetype(-1);
    };
    if (!waitUntil([&] { return shownAt() >= 0; }, timeout)) return false;
    toastsShown->remove(0, shownAt() + 1);
    return true;
}

QDialog *AcceptTest::waitForDialog(const QString &name) const {
    QDialog *dialog = nullptr;
    waitUntil([&] {
        // Content dialogs lie inside the window; others are windows of their own.
        dialog = name.isEmpty() ? openDialog() : findByName<QDialog>(app.get(), name);
        return dialog && dialog->isVisible();
    });
    // The wait's result is not used, so the last dialog found is tested again: it may be missing,
    // or present but hidden.
    if (!dialog || !dialog->isVisible()) return nullptr;
    // The platform of the tests does not activate dialogs itself.
    QApplication::setActiveWindow(dialog);
    return dialog;
}

// Changes the server refused stay in the log until they are retried or discarded, so this times
// out while one awaits review.
bool AcceptTest::logDrained(std::chrono::milliseconds timeout) {
    return waitUntil([] { return opCount() == 0; }, timeout);
}

int AcceptTest::opCount() { return int(runTask(AppData::db().opCount())); }

// Returns a copy of the first match, or a null Json when there is none, so callers test
// is_object() before reading fields. Entries that are not objects are passed over.
Json AcceptTest::record(const Json &list, const QString &id) {
    for (const Json &r : list)
        if (r.is_object() && r.value("id", std::string()) == id.toStdString()) return r;
    return Json(nullptr);
}

int AcceptTest::requestsEndingWith(const QString &method, const QString &suffix) const {
    int n = 0;
    // The comparison binds before the addition, so each request adds 1 if both method and suffix
    // match and 0 otherwise.
    for (const RecordedRequest &r : server.requests()) n += r.method == method && r.path.endsWith(suffix);
    return n;
}

const QString AcceptTest::kMember = QStringLiteral("ST-KOFI0001");
const QString AcceptTest::kMemberName = QStringLiteral("Kofi Mensah");

// Needs the member from seedServer to have reached this computer. One Down key must land on him,
// so the check on the chooser's text fails if another entry comes between.
QPushButton *AcceptTest::clockMemberIn() {
    go(desk::DesktopSection::attendance);
    auto *chooser = find<QComboBox>(QStringLiteral("attendanceChooser"));
    auto *toggle = find<QPushButton>(QStringLiteral("clock-toggle"));
    if (!chooser || !toggle) {
        ADD_FAILURE() << "no clock on the Attendance page";
        return nullptr;
    }
    chooser->setFocus();
    key(Qt::Key_Down);
    EXPECT_EQ(chooser->currentText(), kMemberName);
    EXPECT_TRUE(waitUntil([&] { return toggle->isEnabled() && toggle->text() == QStringLiteral("Clock in"); }));
    click(toggle);
    EXPECT_TRUE(toastSays(kMemberName + QStringLiteral(" clocked in.")));
    return toggle;
}

void AcceptTest::addCustomer(const QString &name, const QString &phone) {
    go(desk::DesktopSection::customers);
    QToolButton *add = command(QStringLiteral("newCustomer"));
    ASSERT_NE(add, nullptr);
    click(add);
    ASSERT_NE(waitForDialog(QStringLiteral("customerDialog")), nullptr);
    ASSERT_TRUE(waitUntil([] { return focusName() == QLatin1String("customerName"); }));
    typeOnFocus(name);
    key(Qt::Key_Tab);
    typeOnFocus(phone);
    // Enter in the name box adds the customer.
    key(Qt::Key_Backtab);
    // Return acts on the focused box, so the step back from the phone box is confirmed first.
    ASSERT_EQ(focusName(), QStringLiteral("customerName"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    // The page saves once the dialog's answer reaches it, a turn after the dialog has gone.
    ASSERT_TRUE(waitUntil([&] { return AppData::customers().byPhone(phone).has_value(); }));
    reactivate();
}

// The customer must be unknown to the shop, because the helper waits for the notice that nobody
// was found. A failed check does not stop it, so the returned identifier can be empty.
QString AcceptTest::takeQuickOrder(const QString &customer, const QString &phone, const QString &price) {
    go(desk::DesktopSection::orders);
    key(Qt::Key_N, Qt::ControlModifier);
    auto *orders = pageAs<desk::OrdersPage>();
    EXPECT_TRUE(waitUntil([&] { return orders->formShowing() && orders->form()->isVisible(); }));
    EXPECT_TRUE(waitUntil([] { return focusName() == QLatin1String("customer-search"); }));
    typeOnFocus(customer);
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("no-customer-found"))->isVisible(); }));
    // These keys follow the form's tab order: one Tab from the search to what Return presses, one
    // more to the phone box, then two to the item's name. A control added between them would send
    // the text to the wrong place.
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    key(Qt::Key_Tab);
    typeOnFocus(phone);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    typeOnFocus(QStringLiteral("Shirt"));
    auto *priceBox = find<QLineEdit>(QStringLiteral("item-price-0"));
    priceBox->setFocus();
    typeOnFocus(price);
    key(Qt::Key_S, Qt::ControlModifier);
    // The form closes once the order is accepted; a form that refuses its input stays open and
    // fails here.
    EXPECT_TRUE(waitUntil([&] { return !orders->formShowing(); }));
    EXPECT_TRUE(orders->selectedId().has_value());
    const QString id = orders->selectedId().value_or(QString());
    EXPECT_TRUE(toastSays(id + QStringLiteral(" saved for ") + customer + QStringLiteral(".")));
    return id;
}

// Writes to the fake server's records only. The application sees them after it next fetches, so
// call this before signing in or follow it with a refresh.
void AcceptTest::seedServer() {
    FakeShop &s = shop();
    StaffMember kofi;
    kofi.id = kMember;
    kofi.name = kMemberName;
    kofi.role = StaffRole::sales;
    kofi.phone = QStringLiteral("0244000111");
    kofi.workLocation = QStringLiteral("Main Branch");
    kofi.joinedDate = QStringLiteral("March 5, 2026");
    s.staff.push_back(kofi.toJson());
    AttendanceSettings rules;
    rules.shiftStart = QStringLiteral("08:00");
    rules.shiftEnd = QStringLiteral("17:00");
    rules.timeZone = QStringLiteral("Africa/Accra");
    rules.requireEarlyReason = true;
    rules.revision = 1;
    s.attendanceSettings = rules.toJson();

    struct Seed {
        const char *id, *name, *phone;
        OrderStatus status;
        double amount, paid;
        const char *item;
    };
    const Seed seeds[] = {
        {"TR-ACCE0001", "Ama Mensah", "024 400 0111", OrderStatus::Pending, 40, 0, "Shirt"},
        {"TR-ACCE0002", "Yaw Darko", "055 111 2222", OrderStatus::Washing, 85.5, 40, "Duvet"},
        {"TR-ACCE0003", "Esi Appiah", "020 555 6666", OrderStatus::Ready, 120, 120, "Suit"},
        {"TR-ACCE0004", "Kwame Boateng-Asante", "+233 24 412 3456", OrderStatus::Delivered, 30, 30, "Curtains"},
        {"TR-ACCE0005", "Abena Owusu", "024 777 8888", OrderStatus::Drying, 64, 10, "Bedsheet"},
    };
    int n = 0;
    for (const Seed &seed : seeds) {
        Order o;
        o.id = QString::fromLatin1(seed.id);
        // The counter rises here, so the lines below see 1 to 5. Padded to four digits, the first
        // customer is CUS-ACCE0001.
        o.customer.edit().id = QStringLiteral("CUS-ACCE%1").arg(++n, 4, 10, QLatin1Char('0'));
        o.customer.edit().name = QString::fromLatin1(seed.name);
        o.customer.edit().phone = QString::fromLatin1(seed.phone);
        // What a real server keeps for each customer from their orders.
        o.customer.edit().outstandingBalance = 1000 + seed.amount - seed.paid;
        // These customer figures differ on purpose from what the seeded orders add up to: Yaw
        // Darko gets 1000 + 85.5 - 40 = 1045.5 owed and 12 orders, while his single order gives
        // 45.5 and 1. A screen thus shows which source it used.
        o.customer.edit().totalOrders = 12;
        // The minutes are padded to two digits, giving 9:07am for the first order and 9:35am for
        // the fifth; the pickup days below run from 16 to 20 Dec.
        o.date = QStringLiteral("Dec 2026, 9:%1am").arg(n * 7, 2, 10, QLatin1Char('0'));
        o.status = seed.status;
        o.amount = seed.amount;
        o.amountPaid = seed.paid;
        o.pickupDate = QStringLiteral("%1 Dec").arg(15 + n);
        o.pickupTimeSlot = QStringLiteral("Afternoon (12:00 PM - 04:00 PM)");
        OrderItem item;
        item.name = QString::fromLatin1(seed.item);
        item.price = seed.amount;
        item.quantityLabel = QStringLiteral("1 pc");
        o.items << item;
        Json onServer = o.toJson();
        onServer["amountPaid"] = seed.paid; // the server's own field beside the client's form
        s.orders.push_back(onServer);
        s.customers.push_back(o.customer->toJson());
    }
}

// The directory macro must be a string literal, as it is joined to the slash at compile time.
QString AcceptTest::picture(const QString &name) const {
    return QStringLiteral(CORVELA_PICTURES_DIR "/") + name + QStringLiteral(".png");
}

// Pending layout and paint events run first, so the picture shows the settled window. A stray
// mnemonic fails the test but the picture is still saved, and the result tells only of the saving.
bool AcceptTest::grab(const QString &name) const {
    QApplication::processEvents();
    // Every page grabbed shows its "&" as written.
    const QStringList mnemonics = mnemonicTexts(app.get());
    EXPECT_TRUE(mnemonics.isEmpty()) << name.toStdString() << ": " << mnemonics.join(QStringLiteral(" | ")).toStdString();
    return saveGrab(app.get(), picture(name));
}

// The name must be the customer's full name, since the toast is matched against it, and the first
// suggestion for it must be that customer.
QString AcceptTest::orderForKnownCustomer(const QString &name, const QString &price) {
    go(DesktopSection::orders);
    key(Qt::Key_N, Qt::ControlModifier);
    const auto orders = [this] { return pageAs<desk::OrdersPage>(); };
    EXPECT_TRUE(waitUntil([&] { return orders()->formShowing() && orders()->form()->isVisible(); }));
    EXPECT_TRUE(waitUntil([] { return focusName() == QLatin1String("customer-search"); }));
    typeOnFocus(name);
    // The suggestions are a popup of their own, so the keys go straight to it and not through the
    // focused widget.
    QWidget *popup = find<QLineEdit>(QStringLiteral("customer-search"))->completer()->popup();
    EXPECT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    // Focus on the first item's name shows that the suggestion was taken, not merely that the
    // popup closed.
    EXPECT_TRUE(waitUntil([] { return focusName() == QLatin1String("item-name-0"); })) << focusName().toStdString();
    reactivate();
    // Focus is set again because activating the window may have moved it.
    find<QLineEdit>(QStringLiteral("item-name-0"))->setFocus();
    typeOnFocus(QStringLiteral("Shirt"));
    find<QLineEdit>(QStringLiteral("item-price-0"))->setFocus();
    typeOnFocus(price);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return !orders()->formShowing(); }));
    const QString id = orders()->selectedId().value_or(QString());
    EXPECT_TRUE(toastSays(id + QStringLiteral(" saved for ") + name + QStringLiteral(".")));
    reactivate();
    return id;
}

// The row must be listed under the page's current filter and be in view, as nothing is scrolled.
// The click delay stays at zero for this table afterwards.
void AcceptTest::clickRow(desk::DesktopTableBase *table, const QString &id) {
    table->setClickDelay(0);
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->rowIdAt(r) != id) continue;
        // The rectangle is in the viewport's coordinates, so the click goes to the viewport and
        // not to the view around it.
        const QRect cell = table->view()->visualRect(table->view()->model()->index(r, 0));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, cell.center());
        return;
    }
    ADD_FAILURE() << "no row for " << id.toStdString();
}

} // namespace corvela::test
