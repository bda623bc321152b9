// Work that spans repositories: a new order with its customer's count, and queued
// attendance given a staff member or a late reason.

#include "core/data/app_data.h"

#include "core/data/app_data_state.h"
#include "core/db/db_queries.h"
#include "core/formatters/payment_amount.h"
#include "core/sync/op_log_sync.h"

namespace corvela {

namespace {

const QString kAttendanceDomain = QStringLiteral("attendance");

Json decodePayload(const QString &text) {
    Json payload = Json::parse(text.toStdString(), nullptr, false);
    return payload.is_discarded() ? Json() : payload;
}

QString textOrEmpty(const Json &object, const char *key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

void AppData::recordNewOrder(Order order) {
    // A form opened before the server re-keyed its customer names the customer as it is now.
    if (std::optional<Customer> now = customers().renamedCustomer(order.customer->id)) order.customer = std::move(*now);
    // The order's row carries its customer's moves: the count, what it leaves unpaid and
    // the month. A known customer goes to the server inside the order, never as a write
    // of their own, which would send this device's copy of them over the server's.
    orders().addFirst(order);
    const Customer &customer = order.customer;
    if (customer.id.isEmpty() || customers().byId(customer.id)) return;
    // A customer new here is listed at once, with the figures the order's copy of them
    // carries (a customer found on the server has some), as the order's write stores them.
    customers().add(customer, false);
}

namespace {

QCoro::Task<int> assignUnidentifiedNow(QString staffPublicId) {
    auto flushed = AppData::flush();
    co_await flushed;
    auto findMember = [staffPublicId](DbConnection &c) { return queries::liveStaffUuid(c, staffPublicId); };
    auto lookup = AppData::db().read(std::move(findMember));
    const std::optional<QString> memberUuid = co_await lookup;
    if (!memberUuid) throw ArgumentError(QStringLiteral("Staff member not found"));

    auto assign = [staffPublicId, memberUuid = *memberUuid](DbConnection &c) {
        static const OpLogTable opLog;
        int count = 0;
        for (const OpLogEntry &op : queries::opsOfDomain(c, kAttendanceDomain)) {
            Json payload = decodePayload(op.payloadJson);
            if (!payload.is_object()) continue;
            auto staffId = payload.find("staffId");
            const bool unassigned = staffId == payload.end() || staffId->is_null() ||
                                    (staffId->is_string() && staffId->get<std::string>().empty());
            if (!unassigned) continue;
            payload["staffId"] = json::str(staffPublicId);
            OpLogCompanion change;
            change.payloadJson = QString::fromStdString(payload.dump());
            change.state = QStringLiteral("pending");
            const SqlParams byOp{op.opId};
            c.update(opLog, change, QStringLiteral("\"op_id\" = ?"), byOp);
            queries::giveUnassignedShift(c, memberUuid, textOrEmpty(payload, "dateLabel"), textOrEmpty(payload, "checkIn"));
            ++count;
        }
        return count;
    };
    auto write = AppData::db().transaction(std::move(assign));
    const int count = co_await write;
    auto reload = AppData::staff().reload();
    co_await reload;
    co_return count;
}

} // namespace

QCoro::Task<int> AppData::assignUnidentifiedAttendance(QString staffPublicId) {
    // The drain reads a row ahead of sending it: none runs while queued rows are rewritten,
    // or the copy read before would go.
    std::function<QCoro::Task<int>()> assign = [staffPublicId] { return assignUnidentifiedNow(staffPublicId); };
    auto paused = OpLogSync::withPaused<int>(std::move(assign));
    co_return co_await paused;
}

QCoro::Task<void> AppData::addClockOutReason(QString attendanceId, QString reason) {
    // The same for the queued clock-out: the drain may have read it ahead, or be sending it.
    std::function<QCoro::Task<void>()> add = [attendanceId, reason] {
        return staff().addClockOutReason(attendanceId, reason);
    };
    auto paused = OpLogSync::withPaused(std::move(add));
    co_await paused;
}

} // namespace corvela
