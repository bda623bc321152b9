/*
 * Collects the manager's name, email and password as the first sign-up step. The button runs
 * next(), which checks all four fields and, when they pass, packs the values into a SignupData and
 * hands it to the business step's route. No account is created here: the values travel on with the
 * navigation.
 */
#include "features/auth/views/sign_up_view.h"

#include "core/navigations/route_request.h"
#include "features/auth/data/auth_rules.h"
#include "features/auth/views/auth_footer.h"
#include "features/auth/views/auth_palette.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_text_field.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvela::auth {

SignUpView::SignUpView(QWidget *parent) : AuthPage(QStringLiteral("SignUpView"), parent) {
    QVBoxLayout *c = column();
    addStepTop(OnboardingStep::account, QStringLiteral("Create Account"),
               QStringLiteral("Step 1 of 3 \u2014 Set up your manager account"));

    // Qt's focus chain follows the order in which widgets are created, so making the fields from
    // top to bottom is what leads the keyboard's next key down the form. Keep the two orders alike
    // when adding a field.
    name_ = new AuthTextField(
        AuthTextField::plain(QStringLiteral("Your Full Name"), QStringLiteral("e.g. Kwame Mensah"), authRules::fullName),
        this);
    name_->setObjectName(QStringLiteral("signupName"));
    // The input hint only suggests a keyboard layout; authRules::email is what checks the text.
    AuthTextField::Options email = AuthTextField::plain(QStringLiteral("Email Address"), QStringLiteral("kwame@example.com"),
                                                        authRules::email, KeyboardAction::next,
                                                        Qt::ImhEmailCharactersOnly);
    email.autofill = {QStringLiteral("email")};
    email_ = new AuthTextField(std::move(email), this);
    email_->setObjectName(QStringLiteral("signupEmail"));
    const QString stars = QStringLiteral("********");
    AuthTextField::Options password = AuthTextField::plain(QStringLiteral("Password"), stars, authRules::newPassword);
    password.password = true;
    password_ = new AuthTextField(std::move(password), this);
    password_->setObjectName(QStringLiteral("signupPassword"));
    // The rule gets a function rather than a string, so each check compares with the password as
    // it stands then, even if it was edited after the confirmation was typed. It reads password_,
    // which is already set here.
    AuthTextField::Options confirm =
        AuthTextField::plain(QStringLiteral("Confirm Password"), stars,
                             authRules::confirmPassword([this] { return password_->text(); }), KeyboardAction::done);
    confirm.password = true;
    // Its done key only drops the focus, as no submit is given; the form moves on through the
    // button alone.
    confirm_ = new AuthTextField(std::move(confirm), this);
    confirm_->setObjectName(QStringLiteral("signupConfirm"));
    for (AuthTextField *f : {name_, email_, password_, confirm_}) {
        c->addWidget(f);
        c->addSpacing(16);
    }
    c->addSpacing(8);

    continue_ = new AuthPrimaryButton(QStringLiteral("Continue"), this);
    continue_->setObjectName(QStringLiteral("signupContinue"));
    c->addWidget(continue_);
    c->addSpacing(16);
    auto *terms = new QLabel(QStringLiteral("By continuing, you agree to our Terms of Service and Privacy Policy."), this);
    terms->setObjectName(QStringLiteral("signupTerms"));
    terms->setFont(phoneFont(12, 500));
    terms->setWordWrap(true);
    terms->setAlignment(Qt::AlignCenter);
    terms->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthGrey.name()));
    c->addWidget(terms);
    c->addSpacing(20);
    footer_ = new AuthFooter(QStringLiteral("Already have an account?"), QStringLiteral(" Sign In"), [this] {
        if (PhoneNavigator *nav = navigator()) nav->open(RouteRequests::login());
    }, this);
    c->addWidget(footer_);
    c->addStretch(1);
    connect(continue_, &QAbstractButton::clicked, this, &SignUpView::next);
}

void SignUpView::next() {
    // Each field is checked, so all the messages appear at once, and the page stays put until all
    // four pass.
    if (!AuthTextField::validateAll({name_, email_, password_, confirm_})) return;
    ShopProfile profile;
    // Name and email are stored without outer spaces; the password below is passed on exactly as
    // typed.
    profile.ownerName = name_->text().trimmed();
    profile.email = email_->text().trimmed();
    // This form doesn't ask for a tax rate, so it starts at zero.
    profile.taxRate = 0;
    // Built afresh from the fields on each press, so coming back, changing a value and continuing
    // sends the new one. The profile is moved from here and must not be read afterwards.
    SignupData data(std::move(profile), password_->text());
    if (PhoneNavigator *nav = navigator()) nav->open(RouteRequests::signupBusiness(std::move(data)));
}

} // namespace corvela::auth
