#include "features/orders/data/server_orders.h"

#include "core/network/api_error.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_orders_service.h"

#include <QHash>
#include <QSet>

namespace corvela {

namespace {

const QString kOrdersDomain = QStringLiteral("orders");

// The orders of `ids` that may take what the server said: nothing of theirs queued, and
// no change made here since the serials noted (a change queued during the check's trip
// is not in its answer).
QCoro::Task<QSet<QString>> freeOf(QStringList ids, QHash<QString, quint64> noted, AppData::Generation started) {
    auto check = AppData::withQueuedOps(kOrdersDomain, ids);
    const QSet<QString> queued = co_await check;
    QSet<QString> free;
    if (!AppData::isCurrent(started)) co_return free;
    const DriftOrdersRepository &orders = AppData::orders();
    for (const QString &id : std::as_const(ids))
        if (!queued.contains(id) && orders.localWriteOf(id) == noted.value(id)) free.insert(id);
    co_return free;
}

// A customer made here whom the server already holds under an identifier of its own,
// which this device learns from the answer still to come: an order naming them by it
// waits for a later refresh rather than bring them in a second time.
bool namesCustomerNotYetReKeyed(const Order &order) {
    const Customer &named = *order.customer;
    if (named.id.isEmpty() || named.phone.isEmpty()) return false;
    const DriftCustomersRepository &customers = AppData::customers();
    if (customers.byId(customers.currentId(named.id))) return false;
    return customers.byPhone(named.phone).has_value();
}

QHash<QString, quint64> serialsOf(const QStringList &ids) {
    QHash<QString, quint64> serials;
    for (const QString &id : ids) serials.insert(id, AppData::orders().localWriteOf(id));
    return serials;
}

// The local orders that the complete read left out and that were not changed here since
// it began, as candidates for leaving.
QStringList leftOut(const QList<Order> &read, quint64 changesBefore) {
    QSet<QString> returned;
    returned.reserve(read.size());
    for (const Order &order : read) returned.insert(order.id);
    QStringList out;
    for (const Order &order : AppData::orders().orders()) {
        if (order.id.isEmpty() || returned.contains(order.id)) continue;
        if (AppData::orders().localWriteOf(order.id) > changesBefore) continue;
        out << order.id;
        // The rest wait for the next refresh.
        if (out.size() >= kGoneChecks) break;
    }
    return out;
}

// The candidates that the server answers "not found" for, one request each: a read of
// several pages can miss an order that moved between two of them.
QCoro::Task<QStringList> goneFromServer(QStringList candidates, std::function<ApiClient()> newClient) {
    QStringList gone;
    for (const QString &id : std::as_const(candidates)) {
        try {
            RemoteOrdersService remote(newClient());
            auto get = remote.get(id);
            co_await get;
        } catch (const ApiError &e) {
            if (e.hasStatus() && e.code() == 404) {
                gone << id;
                continue;
            }
            // Offline or refused: nothing more is learnt in this pass.
            co_return gone;
        }
    }
    co_return gone;
}

QCoro::Task<void> dropGone(QList<Order> read, AppData::Generation started, quint64 changesBefore,
                           std::function<ApiClient()> newClient) {
    const QStringList candidates = leftOut(read, changesBefore);
    if (candidates.isEmpty()) co_return;
    QHash<QString, quint64> noted = serialsOf(candidates);
    auto asking = goneFromServer(candidates, std::move(newClient));
    const QStringList gone = co_await asking;
    if (gone.isEmpty() || !AppData::isCurrent(started)) co_return;
    auto checking = freeOf(gone, std::move(noted), started);
    const QSet<QString> free = co_await checking;
    if (!AppData::isCurrent(started)) co_return;
    for (const QString &id : gone)
        if (free.contains(id)) AppData::orders().dropGoneFromServer(id);
}

} // namespace

QCoro::Task<void> takeServerOrders(ServerOrdersRead read, AppData::Generation started, quint64 changesBefore,
                                   std::function<ApiClient()> newClient) {
    if (!AppData::isCurrent(started)) co_return;
    QStringList ids;
    QList<Customer> customers;
    for (const Order &order : std::as_const(read.orders)) {
        ids << order.id;
        if (!order.customer->id.isEmpty()) customers << *order.customer;
    }
    // Which of the read orders the list held before the wait, looked up by id rather
    // than by a set of the whole shop's ids.
    QSet<QString> known;
    for (const QString &id : std::as_const(ids))
        if (AppData::orders().contains(id)) known.insert(id);
    auto checking = freeOf(ids, serialsOf(ids), started);
    const QSet<QString> free = co_await checking;
    if (!AppData::isCurrent(started)) co_return;
    DriftOrdersRepository &orders = AppData::orders();
    for (const Order &order : std::as_const(read.orders))
        if (free.contains(order.id) && (known.contains(order.id) || orders.contains(order.id)))
            orders.takeServerCopy(order, true);
    // New ones go to the head oldest first, so that the newest ends up on top.
    for (auto it = read.orders.crbegin(); it != read.orders.crend(); ++it)
        if (free.contains(it->id) && !known.contains(it->id) && !orders.contains(it->id) &&
            !namesCustomerNotYetReKeyed(*it))
            orders.takeServerCopy(*it, false);
    if (read.complete) {
        auto dropping = dropGone(read.orders, started, changesBefore, newClient);
        co_await dropping;
        if (!AppData::isCurrent(started)) co_return;
    }
    auto following = AppData::customers().followServer(std::move(customers));
    co_await following;
}

} // namespace corvela
