#pragma once

#include "core/json/json_fwd.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace corvela {

// A person or business that brings orders. An empty `id` is a walk-in.
struct Customer {
    QString id;
    QString name;
    QString phone;
    std::optional<QString> tier;
    std::optional<QString> address;
    std::optional<double> outstandingBalance;
    std::optional<std::int64_t> totalOrders;
    // Month token of the last order, such as "Mar 2025".
    std::optional<QString> lastOrderDate;

    // Something to tell this customer by: id, name or phone beyond white space.
    bool hasIdentity() const;

    Json toJson() const;
    static Customer fromJson(const Json &map);

    // The stand-in for an order without a known customer.
    static Customer guest();
    // Named as that stand-in and without a phone, whatever its identifier: the customer
    // that walk-in orders share.
    bool isGuest() const;

    bool operator==(const Customer &) const = default;
};

} // namespace corvela
