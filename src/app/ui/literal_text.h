#pragma once

#include <QString>

namespace corvela {

// For widgets that read "&" as a keyboard mnemonic (buttons, actions, tabs): the text
// shows as written, "Wash & Fold" and not "Wash _Fold". The application uses no mnemonics.
inline QString literalText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace corvela
