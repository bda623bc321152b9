#pragma once

#include "features/orders/models/customer.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QStringList>

#include <optional>

class QWidget;

namespace corvela {

// The tiers a customer can be given, in the order offered.
const QStringList &customerTiers();
// The tier the edit sheet starts on: the listed one that matches case-blind, else "Regular".
QString startingTier(const std::optional<QString> &tier);

// The profile's edit sheet: name, phone, tier and address. The edited customer (trimmed
// texts, the chosen tier, the rest kept), or nothing when dismissed.
QCoro::Task<std::optional<Customer>> editCustomerSheet(QWidget *place, Customer customer);

} // namespace corvela
