#pragma once

#include "core/db/db_connection.h"
#include "core/db/db_write_queue.h"
#include "core/json/json_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The helpers that the repositories' queued writes share.
namespace corvela {

// What a repository reports after a change: the identifier of the one record it
// changed, or empty text when the list was read anew or the change names no record.
using RecordChanged = std::function<void(const QString &id)>;

// Empty text as NULL, as identifier columns store it.
inline std::optional<QString> nullIfEmpty(const QString &text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Appends one operation-log row inside the running transaction and returns its
// sequence number. The row takes the defaults for created_at, attempts and state.
// `moves`: what the row does to customers' figures while it is queued (empty: nothing).
qint64 logOp(DbConnection &db, const QString &domain, const Json &payload, const std::optional<QString> &publicId,
             const QString &verb, const std::optional<QString> &opId = std::nullopt, const QString &moves = {});

// A new random version-4 UUID, canonical and lower case: a row's local key.
QString rowUuid();

// Queues a write that nobody awaits. A failure is logged under `what` and kept by the
// queue for the next flush. `after` runs on the GUI thread once the write has finished
// (committed or not), but only while `alive` still has an owner.
void queueWrite(DbWriteQueue &queue, DbWriteQueue::Action action, const QString &what,
                std::weak_ptr<const void> alive = {}, std::function<void(bool committed)> after = {});

} // namespace corvela
