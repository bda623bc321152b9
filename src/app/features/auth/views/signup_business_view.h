#pragma once

#include "features/auth/models/signup_data.h"
#include "features/auth/views/auth_page.h"

namespace corvela::auth {

class AuthPrimaryButton;
class AuthTextField;
class PhoneTextField;
class SignupImageUpload;

// "/signupBusiness", step 2: the shop's name, phone number and location.
class SignupBusinessView : public AuthPage {
    Q_OBJECT
public:
    explicit SignupBusinessView(SignupData data, QWidget *parent = nullptr);

    AuthTextField *shopNameField() const { return shopName_; }
    PhoneTextField *phoneField() const { return phone_; }
    AuthTextField *locationField() const { return location_; }
    SignupImageUpload *upload() const { return upload_; }
    AuthPrimaryButton *continueButton() const { return continue_; }
    const SignupData &received() const { return data_; }

    // Checks the form and pushes the team step, the team and its PINs passed on as they came.
    void next();

private:
    SignupData data_;
    SignupImageUpload *upload_;
    AuthTextField *shopName_;
    PhoneTextField *phone_;
    AuthTextField *location_;
    AuthPrimaryButton *continue_;
};

} // namespace corvela::auth
