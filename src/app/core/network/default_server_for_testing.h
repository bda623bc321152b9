#pragma once

#include "core/network/http_client.h"

#include <optional>

namespace corvela {

// Points every client made with the build's settings (ApiClient(), defaultOptions()) at
// another server, so that a test can run the whole interface against its own; none
// restores the build's address.
void setDefaultServerForTesting(std::optional<HttpOptions> options);

} // namespace corvela
