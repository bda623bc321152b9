/*
 * Presents two sources as one run of rows: the given customers, then picked positions in the pool.
 */
#include "features/customers/data/customer_rows.h"

namespace corvela {

CustomerRows::CustomerRows(QList<Customer> given) : first_(std::move(given)) {}

CustomerRows::CustomerRows(QList<Customer> first, QList<Customer> pool, std::vector<int> picked)
    : first_(std::move(first)), pool_(std::move(pool)), picked_(std::move(picked)) {}

const Customer &CustomerRows::at(qsizetype row) const {
    if (row < first_.size()) return first_[row];
    // With 2 given customers, row 5 is picked_[3]. The row must be below size(), and each picked
    // position must lie inside the pool.
    return pool_[picked_[size_t(row - first_.size())]];
}

QList<Customer> CustomerRows::toList() const {
    QList<Customer> out;
    out.reserve(size());
    out << first_;
    for (const int i : picked_) out << pool_[i];
    return out;
}

} // namespace corvela
