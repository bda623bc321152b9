#include "core/sync/failed_ops.h"

#include <algorithm>

namespace corvela {

std::vector<OpLogEntry> failedNewestFirst(std::vector<OpLogEntry> rows) {
    std::vector<OpLogEntry> failed;
    for (OpLogEntry &row : rows)
        if (row.state == QLatin1String("failed")) failed.push_back(std::move(row));
    std::stable_sort(failed.begin(), failed.end(), [](const OpLogEntry &a, const OpLogEntry &b) {
        if (a.lastAttemptAt.has_value() != b.lastAttemptAt.has_value()) return a.lastAttemptAt.has_value();
        return a.lastAttemptAt && *a.lastAttemptAt > *b.lastAttemptAt;
    });
    return failed;
}

} // namespace corvela
