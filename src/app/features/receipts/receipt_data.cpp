/*
 * Collects what a receipt prints besides its layout: forOrder() copies the order and adds the shop
 * and branch details from the local data, and the other methods derive the totals, the tax label
 * and the file name from that copy.
 */
#include "features/receipts/receipt_data.h"

#include "core/data/app_data.h"
#include "core/errors.h"
#include "core/formatters/formatters.h"

#include <cmath>

namespace corvela {

const QString ReceiptData::kDefaultShopName = QStringLiteral("Corvela");

ReceiptData ReceiptData::forOrder(const Order &order) {
    ReceiptData data;
    data.order = order;
    data.shopName = kDefaultShopName;
    // Before the local data is loaded the receipt reads as one without a profile.
    try {
        if (const std::optional<ShopProfile> &shop = appdata::currentShop()) {
            // The default name is already set, so a blank or all-space profile name leaves it in
            // place. Fields filled before a StateError keep their values, and an unmatched branch
            // id leaves branchName empty.
            const QString name = shop->shopName.trimmed();
            if (!name.isEmpty()) data.shopName = name;
            data.shopPhone = shop->phone.trimmed();
            data.shopLocation = shop->location.trimmed();
        }
        for (const Branch &branch : appdata::branches()) {
            if (branch.id == order.branchId) {
                data.branchName = branch.name;
                break;
            }
        }
    } catch (const StateError &) {
    }
    return data;
}

QString ReceiptData::taxPercent() const {
    // One decimal at most: 0.125 -> "12.5%", 0.15 -> "15%".
    const double pct = std::round(order.taxRate() * 100 * 10) / 10;
    const QString text = pct == std::trunc(pct) ? QString::number(pct, 'f', 0) : QString::number(pct, 'f', 1);
    return text + QLatin1Char('%');
}

QList<QPair<QString, QString>> ReceiptData::totals() const {
    QList<QPair<QString, QString>> rows;
    rows.append({QStringLiteral("Subtotal"), formatAmount(order.subtotal())});
    // The threshold keeps a tiny floating-point remainder from producing a tax row, while a tax of
    // one cent still gets one.
    if (order.tax() > 0.004)
        rows.append({QStringLiteral("Tax (") + taxPercent() + QLatin1Char(')'), formatAmount(order.tax())});
    rows.append({QStringLiteral("Total"), formatAmount(order.total())});
    rows.append({QStringLiteral("Paid"), formatAmount(order.amountPaid)});
    rows.append({QStringLiteral("Balance due"), formatAmount(order.balanceDue())});
    return rows;
}

QString ReceiptData::fileName() const { return QStringLiteral("receipt-") + order.id + QStringLiteral(".pdf"); }

} // namespace corvela
