#pragma once

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "features/settings/models/shop_appearance.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace corvela {

// The shop's colour endpoint. Answers are read with the tolerant palette reader and
// validated without the contrast rule (an unacceptable palette is an ArgumentError).
class AppearanceRemote {
public:
    explicit AppearanceRemote(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    QCoro::Task<ShopAppearance> fetch();
    // Sends a queued palette edit as it was stored.
    QCoro::Task<ShopAppearance> save(Json payload, std::optional<QString> idempotencyKey);
    // True when the server's colours were handed to the local repository; false when a
    // colour edit is queued (before or after fetching), no shop is bound or the sign-in
    // changed meanwhile. Errors reach the caller.
    QCoro::Task<bool> refresh();

private:
    ApiClient client_;
};

} // namespace corvela
