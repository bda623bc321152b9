#pragma once

#include "core/db/records.h"

#include <vector>

namespace corvela {

// The operation-log rows the server refused for good ("failed"), the latest attempt
// first and rows never attempted last; the others are dropped.
std::vector<OpLogEntry> failedNewestFirst(std::vector<OpLogEntry> rows);

} // namespace corvela
