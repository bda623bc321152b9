#pragma once

#include <QString>

namespace corvela {

// Registers the bundled fonts once per process; safe to call again.
void registerBundledFonts();

inline const QString kTextFontFamily = QStringLiteral("Manrope");
inline const QString kIconFontFamily = QStringLiteral("Material Icons");
inline const QString kMonoFontFamily = QStringLiteral("DejaVu Sans Mono");
// Draws the emoji a name may hold, in colour, for every face above that lacks them.
inline const QString kEmojiFontFamily = QStringLiteral("Noto Color Emoji");

} // namespace corvela
