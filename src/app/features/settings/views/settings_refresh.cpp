/*
 * Starts a coroutine that its caller does not await; pull swallows ApiError only, and any other
 * exception leaves it. The refresh object is local to the coroutine, so it lasts through the
 * await.
 */
#include "features/settings/views/settings_refresh.h"

#include "core/async/fire_and_forget.h"
#include "core/network/api_error.h"
#include "features/branch/data/shop_profile_refresh.h"
#include "phone_widgets/phone_api.h"

#include <QCoro/QCoroTask>

namespace corvela {

namespace {

QCoro::Task<void> pull() {
    try {
        ShopProfileRefresh refresh{RemoteShopService(PhoneApi::makeClient())};
        co_await refresh.refresh();
    } catch (const ApiError &) {
    }
}

} // namespace

void refreshShopProfileQuietly() { fireAndForget(pull(), QStringLiteral("shop profile refresh")); }

} // namespace corvela
