#pragma once

#include "desktop/desktop_services.h"
#include "features/branch/models/shop_profile.h"

#include <QCoro/QCoroTask>

namespace corvela::desk {

// After a new shop has signed up and in: its main branch locally, then the server's
// profile and branches. When either fetch fails, the typed profile stands in for the
// server's. Never throws: the user is signed up whatever happens here.
QCoro::Task<void> settleNewShop(DesktopServices services, ShopProfile typed);

} // namespace corvela::desk
