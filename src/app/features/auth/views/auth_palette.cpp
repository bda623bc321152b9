/*
 * Builds the input style sheet so that border and padding add up to the same inset in each state.
 */
#include "features/auth/views/auth_palette.h"

#include "phone_widgets/phone_style.h"

namespace corvela::auth {

QString authInputStyle(const LaundryColors &colors, bool invalid) {
    const QString rest = invalid ? kAuthError.name() : kAuthBorder.name();
    const QString focus = invalid ? kAuthError.name() : colors.kPrimaryColor().name();
    const int restWidth = invalid ? 2 : 1;
    // Border plus padding stays 13 vertically and 15 horizontally: 1 + 12 and 1 + 14 at rest, 2 +
    // 11 and 2 + 13 when invalid or focused.
    const int pad = 14 - restWidth;
    return QStringLiteral("QLineEdit { background-color: #FFFFFF; color: %1; border: %2px solid %3; border-radius: 14px;"
                          " padding: %4px %5px; }"
                          " QLineEdit:focus { border: 2px solid %6; padding: 11px 13px; }")
        .arg(colors.kTextColor().name())
        .arg(restWidth)
        .arg(rest)
        .arg(pad - 1)
        .arg(pad + 1)
        .arg(focus);
}

} // namespace corvela::auth
