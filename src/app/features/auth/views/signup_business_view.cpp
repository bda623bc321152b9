/*
 * Collects the shop's name, phone number and location and turns a valid form into the record for
 * the team step. What came from the step before stays unchanged in data_; next() copies the
 * owner's name, e-mail, password, team and PIN map out of it and adds the three trimmed inputs.
 * When a rule fails, or the page has no navigator, no further page is opened.
 */
#include "features/auth/views/signup_business_view.h"

#include "core/navigations/route_request.h"
#include "features/auth/data/auth_rules.h"
#include "features/auth/views/auth_phone_field.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/signup_image_upload.h"
#include "phone_widgets/phone_navigator.h"

#include <QVBoxLayout>

namespace corvela::auth {

SignupBusinessView::SignupBusinessView(SignupData data, QWidget *parent)
    : AuthPage(QStringLiteral("SignupBusinessView"), parent), data_(std::move(data)) {
    QVBoxLayout *c = column();
    addStepTop(OnboardingStep::business, QStringLiteral("Business Details"),
               QStringLiteral("Step 2 of 3 \u2014 Tell us about your shop"));
    // No picture is chosen or kept: the tile only shows where one would go.
    upload_ = new SignupImageUpload(this);
    c->addWidget(upload_, 0, Qt::AlignHCenter);
    c->addSpacing(24);

    shopName_ = new AuthTextField(AuthTextField::plain(QStringLiteral("Laundry Shop Name"),
                                                       QStringLiteral("e.g. Fresh Fold Laundry"), authRules::shopName),
                                  this);
    shopName_->setObjectName(QStringLiteral("signupShopName"));
    phone_ = new PhoneTextField(authRules::shopPhone, this);
    location_ = new AuthTextField(AuthTextField::plain(QStringLiteral("Shop Location"), QStringLiteral("e.g. Accra - Osu"),
                                                       authRules::shopLocation, KeyboardAction::done),
                                  this);
    location_->setObjectName(QStringLiteral("signupLocation"));
    // The cast gives the braced list a single element type; with AuthTextField and PhoneTextField
    // pointers mixed, the loop would not compile.
    for (AuthTextField *f : {shopName_, static_cast<AuthTextField *>(phone_), location_}) {
        c->addWidget(f);
        c->addSpacing(16);
    }
    c->addSpacing(8);
    continue_ = new AuthPrimaryButton(QStringLiteral("Continue"), this);
    continue_->setObjectName(QStringLiteral("businessContinue"));
    c->addWidget(continue_);
    c->addStretch(1);
    connect(continue_, &QAbstractButton::clicked, this, &SignupBusinessView::next);
}

void SignupBusinessView::next() {
    if (!AuthTextField::validateAll({shopName_, phone_, location_})) return;
    // A new profile is filled instead of editing data_, so another press of "Continue" starts
    // again from the values received.
    ShopProfile profile;
    profile.ownerName = data_.profile.ownerName;
    profile.email = data_.profile.email;
    profile.phone = phone_->text().trimmed();
    profile.shopName = shopName_->text().trimmed();
    profile.location = location_->text().trimmed();
    profile.taxRate = 0;
    // The profile is moved, the rest copied, because data_ must stay whole for received() and a
    // later press.
    SignupData next(std::move(profile), data_.password, data_.team, data_.teamPins);
    if (PhoneNavigator *nav = navigator()) nav->open(RouteRequests::signupTeam(std::move(next)));
}

} // namespace corvela::auth
