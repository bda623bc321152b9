/*
 * Fetches the server's shop profile first and asks canApplyRemote afterwards, so that a local
 * change made during the request can still hold back the save, in which case the profile is
 * dropped without an error.
 */
#include "features/auth/data/shop_profile_pull.h"

#include "core/data/app_data.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/settings/data/drift_shop_profile_repository.h"

namespace corvela {

QCoro::Task<void> pullShopProfile(ApiClient client) {
    RemoteShopService remote(std::move(client));
    auto fetching = remote.fetch();
    ShopProfile profile = co_await fetching;
    const AppData::Generation started = AppData::generation();
    auto asking = AppData::canApplyRemote(QStringLiteral("shop"), QString());
    const bool free = co_await asking;
    if (free && AppData::isCurrent(started)) AppData::shop().save(std::move(profile), false);
}

} // namespace corvela
