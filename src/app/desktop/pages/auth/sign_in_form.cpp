/*
 * Takes a phone number and a password or PIN and signs the user in. submit() checks the input,
 * marks the form busy and starts the coroutine signIn(), which logs in through the repository. A
 * failure returns to the form as a message in the error bar. A success pulls the shop profile when
 * online and then sets the shared auth state; the form stays busy, as nothing here resets it.
 */
#include "desktop/pages/auth/sign_in_form.h"

#include "core/async/fire_and_forget.h"
#include "desktop/controls/busy_button.h"
#include "desktop/controls/field.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/password_box.h"
#include "desktop/desktop_theme.h"
#include "core/network/api_error.h"
#include "desktop/pages/auth/auth_form_parts.h"
#include "features/auth/data/auth_state.h"
#include "features/auth/data/shop_profile_pull.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela::desk {

const QString SignInForm::kMissingInput = QStringLiteral("Enter your phone number and password.");

SignInForm::SignInForm(DesktopServices services, QWidget *parent) : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("signInForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(authHeading(QStringLiteral("Sign in"), this));
    column->addSpacing(6);
    column->addWidget(
        authLead(QStringLiteral("Owners use their account password. Staff use the PIN from the shop owner."), this));
    column->addSpacing(20);

    // Also sets error_, so the bar can be used only after this call.
    errorBox_ = authErrorBox(QStringLiteral("Couldn't sign in"), this, &error_);
    error_->setObjectName(QStringLiteral("signin-error"));
    column->addWidget(errorBox_);

    phone_ = new QLineEdit(this);
    phone_->setObjectName(QStringLiteral("signin-phone"));
    phone_->setPlaceholderText(QStringLiteral("e.g. 024 123 4567"));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(new Field(QStringLiteral("Phone number"), phone_, {}, this));
    column->addSpacing(14);

    password_ = new PasswordBox(this);
    password_->setObjectName(QStringLiteral("signin-password"));
    password_->setRevealWhileHeld(true);
    column->addWidget(new Field(QStringLiteral("Password or PIN"), password_, {}, this));
    column->addSpacing(22);

    submit_ = new BusyButton(QStringLiteral("Sign in"), this);
    submit_->setObjectName(QStringLiteral("signin-submit"));
    submit_->setMinimumHeight(40);
    column->addWidget(submit_);
    column->addSpacing(18);

    auto *createRow = new QHBoxLayout;
    createRow->setSpacing(4);
    createRow->addStretch(1);
    auto *newHere = new QLabel(QStringLiteral("New to Corvela?"), this);
    newHere->setProperty("role", QStringLiteral("secondary"));
    createRow->addWidget(newHere);
    QPushButton *create = authLinkButton(QStringLiteral("Create a shop account"), this);
    create->setObjectName(QStringLiteral("signin-create-account"));
    createRow->addWidget(create);
    createRow->addStretch(1);
    column->addLayout(createRow);
    column->addSpacing(18);

    auto *note = new QLabel(
        QStringLiteral("Forgot your password? Ask Corvela support. Staff can ask the owner to reset their PIN."), this);
    note->setProperty("role", QStringLiteral("tertiary"));
    note->setFont(desktopFont(12, 500));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    column->addWidget(note);

    // Return in either field and a click on the button share one path, so the checks in submit()
    // hold for all three.
    connect(phone_, &QLineEdit::returnPressed, this, &SignInForm::submit);
    connect(password_, &QLineEdit::returnPressed, this, &SignInForm::submit);
    connect(submit_, &QPushButton::clicked, this, &SignInForm::submit);
    connect(create, &QPushButton::clicked, this, &SignInForm::createAccountRequested);
    // Waits until control is back in the event loop, when the form has been put in its place. With
    // phone_ as the context, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, phone_, [phone = phone_] { phone->setFocus(Qt::OtherFocusReason); });
}

// An empty message hides the box but leaves the old text in the bar, so the box decides.
// isHidden() is used because isVisible() would also be false while the window itself is not shown.
QString SignInForm::error() const { return errorBox_->isHidden() ? QString() : error_->message(); }

void SignInForm::setBusy(bool busy) {
    busy_ = busy;
    submit_->setBusy(busy);
}

void SignInForm::showError(const QString &message) {
    showAuthError(errorBox_, error_, message);
}

void SignInForm::submit() {
    // Return in a field gets here without the button, so the flag is what stops a second sign-in
    // during the first.
    if (busy_) return;
    const QString phone = phone_->text().trimmed();
    // Not trimmed, unlike the phone number: spaces can be part of a password.
    const QString password = password_->text();
    if (phone.isEmpty() || password.isEmpty()) {
        showError(kMissingInput);
        return;
    }
    // Has to come before the call below. A QCoro task starts running at once, so signIn() may
    // already have reached setBusy(false) when the call returns.
    setBusy(true);
    showError(QString());
    fireAndForget(signIn(QPointer<SignInForm>(this), services_, phone, password), QStringLiteral("Signing in"));
}

// Static, with its arguments by value, because it can outlive the form. It reaches the form only
// through the QPointer, which turns null when the form is deleted.
QCoro::Task<void> SignInForm::signIn(QPointer<SignInForm> self, DesktopServices services, QString phone,
                                     QString password) {
    LoginResult result;
    std::exception_ptr failure;
    try {
        AuthRepository repository = services.makeAuthRepository();
        auto signingIn = repository.login(phone, password);
        result = co_await signingIn;
    } catch (...) {
        // Kept for later, so that the check for a deleted form comes before any use of the error.
        failure = std::current_exception();
    }
    // If the form went away during the login, neither an error is shown nor the signed-in state
    // set.
    if (!self) co_return;
    // An unexpected failure must not leave the button turning for ever.
    if (failure) result = LoginResult::fail(errorText(failure));
    // A message means that the login failed. The button is released first, so the user can try
    // again.
    if (result.message) {
        self->setBusy(false);
        self->showError(*result.message);
        co_return;
    }
    // An offline sign-in skips the profile, which would need the network.
    if (!result.offline) {
        try {
            auto fetching = pullShopProfile(services.makeClient());
            co_await fetching;
        } catch (...) {
            // The user is signed in all the same; the refresh brings the profile later.
        }
    }
    // Does not touch self, which may have become null during the second wait. The state is shared,
    // so the sign-in counts even then.
    authState().setLoggedIn(true, result.offline);
}

} // namespace corvela::desk
