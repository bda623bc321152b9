#pragma once

#include "features/auth/views/auth_text_field.h"

class QLabel;

namespace corvela::auth {

// The phone number input: "Phone Number" over a fixed "+233" box and the input. The box
// only shows the country code: it takes no focus and is never part of the value, which
// is exactly what was typed.
class PhoneTextField : public AuthTextField {
    Q_OBJECT
public:
    static const QString kCountryCode; // "+233"

    explicit PhoneTextField(authRules::Rule rule, QWidget *parent = nullptr);

    QLabel *countryBox() const { return box_; }

private:
    QLabel *box_;
};

} // namespace corvela::auth
