// What the sync engine and the refreshers rely on: flushing the write queue (and reloading
// after a failed write), the guards and sums over the operation log, and the re-keying of
// a customer when an order's answer gives it the server's identifier.

#include "core/data/app_data.h"

#include "core/data/app_data_state.h"
#include "core/db/db_queries.h"
#include "core/network/api_error.h"

#include <exception>

namespace corvela {

using appdata_state::need;
using appdata_state::state;
using appdata_state::State;

namespace {

const QString kShopDomain = QStringLiteral("shop");

} // namespace

// --- Flushing and reloading ------------------------------------------------------

QCoro::Task<void> AppData::flush() {
    if (!state().queue) co_return;
    auto flushing = reloadingOnFailure(flushEvery());
    co_await flushing;
}

QCoro::Task<void> AppData::flushEvery() {
    State &s = state();
    // One queue serves them all: the first flush waits for every write and takes
    // the kept failure; the rest find nothing left.
    auto orders = need(s.orders).flush();
    co_await orders;
    auto customers = need(s.queue).flush();
    co_await customers;
    auto branches = need(s.branches).flush();
    co_await branches;
    auto staff = need(s.staff).flush();
    co_await staff;
    auto shop = need(s.shop).flush();
    co_await shop;
    auto notifications = need(s.queue).flush();
    co_await notifications;
    auto settings = need(s.attendanceSettings).flush();
    co_await settings;
    auto appearance = need(s.appearance).flush();
    co_await appearance;
}

QCoro::Task<void> AppData::flushThen(std::function<void(DbConnection &)> action) {
    auto write = reloadingOnFailure(need(state().queue).runIfClean(std::move(action)));
    co_await write;
}

QCoro::Task<void> AppData::reloadingOnFailure(QCoro::Task<void> work) {
    std::exception_ptr failure;
    try {
        co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    auto reloaded = reloadAfterFailure();
    co_await reloaded;
    std::rethrow_exception(failure);
}

// Shows again exactly what the database holds after a failed write; the write's own
// failure is what the caller needs to hear about, not the reload's.
QCoro::Task<void> AppData::reloadAfterFailure() {
    try {
        auto caches = reloadCaches(false);
        co_await caches;
        auto settings = need(state().attendanceSettings).load();
        co_await settings;
        auto appearance = need(state().appearance).load();
        co_await appearance;
    } catch (...) {
        qCWarning(lcAppData).noquote() << "Reloading after a failed write failed:"
                                       << errorText(std::current_exception());
    }
}

QCoro::Task<void> AppData::reloadCaches(bool repairPlaceholders) {
    State &s = state();
    auto orders = need(s.orders).reload();
    co_await orders;
    auto customers = need(s.customers).reload(repairPlaceholders);
    co_await customers;
    auto branches = need(s.branches).reload();
    co_await branches;
    auto staff = need(s.staff).reload();
    co_await staff;
    auto shop = need(s.shop).reload();
    co_await shop;
}

// --- Guards and sums over the operation log ----------------------------------------

quint64 AppData::writesQueued() { return state().queue ? state().queue->queuedCount() : 0; }

QCoro::Task<bool> AppData::canApplyRemote(QString domain, QString publicId) {
    auto flushed = flush();
    co_await flushed;
    // The shop profile has no identifier of its own: any queued "shop" operation counts.
    auto find = [domain, publicId](DbConnection &c) {
        return queries::hasQueuedOp(c, domain, domain == kShopDomain ? std::nullopt : std::optional<QString>(publicId));
    };
    auto read = db().read(std::move(find));
    const bool queued = co_await read;
    co_return !queued;
}

QCoro::Task<QSet<QString>> AppData::withQueuedOps(QString domain, QStringList publicIds) {
    auto flushed = flush();
    co_await flushed;
    // One trip for a page of records, not one each.
    auto find = [domain, publicIds](DbConnection &c) {
        QSet<QString> queued;
        for (const QString &id : publicIds)
            if (queries::hasQueuedOp(c, domain, id)) queued.insert(id);
        return queued;
    };
    auto read = db().read(std::move(find));
    co_return co_await read;
}

QCoro::Task<double> AppData::pendingPayments(QString orderId, std::optional<QString> except) {
    // Sees every payment queued before the call, even one whose write still waits its turn.
    auto queued = need(state().queue).submitted();
    co_await queued;
    auto sum = [orderId, except](DbConnection &c) { return queries::queuedPaymentTotal(c, orderId, except); };
    auto read = db().read(std::move(sum));
    co_return co_await read;
}
// --- Work across repositories ------------------------------------------------------

QCoro::Task<void> AppData::adoptOrderCustomer(QString localId, Customer serverCustomer, QString opId, HeardAt sentAt) {
    Adoption adoption =
        orderCustomerAdoption(std::move(localId), std::move(serverCustomer), std::move(opId), false, sentAt);
    if (!adoption.work) co_return;
    auto write = need(state().queue).run(std::move(adoption.work));
    co_await write;
    adoption.finish();
}

AppData::Adoption AppData::orderCustomerAdoption(QString localId, Customer serverCustomer, QString opId,
                                                 bool rowGoes, HeardAt sentAt) {
    const bool staffBound = cacheUser().has_value();
    const QString serverId = serverCustomer.id;
    DriftCustomersRepository::Adoption inner =
        customers().orderCustomerAdoption(localId, std::move(serverCustomer), std::move(opId), staffBound, rowGoes,
                                          sentAt);
    if (!inner.work) return {};
    auto finish = [localId, serverId, customerFinish = std::move(inner.finish)] {
        const std::optional<Customer> stored = customerFinish();
        // Screens holding the customer by its old identifier follow it to the new one.
        if (hasDatabase() && customers().byId(serverId)) notifier()->noteCustomerRenamed(localId, serverId);
        if (stored && hasDatabase()) orders().showCustomer(localId, *stored);
    };
    std::function<void(DbConnection &)> work = std::move(inner.work);
    if (localId != serverId)
        work = [work = std::move(work), forget = orders().forgetCustomerRows(localId, serverId)](DbConnection &c) {
            work(c);
            forget();
        };
    // Only a new identifier or a staff session's customer rewrites or drops queued rows,
    // and only those that name the customer.
    Adoption adoption{std::move(work), std::move(finish)};
    if (staffBound || localId != serverId)
        adoption.leaves = [localId, serverId](const OpLogEntry &op) {
            return !queries::opNamesCustomer(op, localId, serverId);
        };
    return adoption;
}

} // namespace corvela
