#include "core/data/app_data_notifier.h"

#include "core/db/bulk_memory.h"

#include <QMetaObject>

#include <utility>

namespace corvela {

// --- Change notices ----------------------------------------------------------------

void KeyedChange::add(const QString &key) {
    if (all || keys.contains(key)) return;
    keys.append(key);
}

void AppDataNotifier::noteOrder(const QString &id, const Order *now) {
    if (!pending_.ordersReloaded) {
        std::optional<Order> value = now ? std::optional<Order>(*now) : std::nullopt;
        if (const auto at = orderAt_.constFind(id); at != orderAt_.cend()) {
            pending_.orders[*at].order = std::move(value);
        } else {
            orderAt_.insert(id, pending_.orders.size());
            pending_.orders.append({id, std::move(value)});
        }
    }
    schedule();
}

void AppDataNotifier::noteOrdersReloaded() {
    pending_.ordersReloaded = true;
    pending_.orders.clear();
    orderAt_.clear();
    schedule();
}

namespace {
// Empty: every record, which says more than any list of keys.
void noteKey(KeyedChange &change, const QString &key) {
    if (!key.isEmpty()) {
        change.add(key);
        return;
    }
    change.all = true;
    change.keys.clear();
}
} // namespace

void AppDataNotifier::noteCustomer(const QString &key) {
    noteKey(pending_.customers, key);
    schedule();
}

void AppDataNotifier::noteCustomerRenamed(const QString &from, const QString &to) {
    if (from.isEmpty() || from == to) return;
    pending_.customersRenamed.insert(from, to);
    noteCustomer(from);
    noteCustomer(to);
}

void AppDataNotifier::noteWalkIn() {
    pending_.walkIns = true;
    schedule();
}

void AppDataNotifier::noteBranch(const QString &key) {
    noteKey(pending_.branches, key);
    schedule();
}

void AppDataNotifier::noteStaff(const QString &key) {
    noteKey(pending_.staff, key);
    schedule();
}

void AppDataNotifier::noteOther() {
    pending_.other = true;
    schedule();
}

void AppDataNotifier::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &AppDataNotifier::deliver, Qt::QueuedConnection);
}

void AppDataNotifier::tellRevisionLater() {
    revisionLater_ = true;
    schedule();
}

void AppDataNotifier::deliver() {
    scheduled_ = false;
    if (std::exchange(revisionLater_, false)) emit revisionChanged(pending_.revision);
    if (pending_.empty()) return;
    const int revision = pending_.revision;
    DataChange change = std::exchange(pending_, DataChange{});
    pending_.revision = revision;
    orderAt_.clear();
    emit changed(change);
    // Screens have let go of the orders read before: their pages go back to the system,
    // or the process would stay at its peak after every reload. Only a reload of the
    // orders frees enough to be worth the trim, which holds the window for as long as
    // it walks the heap; a customer taking a new identifier frees next to nothing.
    if (change.ordersReloaded) releaseFreedMemory();
}

} // namespace corvela
