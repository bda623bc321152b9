/*
 * Turns the general text field into a phone field by giving it phone options and putting a fixed
 * country code label in front of its input.
 */
#include "features/auth/views/auth_phone_field.h"

#include "features/auth/views/auth_palette.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace corvela::auth {

const QString PhoneTextField::kCountryCode = QStringLiteral("+233");

namespace {
// The base class needs the finished options before the constructor's body runs, so they are put
// together in a function of their own.
AuthTextField::Options phoneOptions(authRules::Rule rule) {
    AuthTextField::Options o = AuthTextField::plain(QStringLiteral("Phone Number"), QStringLiteral("Phone number"),
                                                    std::move(rule), KeyboardAction::next, Qt::ImhDialableCharactersOnly);
    o.autofill = {QStringLiteral("telephoneNumber")};
    return o;
}
} // namespace

PhoneTextField::PhoneTextField(authRules::Rule rule, QWidget *parent) : AuthTextField(phoneOptions(std::move(rule)), parent) {
    setObjectName(QStringLiteral("authPhoneField"));
    box_ = new QLabel(kCountryCode, this);
    box_->setObjectName(QStringLiteral("authCountryCode"));
    // The code is for reading only: tabbing skips it and its text cannot be selected.
    box_->setFocusPolicy(Qt::NoFocus);
    box_->setTextInteractionFlags(Qt::NoTextInteraction);
    box_->setAlignment(Qt::AlignCenter);
    box_->setFont(phoneFont(15, 700));
    box_->setFixedWidth(72);
    box_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    box_->setStyleSheet(QStringLiteral("QLabel { background-color: #FFFFFF; color: %1; border: 1px solid %2;"
                                       " border-radius: 14px; }")
                            .arg(MainAppColors::of(parent).kTextColor().name(), kAuthBorder.name()));
    // Position 0 puts the code ahead of what the base class has already placed in the row.
    inputRow()->insertWidget(0, box_);
}

} // namespace corvela::auth
