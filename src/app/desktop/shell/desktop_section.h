#pragma once

#include <QList>
#include <QString>

namespace corvela::desk {

// The sections of the signed-in desktop, in their fixed order.
enum class DesktopSection { dashboard, orders, customers, attendance, staff, branches, reports, notifications, settings };

QString sectionLabel(DesktopSection section);
QString sectionName(DesktopSection section); // "dashboard", ... (control identifiers use it)
char16_t sectionIcon(DesktopSection section);
// Asked afresh every time: roles and the session can change under a running shell.
bool sectionAllowed(DesktopSection section);
// Main sections then the footer pair, for the session as it is now.
QList<DesktopSection> navigationList();

} // namespace corvela::desk
