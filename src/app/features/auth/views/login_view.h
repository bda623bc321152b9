#pragma once

#include "features/auth/views/auth_page.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>

class QPushButton;

namespace corvela::auth {

class AuthFooter;
class AuthPrimaryButton;
class AuthTextField;
class PhoneTextField;

// "/login": an owner signs in with the shop's phone number and password, a staff member
// with their own phone number and PIN; online, or with the credential this device saved
// at its last online sign-in when the server cannot be reached.
class LoginView : public AuthPage {
    Q_OBJECT
public:
    static const QString kOfflineNotice; // "Offline mode — changes will sync later."

    explicit LoginView(QWidget *parent = nullptr);

    PhoneTextField *phoneField() const { return phone_; }
    AuthTextField *passwordField() const { return password_; }
    AuthPrimaryButton *loginButton() const { return login_; }
    QPushButton *forgotButton() const { return forgot_; }
    AuthFooter *footer() const { return footer_; }
    bool busy() const { return busy_; }

    // "Log In" and the password field's keyboard action; nothing while one runs.
    void login();
    // The recovery dialog.
    void forgotPassword();

private:
    void setBusy(bool busy);
    static QCoro::Task<void> signIn(QPointer<LoginView> self, QString phone, QString password);
    static QCoro::Task<void> recover(QPointer<LoginView> self);

    PhoneTextField *phone_;
    AuthTextField *password_;
    QPushButton *forgot_;
    AuthPrimaryButton *login_;
    AuthFooter *footer_;
    bool busy_ = false;
};

} // namespace corvela::auth
