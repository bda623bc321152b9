#pragma once

#include <QObject>

namespace corvela {

// The one object through which the sync engine announces changes of its observables.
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
