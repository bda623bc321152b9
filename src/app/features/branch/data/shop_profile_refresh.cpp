#include "features/branch/data/shop_profile_refresh.h"

#include "core/data/app_data.h"
#include "features/settings/data/drift_shop_profile_repository.h"

namespace corvela {

namespace {

const QString kShop = QStringLiteral("shop");

QCoro::Task<bool> refreshProfile(RemoteShopService remote) {
    co_await AppData::flush();
    const AppData::Generation started = AppData::generation();
    // The repository replaces its profile on every save; an equal value means no save
    // changed what the user sees.
    const std::optional<ShopProfile> before = AppData::shop().shop();
    auto queuedBefore = AppData::canApplyRemote(kShop, QString());
    if (!co_await queuedBefore) co_return false;
    const ShopProfile server = co_await remote.fetch();
    auto queuedAfter = AppData::canApplyRemote(kShop, QString());
    const bool free = co_await queuedAfter;
    if (!free || !AppData::isCurrent(started) || AppData::shop().shop() != before) co_return false;
    AppData::shop().save(server, false);
    co_await AppData::shop().flush();
    co_return true;
}

} // namespace

QCoro::Task<bool> ShopProfileRefresh::refresh() { return refreshProfile(remote_); }

} // namespace corvela
