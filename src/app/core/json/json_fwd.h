#pragma once

// The JSON type by name only, for headers that pass it by reference or declare functions
// over it; a file that builds or reads a value includes core/json/json_read.h.

#include <nlohmann/json_fwd.hpp>

namespace corvela {

using Json = nlohmann::ordered_json;

} // namespace corvela
