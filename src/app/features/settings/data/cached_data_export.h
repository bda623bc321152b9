#pragma once

#include "core/json/json_read.h"

#include <QDateTime>
#include <QString>

namespace corvela {

// A read-only copy of the records this device holds, for a person to copy elsewhere. It
// cannot be restored: operations waiting to sync are not part of it.
class CachedDataExport {
public:
    // The export object of the facade's current lists, made at `now`.
    static Json snapshot(const QDateTime &now);
    // The same, as text with a two-space indent.
    static QString text(const QDateTime &now);
};

} // namespace corvela
