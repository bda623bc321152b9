/*
 * Picks the inbox: the one set in the services, otherwise the shared instance.
 */
#include "desktop/desktop_services.h"

#include "features/notifications/data/notification_center.h"

namespace corvela {

NotificationCenter &DesktopServices::notificationCenter() const {
    return notifications ? *notifications : NotificationCenter::instance();
}

} // namespace corvela
