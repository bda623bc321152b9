#include "desktop/controls/table_sort.h"

#include <algorithm>
#include <compare>
#include <cstdint>

namespace corvela::desk {

namespace {

double numberOf(const TableSortKey &k) {
    if (const auto *d = std::get_if<double>(&k)) return *d;
    return double(std::get<qint64>(k));
}

// Eight code units from `from` on, most significant first, as two words: texts whose
// prefixes differ compare as their prefixes do, so most comparisons never touch the
// strings.
struct Prefix {
    std::uint64_t high = 0, low = 0;
    auto operator<=>(const Prefix &) const = default;
};

Prefix prefixOf(const QString &s, qsizetype from) {
    Prefix p;
    for (qsizetype i = 0; i < 8; ++i) {
        const std::uint64_t unit = from + i < s.size() ? s.at(from + i).unicode() : 0u;
        (i < 4 ? p.high : p.low) = ((i < 4 ? p.high : p.low) << 16) | unit;
    }
    return p;
}

// The length of the start that every text shares ("TR-" of order numbers, say).
qsizetype commonStart(const std::vector<TableSortKey> &keys) {
    const QString *first = nullptr;
    qsizetype common = 0;
    for (const TableSortKey &k : keys) {
        const auto *s = std::get_if<QString>(&k);
        if (!s) continue;
        if (!first) {
            first = s;
            common = s->size();
            continue;
        }
        qsizetype i = 0;
        const qsizetype n = std::min(common, s->size());
        while (i < n && s->at(i) == first->at(i)) ++i;
        common = i;
        if (common == 0) break;
    }
    return common;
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
            Prefix prefix;
            const QString *text;
            int row;
        };
        const qsizetype from = commonStart(keys);
        std::vector<Entry> entries;
        entries.reserve(keys.size());
        for (int i = 0; i < n; ++i) {
            if (const auto *s = std::get_if<QString>(&keys[i])) entries.push_back({prefixOf(*s, from), s, i});
            else nulls.push_back(i);
        }
        const qsizetype known = from + 8; // what the prefixes and the common start cover
        std::sort(entries.begin(), entries.end(), [known](const Entry &a, const Entry &b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            int c = 0;
            if (a.text->size() > known || b.text->size() > known)
                c = QStringView(*a.text).mid(std::min(known, a.text->size()))
                        .compare(QStringView(*b.text).mid(std::min(known, b.text->size())));
            else c = int(a.text->size() - b.text->size()); // a text ending in NUL characters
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
