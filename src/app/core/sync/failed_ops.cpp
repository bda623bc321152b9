/*
 * Turns each report of the log's row count into a fresh list of the failed rows that the signed-in
 * session may send. A count starts a coroutine that reads the failed rows, drops those the session
 * may not send, sorts the rest and hands them to the listener. The coroutines of one watch share a
 * counter, so a read that a later count has overtaken delivers nothing.
 */
#include "core/sync/failed_ops.h"

#include "core/async/fire_and_forget.h"
#include "core/data/perms.h"
#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/json/json_read.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace corvela {

namespace {

struct Watch {
    // With reads 1 and 2 both under way this is 2, so read 1 finds a mismatch after its wait and
    // drops its rows.
    quint64 serial = 0;
    std::function<void(std::vector<OpLogEntry>)> onFailed;
};

QCoro::Task<void> readFailed(QPointer<AppDatabase> db, QPointer<QObject> context, std::shared_ptr<Watch> watch,
                             quint64 serial) {
    if (!db || db->isClosed()) co_return;
    auto reading = db->read([](DbConnection &c) { return queries::failedOps(c); });
    std::vector<OpLogEntry> rows = co_await reading;
    // A later read answers for a later state of the log.
    if (!context || serial != watch->serial) co_return;
    // Judged after the wait, so the list follows the role held at delivery, not when the read
    // began.
    std::erase_if(rows, [](const OpLogEntry &row) { return !sessionMaySend(row); });
    watch->onFailed(failedNewestFirst(std::move(rows)));
}

} // namespace

bool ownersOnly(const QString &domain) {
    return domain == QLatin1String("shop") || domain == QLatin1String("branches") || domain == QLatin1String("staff") ||
           domain == QLatin1String("appearance") || domain == QLatin1String("attendanceSettings");
}

bool sessionMaySend(const OpLogEntry &row) {
    // No role means the owner's session; any role holds these rows back.
    if (ownersOnly(row.domain)) return !Perms::role().has_value();
    if (row.domain == QLatin1String("customers")) return Perms::editsCustomers();
    if (row.domain != QLatin1String("orders")) return true;
    if (row.verb != QLatin1String("delete")) return Perms::writesOrders();
    // The delete's row keeps the order's creator: a cashier may send the delete of their own.
    const Json payload = Json::parse(row.payloadJson.toStdString(), nullptr, false);
    // An unparsable payload yields a discarded value instead of throwing, so the creator stays
    // empty and Perms decides without one.
    const Json *creator = payload.is_object() ? json::find(payload, "createdBy") : nullptr;
    std::optional<QString> createdBy;
    if (creator && creator->is_string()) createdBy = QString::fromStdString(creator->get<std::string>());
    return Perms::canDeleteOrder(createdBy);
}

std::vector<OpLogEntry> failedNewestFirst(std::vector<OpLogEntry> rows) {
    std::vector<OpLogEntry> failed;
    for (OpLogEntry &row : rows)
        if (row.state == QLatin1String("failed")) failed.push_back(std::move(row));
    std::stable_sort(failed.begin(), failed.end(), [](const OpLogEntry &a, const OpLogEntry &b) {
        // Attempts at 10:00, none and 10:05 come out as 10:05, 10:00, none; past this line both
        // times are set or both missing, and ties keep their order.
        if (a.lastAttemptAt.has_value() != b.lastAttemptAt.has_value()) return a.lastAttemptAt.has_value();
        return a.lastAttemptAt && *a.lastAttemptAt > *b.lastAttemptAt;
    });
    return failed;
}

QMetaObject::Connection watchFailedOps(AppDatabase &db, QObject *context,
                                       std::function<void(std::vector<OpLogEntry>)> onFailed,
                                       std::function<void(qint64)> onCount) {
    auto watch = std::make_shared<Watch>();
    watch->onFailed = std::move(onFailed);
    QPointer<AppDatabase> guard(&db);
    QPointer<QObject> owner(context);
    return db.watchOpCount(context, [guard, owner, watch, onCount](qint64 count) {
        if (onCount) onCount(count);
        // The coroutine holds its own share of the watch, which keeps onFailed alive across the
        // wait.
        fireAndForget(readFailed(guard, owner, watch, ++watch->serial), QStringLiteral("read failed changes"));
    });
}

} // namespace corvela
