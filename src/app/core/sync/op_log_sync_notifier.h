#pragma once

#include <QObject>

namespace corvela {

// The one object through which the sync engine's observable values announce changes.
class OpLogSyncNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void isSyncingChanged(bool syncing);
    void lastErrorChanged();
    void completedRevisionChanged(int revision);
};

} // namespace corvela
