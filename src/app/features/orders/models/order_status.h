#pragma once

#include <QString>

#include <array>
#include <optional>

class QDebug;

namespace corvela {

// The name is stored, transmitted and shown; there is no separate label.
enum class OrderStatus { Pending, Washing, Drying, Ready, Delivered };

inline constexpr std::array<OrderStatus, 5> kOrderStatuses{
    OrderStatus::Pending, OrderStatus::Washing, OrderStatus::Drying, OrderStatus::Ready,
    OrderStatus::Delivered};

QString orderStatusName(OrderStatus status);
// Exact, case-sensitive match; Pending for anything else.
OrderStatus orderStatusFromName(const std::optional<QString> &name);
// The completion percentage that goes with the status (5, 45, 70, 90, 100).
double orderStatusProgress(OrderStatus status);
// The following status; none after Delivered.
std::optional<OrderStatus> nextOrderStatus(OrderStatus status);

// "OrderStatus.Ready"
QDebug operator<<(QDebug debug, OrderStatus status);

} // namespace corvela
