/*
 * Fills the local data of a newly signed-up shop. run adds the main branch from the typed profile,
 * then pullAll stores the server's profile, refreshes the branches and, when pullStaff is set,
 * stores the listed staff. The false arguments and the quiet staff options keep these writes out
 * of the sync queue. Failures are caught in run: an ApiError from a pull brings the typed profile
 * back, and other errors end up in the outcome's failure text.
 */
#include "features/auth/data/new_shop_settle.h"

#include "core/data/app_data.h"
#include "core/network/api_error.h"
#include "features/branch/data/branch_refresh.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/branch/models/branch.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/data/remote_staff_service.h"

namespace corvela {

namespace {

QCoro::Task<void> addMainBranch(ShopProfile typed) {
    AppData::branches().add(Branch::main(typed), false);
    auto stored = AppData::branches().flush();
    co_await stored;
}

// False when the caller went away before the pulls were done.
QCoro::Task<bool> pullAll(NewShopSettle settle) {
    // An empty alive callback counts as a caller that is still there.
    const auto alive = [&settle] { return !settle.alive || settle.alive(); };
    RemoteShopService shop(settle.client());
    auto fetching = shop.fetch();
    ShopProfile profile = co_await fetching;
    AppData::shop().save(std::move(profile), false);
    if (!alive()) co_return false;

    BranchRefresh branches{RemoteBranchesService(settle.client())};
    auto refreshing = branches.refresh();
    co_await refreshing;
    if (!alive()) co_return false;

    if (!settle.pullStaff) co_return true;
    RemoteStaffService staff(settle.client());
    auto listing = staff.list();
    const QList<StaffMember> members = co_await listing;
    if (!alive()) co_return false;
    StaffWriteOptions quiet;
    quiet.enqueueSync = false;
    for (const StaffMember &member : members) {
        // A member already stored is updated, so a repeated id does not lead to a second add.
        if (AppData::staff().byId(member.id))
            AppData::staff().update(member, quiet);
        else
            AppData::staff().add(member, quiet);
    }
    co_return true;
}

} // namespace

QCoro::Task<NewShopSettle::Outcome> NewShopSettle::run(ShopProfile typed) const {
    // The coroutine keeps its own copy, since the object run was called on may be gone after an
    // await.
    const NewShopSettle settle = *this;
    const auto stillWanted = [&settle] { return !settle.alive || settle.alive(); };
    Outcome outcome;
    try {
        auto adding = addMainBranch(typed);
        co_await adding;
    } catch (...) {
        // The branch refresh below may still bring the main branch from the server.
        outcome.failure = errorText(std::current_exception());
    }
    if (!stillWanted()) {
        outcome.stopped = true;
        co_return outcome;
    }
    bool pulled = false;
    std::optional<QString> unexpected;
    try {
        auto pulling = pullAll(settle);
        outcome.stopped = !co_await pulling;
        // Also set after a stop, so that the typed profile is not saved for a caller that went
        // away.
        pulled = true;
    } catch (const ApiError &) {
    } catch (...) {
        unexpected = errorText(std::current_exception());
    }
    // An unexpected pull error replaces the text of a failed branch add; the save below keeps an
    // earlier text instead.
    if (unexpected) outcome.failure = unexpected;
    if (!pulled) {
        try {
            AppData::shop().save(std::move(typed), false);
        } catch (...) {
            if (!outcome.failure) outcome.failure = errorText(std::current_exception());
        }
    }
    co_return outcome;
}

} // namespace corvela
