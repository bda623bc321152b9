/*
 * Gives each section its label, identifier and icon, and decides which sections the current
 * session may open. The role rules stand in two places, sectionAllowed() and navigationList(), and
 * must be changed together: the controller asks the first before it changes section, while the
 * shell fills the pane and numbers its Ctrl+digit shortcuts from the second. Neither keeps a
 * result, so both follow a role change at the next call.
 */
#include "desktop/shell/desktop_section.h"

#include "core/data/app_data.h"
#include "core/data/perms.h"
#include "desktop/controls/icons.h"

namespace corvela::desk {

namespace {
bool ownerSession() { return AppData::isOwner(); }
} // namespace

QString sectionLabel(DesktopSection section)
{
    switch (section) {
    case DesktopSection::dashboard: return QStringLiteral("Dashboard");
    case DesktopSection::orders: return QStringLiteral("Orders");
    case DesktopSection::customers: return QStringLiteral("Customers");
    case DesktopSection::attendance: return QStringLiteral("Attendance");
    case DesktopSection::staff: return QStringLiteral("Staff");
    case DesktopSection::branches: return QStringLiteral("Branches");
    case DesktopSection::reports: return QStringLiteral("Reports");
    case DesktopSection::notifications: return QStringLiteral("Notifications");
    case DesktopSection::settings: return QStringLiteral("Settings");
    }
    // Reached only for a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new section has no label.
    return {};
}

QString sectionName(DesktopSection section)
{
    switch (section) {
    case DesktopSection::dashboard: return QStringLiteral("dashboard");
    case DesktopSection::orders: return QStringLiteral("orders");
    case DesktopSection::customers: return QStringLiteral("customers");
    case DesktopSection::attendance: return QStringLiteral("attendance");
    case DesktopSection::staff: return QStringLiteral("staff");
    case DesktopSection::branches: return QStringLiteral("branches");
    case DesktopSection::reports: return QStringLiteral("reports");
    case DesktopSection::notifications: return QStringLiteral("notifications");
    case DesktopSection::settings: return QStringLiteral("settings");
    }
    return {};
}

char16_t sectionIcon(DesktopSection section)
{
    switch (section) {
    case DesktopSection::dashboard: return glyphs::kDashboard;
    case DesktopSection::orders: return glyphs::kLaundry;
    case DesktopSection::customers: return glyphs::kPeople;
    case DesktopSection::attendance: return glyphs::kSchedule;
    case DesktopSection::staff: return glyphs::kBadge;
    case DesktopSection::branches: return glyphs::kStore;
    case DesktopSection::reports: return glyphs::kTrendingUp;
    case DesktopSection::notifications: return glyphs::kNotifications;
    case DesktopSection::settings: return glyphs::kSettings;
    }
    return 0;
}

bool sectionAllowed(DesktopSection section)
{
    switch (section) {
    case DesktopSection::staff: return Perms::seesStaff();
    case DesktopSection::branches:
    case DesktopSection::reports: return ownerSession();
    // Sections without a case are open to every session, so a new restricted section needs its own
    // rule here.
    default: return true;
    }
}

QList<DesktopSection> navigationList()
{
    // The order fixes the shortcut positions. With every section present Settings has index 8 and
    // answers to Ctrl+9; without Staff, Branches and Reports it has index 5 and answers to Ctrl+6.
    QList<DesktopSection> list{DesktopSection::dashboard, DesktopSection::orders, DesktopSection::customers,
                               DesktopSection::attendance};
    if (Perms::seesStaff())
        list.append(DesktopSection::staff);
    if (ownerSession()) {
        list.append(DesktopSection::branches);
        list.append(DesktopSection::reports);
    }
    list.append(DesktopSection::notifications);
    list.append(DesktopSection::settings);
    return list;
}

} // namespace corvela::desk
