#pragma once

#include "desktop/shell/desktop_section.h"

#include <functional>

class QWidget;

namespace corvela {
class NotificationCenter;
}

namespace corvela::desk {

// The page of a section, made when the section is selected. Pages find their shell's
// controller with ShellScope::maybeOf(this). The notifications page lists `notifications`
// (the process-wide inbox when null), the inbox whose count the shell's badge shows.
QWidget *makeSectionPage(DesktopSection section, QWidget *parent, NotificationCenter *notifications = nullptr);

// Tests of the shell alone put plain pages in; an empty function restores the real ones.
void setSectionPageFactoryForTesting(std::function<QWidget *(DesktopSection, QWidget *)> factory);

} // namespace corvela::desk
