#pragma once

#include "desktop/shell/desktop_section.h"

#include <functional>

class QWidget;

namespace corvela::desk {

// The page of a section, made when the section is selected. Pages find their shell's
// controller with ShellScope::maybeOf(this).
QWidget *makeSectionPage(DesktopSection section, QWidget *parent);

// Tests of the shell alone put plain pages in; an empty function restores the real ones.
void setSectionPageFactoryForTesting(std::function<QWidget *(DesktopSection, QWidget *)> factory);

} // namespace corvela::desk
