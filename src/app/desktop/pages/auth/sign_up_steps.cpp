#include "desktop/pages/auth/sign_up_steps.h"

#include "core/data/app_data.h"
#include "core/network/api_error.h"
#include "features/branch/data/branch_refresh.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/branch/models/branch.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <QLoggingCategory>

namespace corvela::desk {

namespace {

Q_LOGGING_CATEGORY(lcSignUp, "corvela.desktop.signup")

QCoro::Task<void> addMainBranch(ShopProfile typed) {
    AppData::branches().add(Branch::main(typed), false);
    auto stored = AppData::branches().flush();
    co_await stored;
}

QCoro::Task<void> pullShop(DesktopServices services) {
    RemoteShopService remote(services.makeClient());
    auto fetching = remote.fetch();
    ShopProfile profile = co_await fetching;
    AppData::shop().save(std::move(profile), false);
    BranchRefresh refresh{RemoteBranchesService(services.makeClient())};
    auto refreshing = refresh.refresh();
    co_await refreshing;
}

} // namespace

QCoro::Task<void> settleNewShop(DesktopServices services, ShopProfile typed) {
    try {
        auto adding = addMainBranch(typed);
        co_await adding;
    } catch (...) {
        qCWarning(lcSignUp).noquote() << "The main branch was not stored:" << errorText(std::current_exception());
    }
    bool pulled = false;
    try {
        auto pulling = pullShop(services);
        co_await pulling;
        pulled = true;
    } catch (...) {
        qCInfo(lcSignUp).noquote() << "The new shop's profile or branches were not fetched:"
                                   << errorText(std::current_exception());
    }
    if (!pulled) AppData::shop().save(std::move(typed), false);
}

} // namespace corvela::desk
