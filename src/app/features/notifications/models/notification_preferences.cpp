/*
 * Holds the fixed table of notification switches and reads their stored values from the local
 * store. The table supplies both the texts to show and the default used when a switch has not been
 * written, so the two stay in one place.
 */
#include "features/notifications/models/notification_preferences.h"

#include "core/data/local_store.h"

namespace corvela {

// These are the names the values are stored under; after a rename the old value is no longer found
// and the switch reads as its default.
const QString NotificationPreferences::kOrderUpdates = QStringLiteral("notif_order_updates");
const QString NotificationPreferences::kPaymentReminders = QStringLiteral("notif_payment_reminders");
const QString NotificationPreferences::kPromotions = QStringLiteral("notif_promotions");
const QString NotificationPreferences::kSystemAlerts = QStringLiteral("notif_system_alerts");

const std::array<NotificationPreference, 4> &NotificationPreferences::all() {
    // Built on the first call by copying the keys above, so they must be initialised by then.
    static const std::array<NotificationPreference, 4> table{{
        {kOrderUpdates, true, QStringLiteral("ORDER UPDATES"), QStringLiteral("Order updates"),
         QStringLiteral("New orders and pickup updates for your branch")},
        {kPaymentReminders, true, QStringLiteral("ORDER UPDATES"), QStringLiteral("Payment reminders"),
         QStringLiteral("Available when payment due dates are supported")},
        {kPromotions, false, QStringLiteral("PROMOTIONS"), QStringLiteral("Promotions & offers"),
         QStringLiteral("No promotional messages are sent currently")},
        {kSystemAlerts, true, QStringLiteral("SYSTEM"), QStringLiteral("System alerts"),
         QStringLiteral("Shop and sync alerts; access notices always appear")},
    }};
    return table;
}

bool NotificationPreferences::read(const QString &key) {
    for (const NotificationPreference &p : all())
        if (p.key == key) return LocalStore::instance().getBool(key, p.fallback);
    // A key outside the table defaults to off.
    return LocalStore::instance().getBool(key, false);
}

} // namespace corvela
