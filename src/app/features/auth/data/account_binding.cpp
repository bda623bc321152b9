#include "features/auth/data/account_binding.h"

#include "core/data/app_data.h"

namespace corvela {

namespace {
QCoro::Task<void> nothingQueued() { co_return; }
} // namespace

AccountBinding AccountBinding::appData() {
    AccountBinding binding;
    binding.bindAccount = [](QString tenant, QString loginPhone, std::optional<QString> adminUser) {
        return AppData::bindAccount(std::move(tenant), std::move(loginPhone), std::move(adminUser));
    };
    binding.setStaffSession = [](Json session) { return AppData::setStaffSession(std::move(session)); };
    binding.cacheOwner = [] { return AppData::cacheOwner(); };
    binding.cacheUser = [] { return AppData::cacheUser(); };
    // The facade keeps no queued writes and no shop profile yet; these two follow it
    // when its repositories land.
    binding.flush = [] { return nothingQueued(); };
    binding.shopPhone = []() -> std::optional<QString> { return std::nullopt; };
    return binding;
}

} // namespace corvela
