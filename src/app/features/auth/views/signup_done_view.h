#pragma once

#include "features/auth/models/signup_data.h"
#include "features/auth/views/auth_page.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>

namespace corvela::auth {

class AuthPrimaryButton;

// "/signupDone", the review: what will be registered, and "Create Account", which
// registers the shop and signs in, stores its main branch, pulls the server's profile,
// branches and staff, shows "Account Created" for a moment and opens "/home".
class SignupDoneView : public AuthPage {
    Q_OBJECT
public:
    static const QString kCreate;  // "Create Account"
    static const QString kCreated; // "Account Created"

    explicit SignupDoneView(SignupData data, QWidget *parent = nullptr);

    // The summary's texts.
    static QString teamText(qsizetype members);
    static QString phoneText(const QString &phone);
    // The value shown in the summary row with this label ("Owner", "Email", ...).
    QString rowValue(const QString &label) const;

    const SignupData &received() const { return data_; }
    AuthPrimaryButton *createButton() const { return create_; }
    bool creating() const { return creating_; }
    bool created() const { return created_; }

    // The create button's action. Does nothing while a creation runs and from the moment
    // the shop exists until the screen leaves: a second registration of the same shop
    // could only be refused.
    void create();

private:
    void showState();
    static QCoro::Task<void> run(QPointer<SignupDoneView> self, SignupData data);

    SignupData data_;
    AuthPrimaryButton *create_;
    bool creating_ = false;
    bool created_ = false;
    // The registration went through; the screen is on its way to "/home".
    bool registered_ = false;
};

} // namespace corvela::auth
