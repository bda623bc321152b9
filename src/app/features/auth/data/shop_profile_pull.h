#pragma once

#include "core/network/api_client.h"

#include <QCoro/QCoroTask>

namespace corvela {

// After an online sign-in: the server's shop profile, stored without queueing while no
// local change of the shop waits and the account is still the one signed in. Its write
// is not awaited. Server and connection errors reach the caller.
QCoro::Task<void> pullShopProfile(ApiClient client);

} // namespace corvela
