#include "core/db/item_rows_by_order.h"

#include "core/db/bulk_memory.h"

#include <utility>

namespace corvela {

ItemRowsByOrder::ItemRowsByOrder(std::vector<OrderItemRow> rows) {
    // Runs of adjacent rows of one order: most orders are a single run, as their lines
    // are written together.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end].orderUuid == rows[i].orderUuid) ++end;
        runs.emplace_back(i, end);
        i = end;
    }
    spans_.reserve(qsizetype(runs.size()));
    bool scattered = false;
    for (const auto &[begin, end] : runs) {
        auto it = spans_.find(rows[begin].orderUuid);
        if (it == spans_.end()) {
            spans_.insert(rows[begin].orderUuid, Span{begin, end - begin});
        } else {
            it->count += end - begin;
            scattered = true;
        }
    }
    if (!scattered) {
        rows_ = std::move(rows);
        return;
    }
    // Lines added to an order later lie apart from its first ones: gather each order's
    // rows, keeping their rowid order, orders in the order of their first row.
    QHash<QString, size_t> writeAt;
    writeAt.reserve(spans_.size());
    size_t next = 0;
    for (const auto &[begin, end] : runs) {
        const QString &key = rows[begin].orderUuid;
        if (writeAt.contains(key)) continue;
        Span &span = spans_[key];
        span.begin = next;
        writeAt.insert(key, next);
        next += span.count;
    }
    rows_.reserve(rows.size());
    prefaultForWrite(rows_.data(), rows_.capacity() * sizeof(OrderItemRow));
    rows_.resize(rows.size());
    for (const auto &[begin, end] : runs) {
        size_t &at = writeAt[rows[begin].orderUuid];
        for (size_t i = begin; i < end; ++i) rows_[at++] = std::move(rows[i]);
    }
}

std::span<const OrderItemRow> ItemRowsByOrder::value(const QString &orderUuid) const {
    const auto it = spans_.constFind(orderUuid);
    if (it == spans_.cend()) return {};
    return {rows_.data() + it->begin, it->count};
}

} // namespace corvela
