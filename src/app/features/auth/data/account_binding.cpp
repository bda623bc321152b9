/*
 * Builds the default binding, in which each callback forwards to AppData except shopPhone, which
 * reads the current shop directly.
 */
#include "features/auth/data/account_binding.h"

#include "core/data/app_data.h"

namespace corvela {

AccountBinding AccountBinding::appData() {
    AccountBinding binding;
    binding.bindAccount = [](QString tenant, QString loginPhone, std::optional<QString> adminUser) {
        return AppData::bindAccount(std::move(tenant), std::move(loginPhone), std::move(adminUser));
    };
    binding.setStaffSession = [](Json session) { return AppData::setStaffSession(std::move(session)); };
    binding.cacheOwner = [] { return AppData::cacheOwner(); };
    binding.cacheUser = [] { return AppData::cacheUser(); };
    binding.flush = [] { return AppData::flush(); };
    // A missing shop and a blank phone both give none, so a caller never compares against an empty
    // number. The phone is returned untrimmed; the offline sign-in trims it before comparing.
    binding.shopPhone = []() -> std::optional<QString> {
        const auto &shop = appdata::currentShop();
        if (!shop || shop->phone.trimmed().isEmpty()) return std::nullopt;
        return shop->phone;
    };
    return binding;
}

} // namespace corvela
