#pragma once

#include "core/data/data_change.h"

#include <QHash>
#include <QObject>

namespace corvela {

// The one object through which the facade's counters announce their raises.
class AppDataNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Notes a change for the next `changed` signal, which comes once the running
    // event-loop turn is over, carrying everything noted until then.
    void noteOrder(const QString &id, const Order *now);
    void noteOrdersReloaded();
    void noteCustomer(const QString &key);
    void noteCustomerRenamed(const QString &from, const QString &to);
    void noteWalkIn();
    void noteBranch(const QString &key);
    void noteStaff(const QString &key);
    void noteOther();
    // Delivers what is noted now (tests and shutdown; normally the event loop does).
    void deliver();
    void setRevision(int revision) { pending_.revision = revision; }
    // A keyed write moved the revision: revisionChanged comes with the turn's notice.
    void tellRevisionLater();

signals:
    // The revision counter moved: at once for a change that names no record (the shop
    // profile, settings, the session), once at the turn's end for keyed writes.
    void revisionChanged(int revision);
    void localOrderRevisionChanged(int revision);
    // A burst of changes, at most once per event-loop turn.
    void changed(const corvela::DataChange &change);

private:
    void schedule();

    DataChange pending_;
    QHash<QString, qsizetype> orderAt_; // order id -> its place in pending_.orders
    bool scheduled_ = false;
    bool revisionLater_ = false;
};

} // namespace corvela
