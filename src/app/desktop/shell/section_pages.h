#pragma once

#include "desktop/shell/desktop_section.h"

class QWidget;

namespace corvela::desk {

// The page of a section, made when the section is selected. Pages find their shell's
// controller with ShellScope::maybeOf(this).
QWidget *makeSectionPage(DesktopSection section, QWidget *parent);

} // namespace corvela::desk
