#include "desktop/controls/table_sort.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <unordered_map>

namespace corvela::desk {

namespace {

double numberOf(const TableSortKey &k) {
    if (const auto *d = std::get_if<double>(&k)) return *d;
    return double(std::get<qint64>(k));
}

// Sixteen code units from `from` on, most significant first, as four words: texts whose
// prefixes differ compare as their prefixes do, and most names and numbers fit whole, so
// most comparisons, ties included, never touch the strings.
constexpr qsizetype kPrefixUnits = 16;

struct Prefix {
    std::array<std::uint64_t, 4> words{};
    auto operator<=>(const Prefix &) const = default;
};

Prefix prefixOf(QStringView s, qsizetype from) {
    Prefix p;
    const qsizetype end = std::min(s.size(), from + kPrefixUnits);
    for (qsizetype i = from; i < end; ++i) {
        const qsizetype at = i - from;
        p.words[size_t(at / 4)] |= std::uint64_t(s.at(i).unicode()) << (16 * (3 - at % 4));
    }
    return p;
}

// The length of the start that every text shares ("TR-" of order numbers, say).
qsizetype commonStart(const std::vector<const QString *> &texts) {
    if (texts.empty()) return 0;
    const QString &first = *texts.front();
    qsizetype common = first.size();
    for (const QString *s : texts) {
        qsizetype i = 0;
        const qsizetype n = std::min(common, s->size());
        while (i < n && s->at(i) == first.at(i)) ++i;
        common = i;
        if (common == 0) break;
    }
    return common;
}

// The positions of `texts` in code order; equal texts keep their order.
std::vector<int> textOrder(const std::vector<const QString *> &texts) {
    // The size sits beside the prefix, so that a tie needs no visit to the text.
    struct Entry {
        Prefix prefix;
        qsizetype size;
        int index;
    };
    const qsizetype from = commonStart(texts);
    std::vector<Entry> entries;
    entries.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) entries.push_back({prefixOf(*texts[i], from), texts[i]->size(), int(i)});
    const qsizetype known = from + kPrefixUnits; // what the prefixes and the common start cover
    std::sort(entries.begin(), entries.end(), [&texts, known](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        int c = 0;
        if (a.size > known || b.size > known)
            c = QStringView(*texts[size_t(a.index)]).mid(std::min(known, a.size))
                    .compare(QStringView(*texts[size_t(b.index)]).mid(std::min(known, b.size)));
        else c = int(a.size - b.size); // a text ending in NUL characters
        return c != 0 ? c < 0 : a.index < b.index;
    });
    std::vector<int> order;
    order.reserve(entries.size());
    for (const Entry &e : entries) order.push_back(e.index);
    return order;
}

// Whether the texts repeat enough (names, dates, places) that sorting each distinct text
// once beats sorting every row; judged on the first ones, as either way gives one order.
bool fewDistinct(const std::vector<const QString *> &texts) {
    constexpr size_t kSample = 512;
    const size_t n = std::min(texts.size(), kSample);
    QHash<QStringView, int> seen;
    seen.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) seen.insert(QStringView(*texts[i]), 0);
    return size_t(seen.size()) * 4 <= n;
}

// FNV-1a over the code units: grouping hashes every row's text, and Qt's seeded string
// hash costs several times more for names a dozen characters long.
struct ViewHash {
    size_t operator()(QStringView s) const noexcept {
        std::uint64_t h = 14695981039346656037ull;
        for (const QChar c : s) h = (h ^ c.unicode()) * 1099511628211ull;
        return size_t(h);
    }
};

