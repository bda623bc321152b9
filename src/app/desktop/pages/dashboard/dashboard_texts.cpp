/*
 * Composes the dashboard's wording and local totals from AppData and the time passed in. Nothing
 * is cached, so a caller must ask again after the data changes.
 */
#include "desktop/pages/dashboard/dashboard_texts.h"

#include "core/data/app_data.h"
#include "desktop/controls/greeting.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <QLocale>

namespace corvela::desk {

namespace {
QString ownerFirstName() {
    if (AppData::cacheUser()) return {}; // a staff member's session
    const std::optional<ShopProfile> &shop = AppData::shop().shop();
    if (!shop) return {};
    // Takes the text before the first space; a one-word name comes back whole. An empty result
    // makes dashboardTitle() use the greeting alone.
    return shop->ownerName.section(QLatin1Char(' '), 0, 0);
}
} // namespace

QString dashboardTitle(const QDateTime &now) {
    const QString name = ownerFirstName();
    return name.isEmpty() ? greeting(now) : greeting(now) + QStringLiteral(", ") + name;
}

QString dashboardSubtitle(const QDateTime &now) {
    const std::optional<ShopProfile> &shop = AppData::shop().shop();
    const QString name = shop ? shop->shopName : QStringLiteral("Your shop");
    // The English locale keeps day and month names in the language of the surrounding text,
    // whatever the system is set to.
    const QString date = QLocale(QLocale::English).toString(now.toLocalTime().date(), QStringLiteral("dddd, d MMMM yyyy"));
    return name + QStringLiteral(" \u00B7 ") + date;
}

QString openReadyCaption() {
    int open = 0, ready = 0;
    for (const Order &order : AppData::orders().orders()) {
        // Ready orders count as open too: one Pending, one Ready and one Delivered give "2 open ·
        // 1 ready for pickup".
        if (order.status != OrderStatus::Delivered) ++open;
        if (order.status == OrderStatus::Ready) ++ready;
    }
    return QStringLiteral("%1 open \u00B7 %2 ready for pickup").arg(open).arg(ready);
}

double customersOwe() {
    double sum = 0;
    // A customer without a recorded balance adds nothing: 20, none and 5 make 25.
    for (const Customer &c : AppData::customers().customers()) sum += c.outstandingBalance.value_or(0);
    return sum;
}

} // namespace corvela::desk
