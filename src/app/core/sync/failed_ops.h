#pragma once

#include "core/db/records.h"

#include <QMetaObject>

#include <functional>
#include <vector>

class QObject;

namespace corvela {

class AppDatabase;

// Whether the session signed in now may send the row, and so review it once refused:
// what is the whole shop's is the owner's to change, customer writes are the owner's
// and the managers', and an order's rows follow what the session may do to orders. The
// one place that decides it, for the drain and for the review alike.
bool sessionMaySend(const OpLogEntry &row);

// The domains whose rows only the owner's session sends: the profile, branches, staff
// members, the colours and the attendance rules.
bool ownersOnly(const QString &domain);

// The operation-log rows the server refused for good ("failed"), the latest attempt
// first and rows never attempted last; the others are dropped.
std::vector<OpLogEntry> failedNewestFirst(std::vector<OpLogEntry> rows);

// Calls onFailed with db's failed rows (newest attempt first) as soon as its row count
// is known and after every committed change of its log, while context lives (only
// those the session may send); onCount,
// when given, first gets the log's row count. A read that a later one overtook is
// dropped, so a retried or discarded row leaves the list by itself.
QMetaObject::Connection watchFailedOps(AppDatabase &db, QObject *context,
                                       std::function<void(std::vector<OpLogEntry>)> onFailed,
                                       std::function<void(qint64)> onCount = {});

} // namespace corvela
