#pragma once

#include "core/network/api_client.h"

#include <functional>

namespace corvela {

// The client each staff screen makes for its own server calls: a new default client,
// or what a test installs.
ApiClient staffScreenClient();
// An empty factory restores the default.
void setStaffScreenClientFactory(std::function<ApiClient()> factory);

} // namespace corvela
