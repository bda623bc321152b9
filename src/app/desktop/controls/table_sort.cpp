#include "desktop/controls/table_sort.h"

#include <algorithm>
#include <cstdint>

namespace corvela::desk {

namespace {

double numberOf(const TableSortKey &k) {
    if (const auto *d = std::get_if<double>(&k)) return *d;
    return double(std::get<qint64>(k));
}

// The first four code units, most significant first: texts whose prefixes differ
// compare as their prefixes do, so most comparisons never touch the strings.
std::uint64_t prefixOf(const QString &s) {
    std::uint64_t p = 0;
    const qsizetype n = std::min<qsizetype>(4, s.size());
    for (qsizetype i = 0; i < 4; ++i) p = (p << 16) | (i < n ? s.at(i).unicode() : 0u);
    return p;
}

template <typename K>
void sortPairs(std::vector<std::pair<K, int>> &pairs) {
    std::sort(pairs.begin(), pairs.end());
}

} // namespace

bool sortKeyLess(const TableSortKey &a, const TableSortKey &b) {
    const bool an = !std::holds_alternative<QString>(a), bn = !std::holds_alternative<QString>(b);
    if (an && bn) return numberOf(a) < numberOf(b);
    if (an != bn) return an; // a column mixing kinds: numbers first
    return std::get<QString>(a) < std::get<QString>(b);
}

std::vector<int> sortedRowOrder(const std::vector<TableSortKey> &keys, bool ascending) {
    std::vector<int> order;
    order.reserve(keys.size());
    std::vector<int> nulls;
    bool allInts = true, allDoubles = true, allTexts = true;
    for (const TableSortKey &k : keys) {
        allInts = allInts && (std::holds_alternative<qint64>(k) || std::holds_alternative<std::monostate>(k));
        allDoubles = allDoubles && (std::holds_alternative<double>(k) || std::holds_alternative<std::monostate>(k));
        allTexts = allTexts && (std::holds_alternative<QString>(k) || std::holds_alternative<std::monostate>(k));
    }
    const int n = int(keys.size());
    auto collect = [&](auto keyOf) {
        using K = decltype(keyOf(keys.front()));
        std::vector<std::pair<K, int>> pairs;
        pairs.reserve(keys.size());
        for (int i = 0; i < n; ++i) {
            if (std::holds_alternative<std::monostate>(keys[i])) nulls.push_back(i);
            else pairs.emplace_back(keyOf(keys[i]), i);
        }
        sortPairs(pairs);
        for (const auto &p : pairs) order.push_back(p.second);
    };
    if (n == 0) return order;
    if (allInts) {
        collect([](const TableSortKey &k) { return std::holds_alternative<qint64>(k) ? std::get<qint64>(k) : 0; });
    } else if (allDoubles) {
        collect([](const TableSortKey &k) { return std::holds_alternative<double>(k) ? std::get<double>(k) : 0.0; });
    } else if (allTexts) {
        struct Entry {
            std::uint64_t prefix;
            const QString *text;
            int row;
        };
        std::vector<Entry> entries;
        entries.reserve(keys.size());
        for (int i = 0; i < n; ++i) {
            if (const auto *s = std::get_if<QString>(&keys[i])) entries.push_back({prefixOf(*s), s, i});
            else nulls.push_back(i);
        }
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            const int c = a.text->compare(*b.text);
            return c != 0 ? c < 0 : a.row < b.row;
        });
        for (const Entry &e : entries) order.push_back(e.row);
    } else {
        std::vector<int> rows;
        for (int i = 0; i < n; ++i) {
            if (std::holds_alternative<std::monostate>(keys[i])) nulls.push_back(i);
            else rows.push_back(i);
        }
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return sortKeyLess(keys[a], keys[b]); });
        order = std::move(rows);
    }
    order.insert(order.end(), nulls.begin(), nulls.end());
    if (!ascending) std::reverse(order.begin(), order.end());
    return order;
}

} // namespace corvela::desk
