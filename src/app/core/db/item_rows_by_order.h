#pragma once

#include "core/db/records.h"

#include <QHash>
#include <QString>

#include <span>
#include <vector>

namespace corvela {

// Live item rows by the order they belong to, each order's rows in rowid order. The rows
// lie in one block, each order's together, instead of a list per order: a full read
// would otherwise allocate, touch and later free 100k separate lists.
class ItemRowsByOrder {
public:
    ItemRowsByOrder() = default;
    // Rows in rowid order; an order's rows need not be adjacent.
    explicit ItemRowsByOrder(std::vector<OrderItemRow> rows);

    // Orders with at least one row.
    qsizetype size() const { return spans_.size(); }
    bool contains(const QString &orderUuid) const { return spans_.contains(orderUuid); }
    // That order's rows, empty when it has none; valid while this object lives unchanged.
    std::span<const OrderItemRow> value(const QString &orderUuid) const;
    // Every row, grouped by order.
    const std::vector<OrderItemRow> &rows() const { return rows_; }

private:
    struct Span {
        size_t begin = 0;
        size_t count = 0;
    };
    std::vector<OrderItemRow> rows_;
    QHash<QString, Span> spans_;
};

} // namespace corvela
