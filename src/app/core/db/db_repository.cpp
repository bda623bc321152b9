/*
 * Helpers for repository writes: one part appends operation-log rows on the connection it is
 * handed, the other starts a queued write and reports its outcome to a callback.
 */
#include "core/db/db_repository.h"

#include "core/async/fire_and_forget.h"
#include "core/formatters/formatters.h"

#include <QUuid>

#include <exception>

namespace corvela {

namespace {
// Holds the failure back so that `after` hears of either outcome, then rethrows it for the
// caller's logging.
QCoro::Task<void> finishWrite(QCoro::Task<void> write, std::weak_ptr<const void> alive,
                              std::function<void(bool)> after) {
    std::exception_ptr failure;
    try {
        co_await write;
    } catch (...) {
        failure = std::current_exception();
    }
    // A default `alive` counts as expired, so `after` runs only when the caller passes a live
    // owner.
    if (after && !alive.expired()) after(!failure);
    if (failure) std::rethrow_exception(failure);
}
} // namespace

qint64 logOp(DbConnection &db, const QString &domain, const Json &payload, const std::optional<QString> &publicId,
             const QString &verb, const std::optional<QString> &opId, const QString &moves) {
    OpLogCompanion row;
    if (!moves.isEmpty()) row.movesJson = moves;
    row.opId = opId.value_or(newOperationId());
    row.domain = domain;
    row.publicId = publicId;
    row.verb = verb;
    row.payloadJson = QString::fromStdString(payload.dump());
    static const OpLogTable table;
    return db.insert(table, row);
}

QString rowUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

void queueWrite(DbWriteQueue &queue, DbWriteQueue::Action action, const QString &what, std::weak_ptr<const void> alive,
                std::function<void(bool)> after) {
    // run() is evaluated as an argument, so the action takes its place in the queue before
    // finishWrite starts.
    fireAndForget(finishWrite(queue.run(std::move(action)), std::move(alive), std::move(after)), what);
}

} // namespace corvela
