#pragma once

#include "features/branch/data/remote_shop_service.h"

#include <QCoro/QCoroTask>

namespace corvela {

// Pulls the shop's business profile into the local database unless a profile change is
// queued or made while fetching. Created with a new client and run once.
class ShopProfileRefresh {
public:
    explicit ShopProfileRefresh(RemoteShopService remote = RemoteShopService()) : remote_(std::move(remote)) {}

    // True when the server's profile was applied. Errors reach the caller.
    QCoro::Task<bool> refresh();

private:
    RemoteShopService remote_;
};

} // namespace corvela
