#pragma once

#include "features/notifications/models/shop_notice.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

namespace corvela {

class NotificationCenter;

// Opening one notice from the inbox: it is marked read, then the record it is about
// opens (the server's copy while a usable token is held, else the stored one), or a
// sync notice runs a sync. A change of account meanwhile drops everything.
class NoticeOpener {
public:
    static const QString kNoAccess;    // "You no longer have access to this item."
    static const QString kUnavailable; // "This item is unavailable. Connect and try again."

    static QCoro::Task<void> open(QPointer<QWidget> place, NotificationCenter *center, ShopNotice notice);
};

} // namespace corvela
