#pragma once

#include <QDateTime>
#include <QString>

namespace corvela::desk {

// The dashboard's greeting: "Good morning, Ama" for the shop owner whose profile names
// Ama first; the greeting alone for a staff member or without a profile.
QString dashboardTitle(const QDateTime &now);
// "Osu Laundry · Monday, 3 March 2025" ("Your shop" without a profile), local date.
QString dashboardSubtitle(const QDateTime &now);
// "4 open · 1 ready for pickup", over the local orders.
QString openReadyCaption();
// The outstanding balances of all local customers.
double customersOwe();

} // namespace corvela::desk
