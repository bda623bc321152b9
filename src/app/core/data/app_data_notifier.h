#pragma once

#include <QObject>

namespace corvela {

// The one object through which the facade's counters announce their raises.
class AppDataNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void revisionChanged(int revision);
    void localOrderRevisionChanged(int revision);
};

} // namespace corvela
