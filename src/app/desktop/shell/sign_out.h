#pragma once

#include "desktop/desktop_services.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class QWidget;

namespace corvela::desk {

// What the sign-out question says for the number of changes still queued, and whether
// the server can be reached now.
QString signOutMessage(qint64 queued, bool serverOutOfReach = false);

// Flushes, counts what is still queued, asks, then ends the session; the local data and
// its queued changes stay for the next sign-in to the same shop. A failure is shown as
// an error toast and leaves the user signed in.
QCoro::Task<void> signOut(QPointer<QWidget> shell, DesktopServices services);

} // namespace corvela::desk
