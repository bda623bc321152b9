#pragma once

// What the server keeps on each customer from the shop's orders (what they owe, how many
// orders, the month of the last one), kept up to date order by order as a real server's
// database keeps it: an answer then costs the same in a shop of a hundred thousand orders
// as in a new one.

#include "core/json/json_read.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace corvela::test {

struct CustomerTally {
    qsizetype orders = 0;
    std::int64_t owedCents = 0; // money in cents, as a server that sums decimals has it
    // Orders by month (year * 12 + month - 1); orders whose date does not read have none.
    std::map<std::int64_t, qsizetype> months;

    bool operator==(const CustomerTally &) const = default;
};

class CustomerLedger {
public:
    // Every order of `orders` counted afresh.
    static CustomerLedger counted(const Json &orders);

    // An order counted in or out; a record that does not read as an order counts for nobody.
    void add(const Json &order) { apply(order, +1); }
    void remove(const Json &order) { apply(order, -1); }

    qsizetype ordersOf(const QString &id) const;
    double owedBy(const QString &id) const;
    // The month token of the customer's last order ("Mar 2025"), none without one.
    std::optional<QString> lastOrderOf(const QString &id) const;
    const QHash<QString, CustomerTally> &tallies() const { return tallies_; }

private:
    void apply(const Json &order, int sign);
    QHash<QString, CustomerTally> tallies_;
};

// A shop's orders, newest first. The server changes them through insertFirst, replace and
// removeAt, which keep the ledger; any other access that could change them (a test that
// seeds or edits orders in place) has the ledger counted afresh when next asked for.
class ShopOrders {
public:
    ShopOrders();
    ShopOrders(const ShopOrders &other);
    ShopOrders(ShopOrders &&other) noexcept;
    ShopOrders &operator=(const ShopOrders &other);
    ShopOrders &operator=(ShopOrders &&other) noexcept;
    ShopOrders &operator=(Json list);
    ~ShopOrders();

    // Reading, which leaves the ledger as it is.
    const Json &list() const { return list_; }
    operator const Json &() const { return list_; }
    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    const Json &operator[](size_t i) const { return list_[i]; }
    const Json &back() const { return list_.back(); }
    Json::const_iterator begin() const { return list_.begin(); }
    Json::const_iterator end() const { return list_.end(); }

    // Open to any change.
    operator Json &() { return edited(); }
    Json &operator[](size_t i) { return edited()[i]; }
    Json &back() { return edited().back(); }
    Json::iterator begin() { return edited().begin(); }
    Json::iterator end() { return list_.end(); }
    void push_back(Json order) { edited().push_back(std::move(order)); }

    // The server's own changes.
    void insertFirst(Json order);
    void replace(size_t at, Json order);
    void removeAt(size_t at);

    const CustomerLedger &ledger() const;

private:
    Json &edited();

    Json list_ = Json::array();
    mutable std::unique_ptr<CustomerLedger> ledger_; // none while it has to be counted afresh
};

} // namespace corvela::test
