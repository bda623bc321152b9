#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvela {

// The texts one result column has produced during a read. Most text columns repeat
// across rows (statuses, dates, who took the order, item names); a repeated value is
// handed out as the same implicitly shared QString, so a large read allocates and
// converts it once and keeps one copy in memory. A column whose values turn out to be
// unique (keys, identifiers) soon stops being remembered beyond the previous row.
class ColumnTextCache {
public:
    QString text(const char *utf8, qsizetype size);

    // Past this size a text is converted as it comes.
    static constexpr qsizetype kMaxSharedBytes = 128;
    // The table lookups a column gets before its hit rate decides whether it keeps one.
    static constexpr int kProbation = 256;
    static constexpr std::size_t kMaxEntries = 4096;

    bool remembersSeen() const { return !gaveUp_; }

private:
    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::string lastBytes_;
    QString last_;
    bool hasLast_ = false;
    std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> seen_;
    int hits_ = 0;
    int misses_ = 0;
    bool gaveUp_ = false;
};

} // namespace corvela
