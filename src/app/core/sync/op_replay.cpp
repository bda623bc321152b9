#include "core/sync/op_replay.h"

#include "core/db/app_database.h"
#include "core/db/db_queries.h"

#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"

namespace corvela::sync {

namespace {

const QString kCustomerHasOrders = QStringLiteral("Customer has order history and cannot be deleted.");

// An order that carries only its identifier, for the delete call.
Order orderStub(const QString &id) {
    Order stub;
    stub.id = id;
    stub.customer.edit().name = QStringLiteral("Guest");
    stub.status = OrderStatus::Pending;
    stub.amount = 0;
    return stub;
}

QCoro::Task<void> dispatch(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    using Replay = QCoro::Task<void> (*)(OpLogEntry, Json, std::shared_ptr<ReplayContext>);
    static const std::pair<const char *, Replay> kDomains[] = {
        {"orders", replayOrder},
        {"customers", replayCustomer},
        {"branches", replayBranch},
        {"staff", replayStaff},
        {"attendance", replayAttendance},
        {"appearance", replayAppearance},
        {"attendanceSettings", replayAttendanceSettings},
        {"shop", replayShop},
        {"notifications", replayNotifications},
    };
    for (const auto &[domain, replay] : kDomains) {
        if (entry.domain != QLatin1String(domain)) continue;
        auto task = replay(std::move(entry), std::move(payload), std::move(context));
        co_await task;
        co_return;
    }
    throw refusal(QStringLiteral("Unsupported sync operation: ") + entry.domain);
}

} // namespace

ApiError refusal(const QString &message) { return ApiError(400, message, {}, true); }

bool isPermanent(const ApiError &error) {
    switch (error.code()) {
    case 400: return error.hasStatus();
    case 403:
    case 404:
    case 409:
    case 422: return true;
    default: return false;
    }
}

QString jsonText(const Json &value) { return QString::fromStdString(value.dump()); }

QString recordId(const OpLogEntry &entry, const Json &payload) {
    if (entry.publicId) return *entry.publicId;
    const Json *id = json::find(payload, "id");
    return id ? json::anyToText(*id) : QString();
}

QCoro::Task<void> replayOne(OpLogEntry entry, std::shared_ptr<ReplayContext> context) {
    const Json payload = json::parseObjectText(entry.payloadJson, QStringLiteral("The operation payload"));
    const bool wentBefore = AppData::hasDatabase() && AppData::customers().rowSent(entry.opId);
    context->repeat = wentBefore || entry.attempts > 1;
    context->rowMade = entry.createdAt;
    context->answeredAt = {};
    context->copiesAt = HeardAt::now();
    const bool isDelete = entry.verb == kDelete;
    std::exception_ptr failure;
    try {
        auto task = dispatch(std::move(entry), payload, context);
        co_await task;
        if (context->answeredAt.isNever()) context->answered();
    } catch (const ApiError &error) {
        // A 404 on a delete: the record is already gone on the server.
        if (!isDelete || error.code() != 404) failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

// --- Orders ----------------------------------------------------------------------

namespace {

// An answer's order names its customer with the server's figures, taken as the row leaves.
void hearCustomerOf(const Order &server, const std::shared_ptr<ReplayContext> &context) {
    if (server.customer->id.isEmpty()) return;
    context->afterFoldBack = [customer = *server.customer, sentAt = context->copiesAt, generation = context->generation] {
        if (AppData::isCurrent(generation)) AppData::customers().hear({customer}, sentAt);
    };
}

// A delete's answer says nothing of the customers it moved: they are read as the server
// has them now, and stored after the row's removal, which folds the delete's moves in.
// A read that fails keeps the row, whose next attempt asks again (the delete itself is
// answered from its key); one the server no longer knows is read at the next refresh.
QCoro::Task<void> readMovedCustomers(OpLogEntry entry, std::shared_ptr<ReplayContext> context) {
    QStringList ids;
    for (const FiguresMove &move : movesFromText(entry.movesJson)) {
        const QString id = AppData::customers().currentId(move.customerId);
        if (!ids.contains(id)) ids.append(id);
    }
    if (ids.isEmpty()) co_return;
    QList<std::pair<Customer, HeardAt>> read;
    QStringList unread;
    for (const QString &id : std::as_const(ids)) {
        try {
            RemoteCustomersService remote(context->client);
            const HeardAt sentAt = HeardAt::now();
            auto get = remote.get(id);
            Customer customer = co_await get;
            customer.id = id;
            read.append({std::move(customer), sentAt});
        } catch (const ApiError &error) {
            if (error.code() != 404) throw;
            unread.append(id);
        }
        if (!context->current()) co_return;
    }
    if (!unread.isEmpty())
        context->foldBack = [unread](DbConnection &c) {
            for (const QString &id : unread) DriftCustomersRepository::markStale(c, id);
        };
    context->afterFoldBack = [read, unread] {
        for (const auto &[customer, sentAt] : read) AppData::customers().hear({customer}, sentAt);
        for (const QString &id : unread) AppData::customers().noteStale(id);
    };
}

// The customer an answer's order is stored with: the server's when it names one, so
// that the row the adoption re-keyed is found; else the one listed.
Customer customerToStore(const Order &server, const Customer &listed) {
    return server.customer->id.isEmpty() ? listed : *server.customer;
}

// The order's fields, its customer aside, as the operation's payload was written.
bool matchesPayload(Order order, const Order &sent, const QString &payloadJson) {
    order.customer = sent.customer;
    return jsonText(order.toJson()) == payloadJson;
}

// Whether two orders agree in every field of the JSON form but the customer, field by
// field: the usual case of no change costs no JSON text. False only says that their
// texts must be compared.
bool sameFieldsBesidesCustomer(Order order, const Order &other) {
    order.customer = other.customer;
    order.amountPaid = other.amountPaid;
    order.createdBy = other.createdBy;
    return order == other;
}

QCoro::Task<void> replayPayment(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    const QString id = recordId(entry, payload);
    const Json *amountValue = json::find(payload, "amount");
    const double amount = amountValue && amountValue->is_number() ? amountValue->get<double>() : 0.0;
    if (id.isEmpty() || !(amount > 0)) co_return;
    RemoteOrdersService remote(context->client);
    auto send = remote.recordPayment(id, entry.opId, amount);
    const Order server = co_await send;
    context->answered();
    if (!context->current()) co_return;
    const std::optional<Order> local = AppData::orders().byId(id);
    if (!local) {
        hearCustomerOf(server, context);
        co_return;
    }
    // The re-keying, the payments still queued and the new total are stored in the trip
    // that removes the row: the re-keying is the server's word and never touches a payment.
    auto adoption = std::make_shared<AppData::Adoption>(
        AppData::orderCustomerAdoption(local->customer->id, server.customer, entry.opId, true, context->copiesAt));
    context->foldBackLeaves = adoption->leaves;
    auto total = std::make_shared<double>(0);
    DriftOrdersRepository::Echo echo = AppData::orders().newEcho();
    // The order is stored with its total as it stands when the trip is queued: an edit
    // made while the drain waited is then stored ahead of the trip, not overwritten.
    auto judged = std::make_shared<std::optional<Order>>();
    context->beforeTrip = [judged, id] { *judged = AppData::orders().byId(id); };
    context->foldBack = [adoption, echo, judged, server, opId = entry.opId, total](DbConnection &c) mutable {
        if (adoption->work) adoption->work(c);
        if (!*judged) return;
        Order stored = **judged;
        stored.customer = customerToStore(server, stored.customer);
        *total = server.amountPaid + queries::queuedPaymentTotal(c, stored.id, opId);
        stored.amountPaid = *total;
        echo.store(c, stored);
    };
    context->afterFoldBack = [adoption, echo, judged, total, id, sentAt = context->copiesAt, generation = context->generation] {
        if (adoption->finish) adoption->finish();
        if (AppData::isCurrent(generation)) AppData::orders().noteHeard(id, sentAt);
        if (!*judged || !AppData::isCurrent(generation)) return;
        const Order &sent = **judged;
        Order updated = AppData::orders().byId(sent.id).value_or(sent);
        const bool changedMeanwhile =
            !sameFieldsBesidesCustomer(updated, sent) && !matchesPayload(updated, sent, jsonText(sent.toJson()));
        updated.amountPaid = *total;
        // A change made during the trip was queued after it: it is stored again with the total.
        if (changedMeanwhile) RelaxedDurability::call([&] { AppData::orders().update(updated, false); });
        else AppData::orders().showEcho(echo, updated);
    };
}

QCoro::Task<void> replayOrderWrite(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    const Order order = Order::fromJson(payload);
    RemoteOrdersService remote(context->client);
    auto send = entry.verb == kCreate ? remote.create(order, entry.opId) : remote.update(order, entry.opId);
    const Order server = co_await send;
    context->answered();
    if (!context->current()) co_return;

    // The re-keying, the merge with the payments still queued and its write are stored
    // in the trip that removes the row: the re-keying never touches a payment.
    auto adoption = std::make_shared<AppData::Adoption>(
        AppData::orderCustomerAdoption(order.customer->id, server.customer, entry.opId, true, context->copiesAt));
    context->foldBackLeaves = adoption->leaves;
    // Whether the order is still as sent is judged when the trip is queued: an edit made
    // after the answer came, while the drain waited, is then stored ahead of the trip.
    struct Judged {
        std::optional<Order> before;
        Customer customer;
    };
    auto judged = std::make_shared<Judged>();
    context->beforeTrip = [judged, order, server, payloadJson = entry.payloadJson] {
        std::optional<Order> before = AppData::orders().byId(order.id);
        judged->customer = customerToStore(server, before ? before->customer : order.customer);
        if (before && jsonText(before->toJson()) == payloadJson) judged->before = std::move(before);
    };
    auto merged = std::make_shared<std::optional<Order>>();
    DriftOrdersRepository::Echo echo = AppData::orders().newEcho();
    context->foldBack = [adoption, judged, server, merged, echo](DbConnection &c) mutable {
        if (adoption->work) adoption->work(c);
        if (!judged->before) return;
        const double paid = queries::queuedPaymentTotal(c, judged->before->id, std::nullopt);
        Order m = RemoteOrdersService::mergeEcho(*judged->before, server, paid);
        m.customer = judged->customer;
        echo.store(c, m);
        *merged = std::move(m);
    };
    context->afterFoldBack = [adoption, judged, merged, echo, order, server, payloadJson = entry.payloadJson,
                              sentAt = context->copiesAt, generation = context->generation] {
        if (adoption->finish) adoption->finish();
        if (AppData::isCurrent(generation)) AppData::orders().noteHeard(order.id, sentAt);
        if (!*merged || !AppData::isCurrent(generation)) return;
        // A change made during the trip was queued after it and wins over the answer.
        const std::optional<Order> local = AppData::orders().byId(order.id);
        if (!local) return;
        if (!sameFieldsBesidesCustomer(*local, *judged->before) && !matchesPayload(*local, order, payloadJson)) return;
        Order shown = **merged;
        shown.customer = AppData::customers().byId(server.customer->id).value_or(local->customer);
        AppData::orders().showEcho(echo, std::move(shown));
    };
}

} // namespace

QCoro::Task<void> replayOrder(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    if (entry.verb == kDelete) {
        const QString id = recordId(entry, payload);
        if (id.isEmpty()) co_return;
        RemoteOrdersService remote(context->client);
        try {
            auto send = remote.remove(orderStub(id), entry.opId);
            co_await send;
        } catch (const ApiError &error) {
            // Already gone on the server: done all the same.
            if (error.code() != 404) throw;
        }
        context->answered();
        if (!context->current()) co_return;
        auto reading = readMovedCustomers(entry, context);
        co_await reading;
        co_return;
    }
    if (entry.verb == QLatin1String("payment")) {
        auto task = replayPayment(std::move(entry), std::move(payload), std::move(context));
        co_await task;
        co_return;
    }
    auto task = replayOrderWrite(std::move(entry), std::move(payload), std::move(context));
    co_await task;
}

// --- Customers -------------------------------------------------------------------

namespace {

// Name, phone, tier and address: what a customer's own row changes.
bool sameDetails(Customer a, Customer b) {
    CustomerFigures().putInto(a);
    CustomerFigures().putInto(b);
    return jsonText(a.toJson()) == jsonText(b.toJson());
}

// The server keeps a customer that still has orders: show it again as the server has it.
QCoro::Task<void> restoreRefusedDelete(QString id, std::shared_ptr<ReplayContext> context) {
    RemoteCustomersService remote(context->client);
    const HeardAt sentAt = HeardAt::now();
    auto fetch = remote.get(id);
    const Customer server = co_await fetch;
    if (!context->current()) co_return;
    auto restore = AppData::customers().restoreDeleted(id);
    co_await restore;
    if (!context->current()) co_return;
    AppData::customers().add(server, false);
    AppData::customers().hear({server}, sentAt);
    if (context->recordError) context->recordError(kCustomerHasOrders);
}

} // namespace

QCoro::Task<void> replayCustomer(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context) {
    RemoteCustomersService remote(context->client);
    if (entry.verb == kDelete) {
        const QString id = recordId(entry, payload);
        bool hasOrders = false;
        try {
            auto send = remote.remove(id, entry.opId);
            co_await send;
        } catch (const ApiError &error) {
            if (error.code() != 409) throw;
            hasOrders = true;
        }
        if (!hasOrders) co_return;
        auto restore = restoreRefusedDelete(id, context);
        co_await restore;
        co_return;
    }
    const Customer customer = Customer::fromJson(payload);
    auto send = entry.verb == kCreate ? remote.create(customer, entry.opId) : remote.update(customer, entry.opId);
    const Customer server = co_await send;
    context->answered();
    if (!context->current()) co_return;
    if (customer.id.isEmpty() && !server.id.isEmpty()) {
        // The walk-in Guest sent without an identifier is listed under the server's, or a
        // later pull shows the server's copy as a second Guest. Its orders stay walk-ins.
        auto name = RelaxedDurability::call(
            [&] { return AppData::customers().nameWalkIn(entry.payloadJson, server); });
        const bool named = co_await name;
        if (named || !context->current()) co_return;
    }
    // The figures are the server's whatever the details: a customer's row moves none.
    AppData::customers().hear({server}, context->copiesAt);
    const std::optional<Customer> local = AppData::customers().byId(customer.id);
    if (!local || !sameDetails(*local, customer)) co_return;
    AppData::customers().update(server, false);
}

} // namespace corvela::sync
