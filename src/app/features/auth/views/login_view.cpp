/*
 * Lays out the sign-in form and runs the sign-in as a coroutine. login() checks the fields, marks
 * the page busy and starts signIn, which asks the repository, shows any failure in a snack bar,
 * pulls the shop profile when online, opens the session and goes home. Both coroutines are static
 * and hold the page through a QPointer, since it can be destroyed while they wait. The recovery
 * dialog runs apart from this and does not touch the busy state.
 */
#include "features/auth/views/login_view.h"

#include "core/async/fire_and_forget.h"
#include "core/config/app_config.h"
#include "core/navigations/route_request.h"
#include "core/network/api_error.h"
#include "features/auth/data/auth_rules.h"
#include "features/auth/data/auth_state.h"
#include "features/auth/data/shop_profile_pull.h"
#include "features/auth/views/auth_footer.h"
#include "features/auth/views/auth_header.h"
#include "features/auth/views/auth_phone_field.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_services.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "ui/main_app_colors.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela::auth {

const QString LoginView::kOfflineNotice = QStringLiteral("Offline mode \u2014 changes will sync later.");

LoginView::LoginView(QWidget *parent) : AuthPage(QStringLiteral("LoginView"), parent) {
    QVBoxLayout *c = column();
    // This stretch and the equal one at the end share the spare height above and below the form.
    c->addStretch(1);
    c->addWidget(new AuthHeader(QStringLiteral("Welcome Back"), QStringLiteral("Sign in and manage your Laundromat"),
                                true, this));
    c->addSpacing(32);

    phone_ = new PhoneTextField(authRules::loginPhone, this);
    c->addWidget(phone_);
    c->addSpacing(18);

    AuthTextField::Options password = AuthTextField::plain(
        QStringLiteral("Password"), QStringLiteral("Enter your password"), authRules::loginPassword, KeyboardAction::done);
    password.password = true;
    password.autofill = {QStringLiteral("password")};
    // The keyboard's action key calls login() directly and not through the button, so login() does
    // its own busy check.
    password.submit = [this] { login(); };
    password_ = new AuthTextField(std::move(password), this);
    password_->setObjectName(QStringLiteral("loginPassword"));
    c->addWidget(password_);
    c->addSpacing(4);

    forgot_ = new QPushButton(QStringLiteral("Forgot Password?"), this);
    forgot_->setObjectName(QStringLiteral("loginForgot"));
    forgot_->setCursor(Qt::PointingHandCursor);
    forgot_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 8px 0;"
                                          " min-height: 0; color: %1; font-size: 14px; font-weight: 700; }")
                               .arg(MainAppColors::of(parent).kPrimaryColor().name()));
    c->addWidget(forgot_, 0, Qt::AlignRight);
    c->addSpacing(16);

    login_ = new AuthPrimaryButton(QStringLiteral("Log In"), this);
    login_->setObjectName(QStringLiteral("loginButton"));
    c->addWidget(login_);
    c->addSpacing(24);

    footer_ = new AuthFooter(QStringLiteral("Don't have an account?"), QStringLiteral(" Sign Up"), [this] {
        // The navigator is looked up at the tap, not kept from construction, and without one the
        // tap does nothing.
        if (PhoneNavigator *nav = navigator()) nav->open(RouteRequests::signup());
    }, this);
    c->addWidget(footer_);
    c->addStretch(1);

    connect(login_, &QAbstractButton::clicked, this, &LoginView::login);
    connect(forgot_, &QPushButton::clicked, this, &LoginView::forgotPassword);
}

void LoginView::setBusy(bool busy) {
    busy_ = busy;
    login_->setBusy(busy);
}

void LoginView::login() {
    if (busy_) return;
    // Only a widget inside this page gives up the focus; one elsewhere in the application keeps
    // it.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    if (!AuthTextField::validateAll({phone_, password_})) return;
    setBusy(true);
    // The phone number loses its outer spaces, while the password goes exactly as typed, since
    // spaces may belong to it.
    fireAndForget(signIn(QPointer<LoginView>(this), phone_->text().trimmed(), password_->text()),
                  QStringLiteral("Signing in"));
}

// Parameters are taken by value so that the coroutine's frame owns them: the strings outlive
// login(), and self turns null if the page is destroyed during a wait.
QCoro::Task<void> LoginView::signIn(QPointer<LoginView> self, QString phone, QString password) {
    LoginResult result;
    // Carries a thrown error out of the try block, so that it and a refusal in result.message end
    // in the same snack bar below.
    std::optional<QString> failure;
    try {
        AuthRepository repository = AuthServices::repository();
        auto signingIn = repository.login(phone, password);
        result = co_await signingIn;
    } catch (...) {
        // A storage failure while binding the account, say: the screen must stay usable.
        failure = errorText(std::current_exception());
    }
    // Checked before the page is touched again. If it has gone by now, the coroutine ends here and
    // no session is opened, even after a successful login.
    if (!self) co_return;
    self->setBusy(false);
    if (failure || result.message) {
        SnackBar::show(self, failure ? *failure : *result.message);
        co_return;
    }
    // Skipped offline, when the server can't be reached. Online, the session waits until the pull
    // has finished or failed, and a failed pull does not stop the sign-in.
    if (!result.offline) {
        try {
            auto pulling = pullShopProfile(PhoneApi::makeClient());
            co_await pulling;
        } catch (...) {
            // The session opens with the profile already on the device.
        }
    }
    // Doesn't use self, so the session opens even if the page went away during the pull.
    authState().setLoggedIn(true, result.offline);
    // The redirect may have moved the interface on already; the page lives until the
    // move has played, and the snack bar belongs to the phone root, not to the page.
    if (!self) co_return;
    if (result.offline) SnackBar::show(self, kOfflineNotice);
    PhoneNavigator *nav = self->navigator();
    // Where the redirect has already reached home, a second move there is left out.
    if (nav && nav->currentPath() != paths::kHome) nav->go(RouteRequests::home());
}

void LoginView::forgotPassword() { fireAndForget(recover(QPointer<LoginView>(this)), QStringLiteral("Recovery dialog")); }

QCoro::Task<void> LoginView::recover(QPointer<LoginView> self) {
    // Kept in the coroutine's frame, because the dialog text needs it now and the clipboard after
    // the wait.
    const QString support = AppConfig::supportEmail();
    auto *dialog = new PhoneAlertDialog(
        self, QStringLiteral("Recover access"),
        QStringLiteral("Staff: ask your shop owner to reset your PIN in your staff profile. Owners: support must "
                       "verify shop ownership before resetting your password. Contact ") +
            support + QLatin1Char('.'),
        QStringLiteral("Copy support email"));
    dialog->setObjectName(QStringLiteral("recoveryDialog"));
    dialog->cancelButton()->setText(QStringLiteral("Close"));
    auto asking = dialog->run();
    const bool copy = co_await asking;
    // Uses neither self nor the dialog, so it works even if the page has closed meanwhile. A false
    // answer leaves the clipboard as it was.
    if (copy) QGuiApplication::clipboard()->setText(support);
}

} // namespace corvela::auth
