#pragma once

#include <QString>

#include <array>

namespace corvela {

// One switch of this device's notification filters, stored as a boolean preference.
struct NotificationPreference {
    QString key;
    bool fallback; // what a key never written reads as
    QString section;
    QString label;
    QString description;
};

// The filters the notification centre applies and the settings screen shows.
struct NotificationPreferences {
    static const QString kOrderUpdates;     // "notif_order_updates"
    static const QString kPaymentReminders; // "notif_payment_reminders"
    static const QString kPromotions;       // "notif_promotions"
    static const QString kSystemAlerts;     // "notif_system_alerts"

    // In the order the screen shows them.
    static const std::array<NotificationPreference, 4> &all();
    // The stored value, or the key's default.
    static bool read(const QString &key);
};

} // namespace corvela
