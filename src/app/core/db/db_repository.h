#pragma once

#include "core/db/db_connection.h"
#include "core/json/json_read.h"

#include <QString>

#include <optional>

namespace corvela {

// Empty text as NULL, as identifier columns store it.
inline std::optional<QString> nullIfEmpty(const QString &text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Base of the repositories over the database: the helpers their queued writes share.
class DbRepository {
protected:
    // Appends one operation-log row inside the running transaction and returns its
    // sequence number. The row takes the defaults for created_at, attempts and state.
    static qint64 logOp(DbConnection &db, const QString &domain, const Json &payload,
                        const std::optional<QString> &publicId, const QString &verb,
                        const std::optional<QString> &opId = std::nullopt);
    // A new random version-4 UUID, canonical and lower case: a row's local key.
    static QString rowUuid();
};

} // namespace corvela
