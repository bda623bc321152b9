/*
 * Keeps each customer's figures in step with a shop's order list without recounting it at every
 * change. An order is reduced to a Share, which apply() adds or subtracts, so taking an order out
 * undoes exactly what putting it in did. ShopOrders owns the list and builds the ledger when first
 * asked; its own changes adjust that ledger, and other mutable access throws it away.
 */
#include "fake_ledger.h"

#include "features/analytics/models/order_months.h"
#include "features/orders/models/order.h"

#include <QDate>

#include <cmath>

namespace corvela::test {

namespace {

// What one order adds to its customer's figures.
struct Share {
    QString customer;
    std::int64_t owedCents = 0;
    // Empty when the date does not read; the order still counts towards the number and the debt.
    std::optional<std::int64_t> month;
};

// Only the fields the figures need, no more, so that a change costs a few fields of one
// order; a record that does not read is nobody's.
std::optional<Share> shareOf(const Json &record) {
    const Json *customer = record.is_object() ? json::find(record, "customer") : nullptr;
    const Json *id = customer && customer->is_object() ? json::find(*customer, "id") : nullptr;
    if (!id || !id->is_string() || id->get_ref<const std::string &>().empty()) return std::nullopt;
    Share share;
    share.customer = QString::fromStdString(id->get_ref<const std::string &>());
    try {
        // balanceDue() runs on this partly filled order, so a further field it came to use would
        // have to be read here too.
        Order order;
        order.amount = json::readDouble(record, "amount");
        order.amountPaid = json::readDouble(record, "amountPaid");
        for (const Json &item : json::readArray(record, "items")) {
            if (!item.is_object()) continue;
            order.items.emplace_back().price = json::readDouble(item, "price");
        }
        // Rounded, not cut: 19.99 * 100 is a little under 1999 in binary. Whole cents also let a
        // removal cancel an addition to exactly zero.
        share.owedCents = std::llround(order.balanceDue() * 100);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    const Json *date = json::find(record, "date");
    if (date && date->is_string()) {
        // Index 12 is January of year 1 and 119999 is December 9999; outside that the month stays
        // empty.
        const auto month = analytics::orderMonthIndex(QString::fromStdString(date->get_ref<const std::string &>()));
        // Years a calendar date can hold.
        if (month && *month >= 12 && *month < 10000 * 12) share.month = month;
    }
    return share;
}

} // namespace

CustomerLedger CustomerLedger::counted(const Json &orders) {
    CustomerLedger ledger;
    if (orders.is_array())
        for (const Json &order : orders) ledger.add(order);
    return ledger;
}

void CustomerLedger::apply(const Json &order, int sign) {
    const std::optional<Share> share = shareOf(order);
    if (!share) return;
    CustomerTally &tally = tallies_[share->customer];
    tally.orders += sign;
    tally.owedCents += sign * share->owedCents;
    if (share->month) {
        qsizetype &count = tally.months[*share->month];
        count += sign;
        // Emptied months are erased so that the last key is a month that still has orders.
        if (count == 0) tally.months.erase(*share->month);
    }
    // A customer without orders is as one never seen.
    if (tally.orders == 0 && tally.owedCents == 0 && tally.months.empty()) tallies_.remove(share->customer);
}

qsizetype CustomerLedger::ordersOf(const QString &id) const {
    const auto it = tallies_.constFind(id);
    return it == tallies_.cend() ? 0 : it->orders;
}

double CustomerLedger::owedBy(const QString &id) const {
    const auto it = tallies_.constFind(id);
    return it == tallies_.cend() ? 0 : double(it->owedCents) / 100;
}

std::optional<QString> CustomerLedger::lastOrderOf(const QString &id) const {
    const auto it = tallies_.constFind(id);
    if (it == tallies_.cend() || it->months.empty()) return std::nullopt;
    // The map is sorted, so its last key is the latest month: 24302 / 12 gives 2025 and 24302 % 12
    // + 1 gives 3, March 2025.
    const std::int64_t month = it->months.rbegin()->first;
    return analytics::monthTokenOf(QDate(int(month / 12), int(month % 12) + 1, 1));
}

ShopOrders::ShopOrders() = default;
// The ledger is not copied; the copy counts its own when asked.
ShopOrders::ShopOrders(const ShopOrders &other) : list_(other.list_) {}
ShopOrders::ShopOrders(ShopOrders &&other) noexcept = default;
ShopOrders &ShopOrders::operator=(const ShopOrders &other) {
    if (this != &other) {
        list_ = other.list_;
        ledger_.reset();
    }
    return *this;
}
ShopOrders &ShopOrders::operator=(ShopOrders &&other) noexcept = default;
ShopOrders::~ShopOrders() = default;

ShopOrders &ShopOrders::operator=(Json list) {
    list_ = std::move(list);
    ledger_.reset();
    return *this;
}

Json &ShopOrders::edited() {
    // Dropped as the reference is handed out, so a caller must finish its edits before ledger() is
    // called again.
    ledger_.reset();
    return list_;
}

void ShopOrders::insertFirst(Json order) {
    // Counted before the order is moved away.
    if (ledger_) ledger_->add(order);
    list_.insert(list_.begin(), std::move(order));
}

void ShopOrders::replace(size_t at, Json order) {
    if (ledger_) {
        // The old order is taken out of the figures while the list still holds it.
        ledger_->remove(list_[at]);
        ledger_->add(order);
    }
    list_[at] = std::move(order);
}

void ShopOrders::removeAt(size_t at) {
    if (ledger_) ledger_->remove(list_[at]);
    list_.erase(at);
}

const CustomerLedger &ShopOrders::ledger() const {
    // The reference returned holds until the next change that drops the ledger.
    if (!ledger_) ledger_ = std::make_unique<CustomerLedger>(CustomerLedger::counted(list_));
    return *ledger_;
}

} // namespace corvela::test
