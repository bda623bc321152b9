#pragma once

#include "features/orders/models/order.h"

#include <QList>
#include <QPair>
#include <QString>

namespace corvela {

// The header data and totals of one receipt, taken at the moment it is built.
struct ReceiptData {
    static const QString kDefaultShopName; // "Corvela"

    QString shopName;     // never empty
    QString shopPhone;
    QString shopLocation;
    QString branchName;
    Order order;

    // From the shop profile and the order's branch as they are now.
    static ReceiptData forOrder(const Order &order);

    // (label, amount text) pairs; the tax row only when there is tax.
    QList<QPair<QString, QString>> totals() const;
    QString taxPercent() const; // "15%", "12.5%"
    QString fileName() const;   // "receipt-" + order id + ".pdf"
};

} // namespace corvela
