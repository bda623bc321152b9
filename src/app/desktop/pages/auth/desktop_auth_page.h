#pragma once

#include "desktop/desktop_services.h"

#include <QWidget>

class QScrollArea;

namespace corvela::desk {

class SignInForm;
class SignUpForm;

// What the desktop shows while nobody is signed in: the brand pane and either the
// sign-in or the sign-up form. A switch builds the other form afresh.
class DesktopAuthPage : public QWidget {
    Q_OBJECT
public:
    explicit DesktopAuthPage(DesktopServices services = {}, QWidget *parent = nullptr);

    bool showSignUp() const { return showSignUp_; }
    void setShowSignUp(bool show);
    // The form shown now (the other one is null).
    SignInForm *signInForm() const { return signIn_; }
    SignUpForm *signUpForm() const { return signUp_; }

private:
    void buildForm();

    DesktopServices services_;
    QScrollArea *scroll_;
    SignInForm *signIn_ = nullptr;
    SignUpForm *signUp_ = nullptr;
    bool showSignUp_ = false;
};

} // namespace corvela::desk
