/*
 * Brings back the server's copy of a record after a queued operation on it was discarded.
 * refreshDiscarded picks the request and the store function by the entry's domain, fetchThenStore
 * awaits the answer, and mayApply decides whether it may still be stored. The generation and the
 * sending time are taken before the first request, so an answer is judged against the moment it
 * was asked for. An order may need a second request, for the customer its discarded change named.
 */
#include "core/sync/op_replay.h"

#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/data/remote_branches_service.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/settings/data/appearance_remote.h"
#include "features/settings/data/appearance_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/data/remote_attendance_service.h"
#include "features/staff/data/remote_staff_service.h"

namespace corvela::sync {

namespace {

// After the server has answered: the same account, and still nothing of the record queued
// in the turn that stores. A write queued while the check was read (the user's edit of
// the record, maybe) is not in it: the check is read again, a few times at most.
QCoro::Task<bool> mayApply(AppData::Generation started, QString domain, QString publicId) {
    for (int tries = 0; tries < 3; ++tries) {
        if (!AppData::isCurrent(started)) co_return false;
        // If the count goes from 7 to 8 during the check, its answer may be out of date and the
        // loop asks again. After three such rounds the server's copy is not stored.
        const quint64 before = AppData::writesQueued();
        auto check = AppData::canApplyRemote(domain, publicId);
        // The account is compared again because it may have changed during the await.
        if (!co_await check || !AppData::isCurrent(started)) co_return false;
        if (AppData::writesQueued() == before) co_return true;
    }
    co_return false;
}

// Fetches the server's copy, then stores it when nothing of the record was queued meanwhile.
// `sentAt`: taken before `fetch` was made, which sends it.
template <typename T>
QCoro::Task<void> fetchThenStore(QCoro::Task<T> fetch, HeardAt sentAt, AppData::Generation started, QString domain,
                                 QString id, QCoro::Task<void> (*store)(T, QString, HeardAt)) {
    // A fetch that throws leaves here at once, and nothing is stored.
    T server = co_await fetch;
    auto apply = mayApply(started, domain, id);
    if (!co_await apply) co_return;
    // No other await lies between the consent of mayApply and this call, so the consent still
    // holds when the store function starts.
    auto stored = store(std::move(server), id, sentAt);
    co_await stored;
}

QCoro::Task<void> storeOrder(Order server, QString, HeardAt sentAt) {
    AppData::orders().takeDiscardedCopy(server);
    // The answer for an order carries its customer too, which is passed on with the time the order
    // was asked for. A customer without an id is left out.
    if (!server.customer->id.isEmpty()) AppData::customers().hear({*server.customer}, sentAt);
    co_return;
}

// The customer a discarded order change named, when the server's copy names another.
std::optional<QString> customerOf(const QString &payloadJson) {
    // Parsed without exceptions: broken text gives a value that is not an object, and so no
    // customer. {"customer":{"id":"c7"}} gives "c7", while an empty id or one that is not a string
    // gives nothing.
    const Json payload = Json::parse(payloadJson.toStdString(), nullptr, false);
    const Json *customer = payload.is_object() ? json::find(payload, "customer") : nullptr;
    const Json *id = customer && customer->is_object() ? json::find(*customer, "id") : nullptr;
    if (!id || !id->is_string() || id->get_ref<const std::string &>().empty()) return std::nullopt;
    return QString::fromStdString(id->get_ref<const std::string &>());
}

QCoro::Task<void> refreshNamedCustomer(std::optional<QString> id, QString orderId, ApiClient client,
                                       AppData::Generation started) {
    if (!id || !AppData::isCurrent(started)) co_return;
    const std::optional<Order> now = AppData::orders().byId(orderId);
    // The id from the payload goes through currentId first, so the comparison and the request both
    // use the id in force now.
    const QString current = AppData::customers().currentId(*id);
    // The order held now names the same customer, so no second request is made.
    if (now && now->customer->id == current) co_return;
    // A time of its own, because this request goes out later than the one for the order.
    const HeardAt sentAt = HeardAt::now();
    auto fetch = RemoteCustomersService(client).get(current);
    Customer server = co_await fetch;
    // The account may have changed while the customer was fetched; the answer then belongs to
    // another one.
    if (!AppData::isCurrent(started)) co_return;
    AppData::customers().hear({server}, sentAt);
}

QCoro::Task<void> storeCustomer(Customer server, QString, HeardAt sentAt) {
    AppData::customers().add(server, false);
    AppData::customers().hear({server}, sentAt);
    co_return;
}

QCoro::Task<void> storeBranch(Branch server, QString, HeardAt) {
    AppData::branches().add(server, false);
    co_return;
}

QCoro::Task<void> storeStaff(StaffMember server, QString id, HeardAt) {
    StaffWriteOptions options;
    // The data has just come from the server, so storing it should not queue an operation that
    // sends it back.
    options.enqueueSync = false;
    // The server may know a member that is not held here, so a missing one is added instead of
    // updated.
    if (AppData::staff().byId(id)) AppData::staff().update(server, options);
    else AppData::staff().add(server, options);
    co_return;
}

QCoro::Task<void> storeAttendance(QList<AttendanceLog> server, QString, HeardAt) {
    // The answer is a list of logs, not one record, and is saved as a whole.
    auto save = AppData::staff().saveAttendanceRemote(server);
    co_await save;
}

QCoro::Task<void> storeSettings(AttendanceSettings server, QString, HeardAt) {
    auto save = AppData::attendanceSettings().save(server, false);
    co_await save;
}

QCoro::Task<void> storeAppearance(ShopAppearance server, QString, HeardAt) {
    auto save = AppData::appearance().save(server, false);
    co_await save;
}

std::optional<QString> staffOf(const QString &payloadJson) {
    const Json payload = json::parseText(payloadJson, QStringLiteral("The operation payload"));
    const Json *staffValue = payload.is_object() ? json::find(payload, "staffId") : nullptr;
    // A missing or empty staffId gives nothing, and the history is then requested without a staff
    // member.
    if (!staffValue || json::anyToText(*staffValue).isEmpty()) return std::nullopt;
    return json::anyToText(*staffValue);
}

} // namespace

QCoro::Task<void> refreshDiscarded(OpLogEntry entry, ApiClient client) {
    // Without a public id there is no record to ask the server for.
    if (!entry.publicId) co_return;
    const QString id = *entry.publicId;
    const QString domain = entry.domain;
    // Taken before any await: a generation read later could already be that of another account,
    // and the check in mayApply would miss the change.
    const AppData::Generation started = AppData::generation();
    const HeardAt sentAt = HeardAt::now();
    if (domain == QLatin1String("orders")) {
        auto task = fetchThenStore(RemoteOrdersService(client).get(id), sentAt, started, domain, id, storeOrder);
        co_await task;
        // Runs after the order's own refresh has ended, since it compares the customer with the
        // order held by then.
        auto named = refreshNamedCustomer(customerOf(entry.payloadJson), id, client, started);
        co_await named;
    } else if (domain == QLatin1String("customers")) {
        auto task = fetchThenStore(RemoteCustomersService(client).get(id), sentAt, started, domain, id, storeCustomer);
        co_await task;
    } else if (domain == QLatin1String("branches")) {
        auto task = fetchThenStore(RemoteBranchesService(client).get(id), sentAt, started, domain, id, storeBranch);
        co_await task;
    } else if (domain == QLatin1String("staff")) {
        auto task = fetchThenStore(RemoteStaffService(client).get(id), sentAt, started, domain, id, storeStaff);
        co_await task;
    } else if (domain == QLatin1String("attendance")) {
        const std::optional<QString> staffId = staffOf(entry.payloadJson);
        // The request goes by the staff member from the payload, while id still names the record
        // that mayApply checks for queued writes.
        auto task = fetchThenStore(RemoteAttendanceService(client).history(staffId), sentAt, started, domain, id, storeAttendance);
        co_await task;
    } else if (domain == QLatin1String("attendanceSettings")) {
        // The settings are requested without an id; here id serves only the check in mayApply. The
        // same holds for the appearance below.
        auto task = fetchThenStore(RemoteAttendanceService(client).settings(), sentAt, started, domain, id, storeSettings);
        co_await task;
    } else if (domain == QLatin1String("appearance")) {
        auto task = fetchThenStore(AppearanceRemote(client).fetch(), sentAt, started, domain, id, storeAppearance);
        co_await task;
    }
}

} // namespace corvela::sync
