#pragma once

#include "core/network/api_client.h"
#include "features/branch/models/shop_profile.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvela {

// What a device stores for a shop that has just signed up and in: its main branch, then
// the server's profile and branches (and, when asked, the first page of its staff), none
// of it queued. A server or connection failure of a pull leaves the typed profile as the
// local one and keeps what was pulled before it.
struct NewShopSettle {
    // Where each pull's fresh client comes from.
    std::function<ApiClient()> client;
    bool pullStaff = false;
    // Asked after every awaited step; false stops the rest quietly.
    std::function<bool()> alive;

    struct Outcome {
        // The caller went away and the rest was left undone.
        bool stopped = false;
        // A failure other than a server or connection error (a storage failure, say),
        // which the pulls treat as a server error. The shop exists and is signed in all
        // the same, so nothing is undone.
        std::optional<QString> failure;
    };

    // Never throws.
    QCoro::Task<Outcome> run(ShopProfile typed) const;
};

} // namespace corvela
