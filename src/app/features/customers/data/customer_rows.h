#pragma once

#include "features/orders/models/customer.h"

#include <QList>

#include <vector>

namespace corvela {

// A list of customers as it is shown: some given first as they are (a server's matches),
// then positions in a shared list (the repository's, kept alive here but never copied
// customer by customer), so that a keystroke over a long list copies nothing.
class CustomerRows {
public:
    CustomerRows() = default;
    // Just these customers.
    explicit CustomerRows(QList<Customer> given);
    // `first` as given, then `pool` at `picked` (each a position in it).
    CustomerRows(QList<Customer> first, QList<Customer> pool, std::vector<int> picked);

    qsizetype size() const { return first_.size() + qsizetype(picked_.size()); }
    bool isEmpty() const { return size() == 0; }
    const Customer &at(qsizetype row) const;
    QList<Customer> toList() const;

private:
    QList<Customer> first_;
    QList<Customer> pool_;
    std::vector<int> picked_;
};

} // namespace corvela
