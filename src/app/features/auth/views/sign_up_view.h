#pragma once

#include "features/auth/views/auth_page.h"

namespace corvela::auth {

class AuthFooter;
class AuthPrimaryButton;
class AuthTextField;

// "/signup", step 1 of the registration: the owner's name, e-mail and password.
class SignUpView : public AuthPage {
    Q_OBJECT
public:
    explicit SignUpView(QWidget *parent = nullptr);

    AuthTextField *nameField() const { return name_; }
    AuthTextField *emailField() const { return email_; }
    AuthTextField *passwordField() const { return password_; }
    AuthTextField *confirmField() const { return confirm_; }
    AuthPrimaryButton *continueButton() const { return continue_; }
    AuthFooter *footer() const { return footer_; }

    // Checks the form and pushes the business step with a fresh record.
    void next();

private:
    AuthTextField *name_;
    AuthTextField *email_;
    AuthTextField *password_;
    AuthTextField *confirm_;
    AuthPrimaryButton *continue_;
    AuthFooter *footer_;
};

} // namespace corvela::auth
