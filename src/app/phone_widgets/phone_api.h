#pragma once

#include "core/network/api_client.h"

#include <functional>

namespace corvela {

// The HTTP client that phone screens make for each of their own server calls (refreshes,
// searches); tests point it at their server.
class PhoneApi {
public:
    static ApiClient makeClient();
    // An empty factory restores the build's server.
    static void setClientFactory(std::function<ApiClient()> factory);
};

} // namespace corvela
