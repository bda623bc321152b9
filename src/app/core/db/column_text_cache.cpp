#include "core/db/column_text_cache.h"

#include <cstring>

namespace corvela {

QString ColumnTextCache::text(const char *utf8, qsizetype size) {
    if (size > kMaxSharedBytes) return QString::fromUtf8(utf8, size);
    const std::string_view bytes(utf8, std::size_t(size));
    // Runs of one value (an order's items, a day's orders) need no lookup.
    if (hasLast_ && bytes == lastBytes_) return last_;
    QString out;
    if (!hasLast_) {
        // A read of one row, the usual lookup by key, repeats nothing: the table waits
        // for a second value.
        out = QString::fromUtf8(utf8, size);
    } else if (!gaveUp_) {
        if (auto it = seen_.find(bytes); it != seen_.end()) {
            ++hits_;
            out = it->second;
        } else {
            ++misses_;
            out = QString::fromUtf8(utf8, size);
            if (misses_ >= kProbation && misses_ > hits_) {
                gaveUp_ = true;
                decltype(seen_)().swap(seen_);
            } else if (seen_.size() < kMaxEntries) {
                seen_.emplace(bytes, out);
            }
        }
    } else {
        out = QString::fromUtf8(utf8, size);
    }
    lastBytes_.assign(bytes); // reuses its buffer: no allocation per row
    last_ = out;
    hasLast_ = true;
    return out;
}

} // namespace corvela
