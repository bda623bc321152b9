/*
 * Keeps a copy of the log's attendance rows: each call from the count watcher starts a read, and
 * only the newest read may store its rows and emit `changed`.
 */
#include "features/staff/views/live_op_log.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/db/db_queries.h"

namespace corvela {

LiveOpLog::LiveOpLog(QObject *parent) : QObject(parent) {
    if (!AppData::hasDatabase()) return;
    db_ = &AppData::db();
    db_->watchOpCount(this, [this](qint64) { fireAndForget(load(QPointer<LiveOpLog>(this)), QStringLiteral("read the operation log")); });
}

QCoro::Task<void> LiveOpLog::load(QPointer<LiveOpLog> self) {
    if (!self || !self->db_ || self->db_->isClosed()) co_return;
    // If reads 1 and 2 overlap and 1 answers last, its serial no longer matches and its rows are
    // dropped.
    const quint64 serial = ++self->serial_;
    auto reading = self->db_->read([](DbConnection &c) { return queries::opsOfDomain(c, QStringLiteral("attendance")); });
    std::vector<OpLogEntry> rows = co_await reading;
    // A later read answers for a later state of the log.
    if (!self || serial != self->serial_) co_return;
    // Testing loaded_ lets a first read that finds no rows still emit `changed`.
    if (self->loaded_ && rows == self->rows_) co_return;
    self->rows_ = std::move(rows);
    self->loaded_ = true;
    emit self->changed();
}

} // namespace corvela
