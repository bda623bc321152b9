#pragma once

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "features/branch/models/shop_profile.h"

#include <QCoro/QCoroTask>

namespace corvela {

// The shop-profile service of the shop's server.
class RemoteShopService {
public:
    explicit RemoteShopService(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    QCoro::Task<ShopProfile> fetch();
    // Sent without an idempotency key. Answers with the server's profile, or with the
    // one sent when the answer carries none.
    QCoro::Task<ShopProfile> update(ShopProfile profile);

    static Json toBackend(const ShopProfile &profile);
    // Accepts "name" or "shopName", "phoneNumber" or "phone"; numbers become their text.
    static ShopProfile fromBackend(const Json &json);

private:
    ApiClient client_;
};

} // namespace corvela
