#pragma once

#include "features/orders/models/order.h"

#include <QWidget>

#include <functional>

namespace corvela {

// The cards of the order details screen, built from one order.
namespace orderDetailCards {

QWidget *header(const Order &order, bool pillReacts, std::function<void()> onPill,
                std::function<void()> onCustomer, QWidget *parent);
QWidget *items(const Order &order, QWidget *parent);
// None without a pickup date or slot.
QWidget *pickup(const Order &order, QWidget *parent);
// None without notes.
QWidget *notes(const Order &order, QWidget *parent);
QWidget *summary(const Order &order, bool canRecord, std::function<void()> onRecord, QWidget *parent);

// "Gold • 0244…", the tier or the phone alone, or empty.
QString customerLine(const Customer &customer);
// "3 items", "1 item"
QString itemCount(qsizetype count);

} // namespace orderDetailCards

} // namespace corvela
