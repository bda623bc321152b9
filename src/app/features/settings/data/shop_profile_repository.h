#pragma once

#include "features/branch/models/shop_profile.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace corvela {

// The store of the shop's one business profile, as screens, services and tests use it.
class ShopProfileRepository {
public:
    virtual ~ShopProfileRepository() = default;

    // None while no profile is stored.
    virtual const std::optional<ShopProfile> &shop() const = 0;
    virtual QCoro::Task<void> reload() = 0;
    // Takes effect in memory at once; the write runs in the background and a failure
    // surfaces at the next flush().
    virtual void save(ShopProfile profile, bool enqueueSync = true) = 0;
    virtual QCoro::Task<void> flush() = 0;

protected:
    ShopProfileRepository() = default;
    ShopProfileRepository(const ShopProfileRepository &) = default;
    ShopProfileRepository &operator=(const ShopProfileRepository &) = default;
};

} // namespace corvela
