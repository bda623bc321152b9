#pragma once

#include <QString>

// Methods and paths the service tests address on the fake server.
inline const QString kGet = QStringLiteral("GET");
inline const QString kLogIn = QStringLiteral("/api/v1/auth/log-in");
inline const QString kOrders = QStringLiteral("/api/v1/shop/orders");
inline const QString kCustomers = QStringLiteral("/api/v1/shop/customers");