// The same order as textOrder (of the lower-case forms when `fold`), by ranking each
// distinct text once and then placing the rows rank by rank in their own order.
std::vector<int> groupedTextOrder(const std::vector<const QString *> &texts, bool fold) {
    std::unordered_map<QStringView, int, ViewHash> groups;
    groups.reserve(256);
    std::vector<const QString *> distinct;
    std::vector<int> groupOf(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto [it, added] = groups.try_emplace(QStringView(*texts[i]), int(distinct.size()));
        if (added) distinct.push_back(texts[i]);
        groupOf[i] = it->second;
    }
    std::vector<QString> folded;
    if (fold) {
        folded.reserve(distinct.size()); // the pointers below stay valid
        for (const QString *&d : distinct) d = &folded.emplace_back(d->toLower());
    }
    const std::vector<int> ranked = textOrder(distinct);
    // Texts that differ only in case fold to one rank, so their rows keep their order.
    std::vector<int> rank(distinct.size());
    int ranks = 0;
    for (size_t k = 0; k < ranked.size(); ++k) {
        if (k == 0 || *distinct[size_t(ranked[k])] != *distinct[size_t(ranked[k - 1])]) ++ranks;
        rank[size_t(ranked[k])] = ranks - 1;
    }
    std::vector<int> next(size_t(ranks) + 1, 0);
    for (const int g : groupOf) ++next[size_t(rank[size_t(g)]) + 1];
    for (size_t k = 1; k < next.size(); ++k) next[k] += next[k - 1];
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) order[size_t(next[size_t(rank[size_t(groupOf[i])])]++)] = int(i);
    return order;
}

// The positions of `texts` in code order of the texts or of their lower-case forms.
std::vector<int> textKeyOrder(const std::vector<const QString *> &texts, bool fold) {
    if (fewDistinct(texts)) return groupedTextOrder(texts, fold);
    if (!fold) return textOrder(texts);
    std::vector<QString> lowered;
    std::vector<const QString *> keys;
    lowered.reserve(texts.size());
    keys.reserve(texts.size());
    for (const QString *t : texts) keys.push_back(&lowered.emplace_back(t->toLower()));
    return textOrder(keys);
}

const QString *textOf(const TableSortKey &k) {
    if (const auto *s = std::get_if<QString>(&k)) return s;
    if (const auto *f = std::get_if<FoldedText>(&k)) return &f->text;
    return nullptr;
}

template <typename K>
void sortPairs(std::vector<std::pair<K, int>> &pairs) {
    std::sort(pairs.begin(), pairs.end());
}

} // namespace

bool sortKeyLess(const TableSortKey &a, const TableSortKey &b) {
    const QString *at = textOf(a), *bt = textOf(b);
    if (!at && !bt) return numberOf(a) < numberOf(b);
    if (!at || !bt) return !at; // a column mixing kinds: numbers first
    const auto form = [](const TableSortKey &k, const QString *t) {
        return std::holds_alternative<FoldedText>(k) ? t->toLower() : *t;
    };
    return form(a, at) < form(b, bt);
}

std::vector<int> sortedRowOrder(const std::vector<TableSortKey> &keys, bool ascending) {
    std::vector<int> order;
    order.reserve(keys.size());
    std::vector<int> nulls;
    bool allInts = true, allDoubles = true, allTexts = true, allFolded = true;
    for (const TableSortKey &k : keys) {
        const bool none = std::holds_alternative<std::monostate>(k);
        allInts = allInts && (std::holds_alternative<qint64>(k) || none);
        allDoubles = allDoubles && (std::holds_alternative<double>(k) || none);
        allTexts = allTexts && (std::holds_alternative<QString>(k) || none);
        allFolded = allFolded && (std::holds_alternative<FoldedText>(k) || none);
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
    } else if (allTexts || allFolded) {
        std::vector<const QString *> texts;
        std::vector<int> rows;
        texts.reserve(keys.size());
        rows.reserve(keys.size());
        for (int i = 0; i < n; ++i) {
            if (const QString *s = textOf(keys[size_t(i)])) {
                texts.push_back(s);
                rows.push_back(i);
            } else {
                nulls.push_back(i);
            }
        }
        for (const int t : textKeyOrder(texts, allFolded && !allTexts)) order.push_back(rows[size_t(t)]);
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
