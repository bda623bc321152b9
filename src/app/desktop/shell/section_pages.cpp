#include "desktop/shell/section_pages.h"

#include "desktop/pages/orders/orders_page.h"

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

QWidget *makeSectionPage(DesktopSection section, QWidget *parent)
{
    switch (section) {
    case DesktopSection::dashboard: return placeholderPage(section, parent);
    case DesktopSection::orders: return new OrdersPage(parent);
    case DesktopSection::customers: return placeholderPage(section, parent);
    case DesktopSection::attendance: return placeholderPage(section, parent);
    case DesktopSection::staff: return placeholderPage(section, parent);
    case DesktopSection::branches: return placeholderPage(section, parent);
    case DesktopSection::reports: return placeholderPage(section, parent);
    case DesktopSection::notifications: return placeholderPage(section, parent);
    case DesktopSection::settings: return placeholderPage(section, parent);
    }
    return placeholderPage(section, parent);
}

} // namespace corvela::desk
