#pragma once

#include <QString>

namespace corvela {

// Registers the bundled fonts once per process; safe to call again.
void registerBundledFonts();

inline const QString kTextFontFamily = QStringLiteral("Manrope");
inline const QString kIconFontFamily = QStringLiteral("Material Icons");
inline const QString kMonoFontFamily = QStringLiteral("DejaVu Sans Mono");

} // namespace corvela
