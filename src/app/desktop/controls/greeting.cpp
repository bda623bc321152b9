/*
 * Turns a moment into one of three greetings by its local hour, so 16:59 is still afternoon.
 */
#include "desktop/controls/greeting.h"

namespace corvela::desk {

QString greeting(const QDateTime &now) {
    const int hour = now.toLocalTime().time().hour();
    if (hour < 12) return QStringLiteral("Good morning");
    if (hour < 17) return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

} // namespace corvela::desk
