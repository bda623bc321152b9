#pragma once

#include "core/theme/laundry_colors.h"

#include <QColor>
#include <QIcon>
#include <QString>

namespace corvela::auth {

// The light border of the sign-in and sign-up inputs at rest.
inline const QColor kAuthBorder{0xE6, 0xE0, 0xD6};
inline const QColor kAuthError{0xAA, 0x33, 0x25};
inline const QColor kAuthGrey{0x75, 0x75, 0x75};
// The create button once the account exists.
inline const QColor kAuthCreated{0x2E, 0x7D, 0x32};

// The style of an input: white, the light border at rest, the action colour two pixels
// wide while focused, red while its rule fails. The padding keeps the text in place as
// the border widens.
QString authInputStyle(const LaundryColors &colors, bool invalid);

} // namespace corvela::auth
