#pragma once

// The sign-in and sign-up screens in a phone window against the fake shop server, their
// clients writing into the captured log, and helpers that drive them with real keys and
// taps.

#include "phone_server_fixture.h"

#include "core/errors.h"

#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_services.h"
#include "features/auth/views/auth_text_field.h"
#include "features/auth/views/auth_page.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_api.h"

#include <QLineEdit>
#include <QScrollArea>

namespace corvela::test {

class AuthScreenTest : public PhoneServerTest {
protected:
    void SetUp() override {
        PhoneServerTest::SetUp();
        PhoneApi::setClientFactory([this] { return loggedClient(); });
        OpLogSync::setClientFactory([this] { return loggedClient(); });
        // Snack bars stay until read, however slowly a loaded machine polls.
        PhoneTimings t = PhoneTimings::current();
        t.snackBar = std::chrono::seconds(30);
        PhoneTimings::set(t);
    }
    void TearDown() override {
        QObject::disconnect(signInWatch_);
        PhoneApi::setClientFactory({});
        auth::AuthServices::setRepositoryFactory({});
        PhoneServerTest::TearDown();
    }

    // A client to the fake server whose requests go into the captured log.
    ApiClient loggedClient() {
        HttpOptions o = options();
        o.logger = &log.logger;
        return ApiClient(o);
    }

    // Sign-ins keep working on the server, but binding the account fails on the device
    // with "The device storage is full.".
    void storageFailsOnBinding() {
        auth::AuthServices::setRepositoryFactory([this] {
            AccountBinding binding = AccountBinding::appData();
            binding.bindAccount = [](QString, QString, std::optional<QString>) -> QCoro::Task<void> {
                throw StateError(QStringLiteral("The device storage is full."));
                co_return;
            };
            return AuthRepository(loggedClient(), AuthTokenStore(), binding);
        });
    }

    template <typename T> T *page() const { return qobject_cast<T *>(nav()->currentPage()); }

    // Scrolls w into view on its screen and taps it.
    static void tap(QWidget *w) {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *screen = qobject_cast<auth::AuthPage *>(p)) {
                screen->scrollArea()->ensureWidgetVisible(w, 0, 24);
                break;
            }
        click(w);
    }
    static void type(auth::AuthTextField *field, const QString &text) {
        tap(field->edit());
        typeText(field->edit(), text);
    }
    static void retype(auth::AuthTextField *field, const QString &text) {
        field->edit()->selectAll();
        pressKey(field->edit(), Qt::Key_Backspace);
        type(field, text);
    }
    static void enter(auth::AuthTextField *field) { pressKey(field->edit(), Qt::Key_Return); }
    static QString messageOf(auth::AuthTextField *field) { return field->error().value_or(QString()); }

    // The text of the snack bar shown now (waits for one), which is then dismissed.
    QString snackText() {
        SnackBar *bar = waitForSnackBar(nav());
        if (!bar) return {};
        const QString text = bar->message();
        bar->dismiss();
        QCoreApplication::processEvents();
        return text;
    }
    int requestCount(const QString &method, const QString &path) const {
        return int(server.requestsTo(method, path).size());
    }
    // How many of these requests the server has had when the session opens, before the
    // home screen that opens with it asks for its own; -1 until then.
    void countAtSignIn(const QString &method, const QString &path) {
        countedAtSignIn_ = -1;
        QObject::disconnect(signInWatch_);
        signInWatch_ = QObject::connect(&authState(), &AuthState::changed, [this, method, path] {
            if (authState().isLoggedIn() && countedAtSignIn_ < 0) countedAtSignIn_ = requestCount(method, path);
        });
    }
    int countedAtSignIn() const { return countedAtSignIn_; }
    // The server stops answering the sign-in's requests: every connection closes unanswered.
    void serverUnreachable() {
        for (const char *path : {"/api/v1/auth/log-in", "/api/v1/auth/sign-up", "/api/v1/shop", "/api/v1/session",
                                 "/api/v1/shop/branches", "/api/v1/shop/staff"})
            server.closeNext(QString(), QString::fromLatin1(path), FakeShopServer::kAlways);
    }
    // Waits until the navigator shows this path and its transition is over.
    bool landsOn(const QString &expected, std::chrono::seconds within = kHangDeadline) {
        const bool ok = waitPatiently([&] { return path() == expected; }, within);
        if (ok) settle();
        return ok;
    }

private:
    QMetaObject::Connection signInWatch_;
    int countedAtSignIn_ = -1;
};

} // namespace corvela::test
