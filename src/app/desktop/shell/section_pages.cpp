/*
 * Creates the page widget for a section under the parent it is given. A factory set for tests
 * replaces all the real pages; without one a switch picks the page class, and only the
 * notifications page also receives the inbox. No page is kept here: each call makes a new one, and
 * the caller decides when the old one goes.
 */
#include "desktop/shell/section_pages.h"

#include "desktop/pages/attendance/attendance_page.h"
#include "desktop/pages/branches/branches_page.h"
#include "desktop/pages/customers/customers_page.h"
#include "desktop/pages/dashboard/dashboard_page.h"
#include "desktop/pages/notifications/notifications_page.h"
#include "desktop/pages/orders/orders_page.h"
#include "desktop/pages/reports/reports_page.h"
#include "desktop/pages/settings/settings_page.h"
#include "desktop/pages/staff/staff_page.h"

#include <QLabel>

namespace corvela::desk {

namespace {
// Stands in for a page not built yet.
QWidget *placeholderPage(DesktopSection section, QWidget *parent)
{
    auto *label = new QLabel(sectionLabel(section), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

std::function<QWidget *(DesktopSection, QWidget *)> &testFactory()
{
    // Being local, the static is created on first use, whatever order source files initialise
    // their globals in. It is shared by the whole process, so a factory stays in force until the
    // setter replaces it.
    static std::function<QWidget *(DesktopSection, QWidget *)> factory;
    return factory;
}

void setSectionPageFactoryForTesting(std::function<QWidget *(DesktopSection, QWidget *)> factory)
{
    testFactory() = std::move(factory);
}

QWidget *makeSectionPage(DesktopSection section, QWidget *parent, NotificationCenter *notifications)
{
    // The factory is not given the inbox, so a test page that needs one has to capture it.
    if (testFactory()) return testFactory()(section, parent);
    switch (section) {
    case DesktopSection::dashboard: return new DashboardPage(parent);
    case DesktopSection::orders: return new OrdersPage(parent);
    case DesktopSection::customers: return new CustomersPage(parent);
    case DesktopSection::attendance: return new AttendancePage(parent);
    case DesktopSection::staff: return new StaffPage(parent);
    case DesktopSection::branches: return new BranchesPage(parent);
    case DesktopSection::reports: return new ReportsPage(parent);
    case DesktopSection::notifications: return new NotificationsPage(parent, notifications);
    case DesktopSection::settings: return new SettingsPage(parent);
    }
    return placeholderPage(section, parent);
}

} // namespace corvela::desk
