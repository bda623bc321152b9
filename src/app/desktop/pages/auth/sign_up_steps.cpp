#include "desktop/pages/auth/sign_up_steps.h"

#include "core/data/app_data.h"
#include "desktop/pages/auth/auth_form_parts.h"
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
    co_await AppData::branches().flush();
}

QCoro::Task<void> pullShop(DesktopServices services) {
    RemoteShopService remote(services.makeClient());
    ShopProfile profile = co_await remote.fetch();
    AppData::shop().save(std::move(profile), false);
    BranchRefresh refresh{RemoteBranchesService(services.makeClient())};
    co_await refresh.refresh();
}

} // namespace

QCoro::Task<void> settleNewShop(DesktopServices services, ShopProfile typed) {
    try {
        co_await addMainBranch(typed);
    } catch (...) {
        qCWarning(lcSignUp).noquote() << "The main branch was not stored:" << failureText(std::current_exception());
    }
    bool pulled = false;
    try {
        co_await pullShop(services);
        pulled = true;
    } catch (...) {
        qCInfo(lcSignUp).noquote() << "The new shop's profile or branches were not fetched:"
                                   << failureText(std::current_exception());
    }
    if (!pulled) AppData::shop().save(std::move(typed), false);
}

} // namespace corvela::desk
