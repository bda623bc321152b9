#include "features/orders/data/server_orders.h"

#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/network/api_error.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_customers_service.h"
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

// The customer made here under the phone of the customer an order names, when this
// device knows the named one by no identifier yet; empty otherwise.
QString madeHereUnderPhone(const Order &order) {
    const Customer &named = *order.customer;
    if (named.id.isEmpty() || named.phone.isEmpty()) return {};
    const DriftCustomersRepository &customers = AppData::customers();
    if (customers.byId(customers.currentId(named.id))) return {};
    const std::optional<Customer> local = customers.byPhone(named.phone);
    return local ? local->id : QString();
}

// Of the orders naming (by the server's identifier) a customer made here, those whose
// customer still has work queued: the answer that gives them that identifier here is
// still to come, and the order waits for a later refresh rather than bring them in a
// second time. A customer here with nothing queued is another one who shares the phone.
QCoro::Task<QSet<QString>> awaitingReKey(QHash<QString, QString> madeHereOf) {
    QSet<QString> held;
    if (madeHereOf.isEmpty()) co_return held;
    const QStringList locals(madeHereOf.cbegin(), madeHereOf.cend());
    auto read = AppData::db().read([locals](DbConnection &db) {
        QSet<QString> queued;
        for (const QString &id : locals)
            if (queries::customerHasQueuedWork(db, id)) queued.insert(id);
        return queued;
    });
    const QSet<QString> queued = co_await read;
    for (auto it = madeHereOf.cbegin(); it != madeHereOf.cend(); ++it)
        if (queued.contains(it.value())) held.insert(it.key());
    co_return held;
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

// The customers whose figures must be read again (an order of theirs let go), as the
// server has them now. One left unread stays marked, for the next refresh.
QCoro::Task<void> readStaleCustomers(AppData::Generation started, std::function<ApiClient()> newClient) {
    const QStringList ids = AppData::customers().staleFigures();
    for (const QString &id : ids) {
        const HeardAt sentAt = HeardAt::now();
        Customer server;
        try {
            RemoteCustomersService remote(newClient());
            auto get = remote.get(id);
            server = co_await get;
        } catch (const ApiError &) {
            // Offline, refused or gone: the next refresh asks again.
            co_return;
        }
        if (!AppData::isCurrent(started)) co_return;
        server.id = id;
        AppData::customers().hear({server}, sentAt);
    }
}

// Lets go of the orders the server no longer has; their customers' figures are then read.
QCoro::Task<void> dropGone(QList<Order> read, AppData::Generation started, quint64 changesBefore,
                           std::function<ApiClient()> newClient) {
    const QStringList candidates = leftOut(read, changesBefore);
    if (candidates.isEmpty()) co_return;
    QHash<QString, quint64> noted = serialsOf(candidates);
    auto asking = goneFromServer(candidates, newClient);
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
    // The figures are the server's whatever is queued here: the queued rows' moves stand
    // on them.
    AppData::customers().hear(customers, read.sentAt);
    // Which of the read orders the list held before the wait, looked up by id rather
    // than by a set of the whole shop's ids.
    QSet<QString> known;
    for (const QString &id : std::as_const(ids))
        if (AppData::orders().contains(id)) known.insert(id);
    auto checking = freeOf(ids, serialsOf(ids), started);
    const QSet<QString> free = co_await checking;
    if (!AppData::isCurrent(started)) co_return;
    QHash<QString, QString> madeHereOf;
    for (const Order &order : std::as_const(read.orders))
        if (free.contains(order.id) && !AppData::orders().contains(order.id))
            if (const QString local = madeHereUnderPhone(order); !local.isEmpty()) madeHereOf.insert(order.id, local);
    auto reKeying = awaitingReKey(std::move(madeHereOf));
    const QSet<QString> awaiting = co_await reKeying;
    if (!AppData::isCurrent(started)) co_return;
    DriftOrdersRepository &orders = AppData::orders();
    for (const Order &order : std::as_const(read.orders))
        if (free.contains(order.id) && (known.contains(order.id) || orders.contains(order.id)))
            orders.takeServerCopy(order, true, read.sentAt);
    // New ones go to the head oldest first, so that the newest ends up on top.
    for (auto it = read.orders.crbegin(); it != read.orders.crend(); ++it)
        if (free.contains(it->id) && !known.contains(it->id) && !orders.contains(it->id) &&
            !awaiting.contains(it->id))
            orders.takeServerCopy(*it, false, read.sentAt);
    if (read.complete) {
        auto dropping = dropGone(read.orders, started, changesBefore, newClient);
        co_await dropping;
        if (!AppData::isCurrent(started)) co_return;
    }
    auto reading = readStaleCustomers(started, std::move(newClient));
    co_await reading;
}

} // namespace corvela
