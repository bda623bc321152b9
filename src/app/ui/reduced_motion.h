#pragma once

#include <QString>

#include <optional>

namespace corvela {

// Whether the platform asks for reduced motion (its animations turned off). On Linux
// the desktop's own switch: KDE's animation speed set to zero, GNOME's enable-animations,
// GTK's gtk-enable-animations; elsewhere Qt's general UI effects flag. Where no such
// setting exists, motion stays on.
bool platformReducedMotion();

// The desktop's animation switch as written in the settings files under configDir
// (kdeglobals, gtk-3.0 and gtk-4.0 settings.ini); none when no file says.
std::optional<bool> desktopAnimationsEnabled(const QString &configDir);

} // namespace corvela
