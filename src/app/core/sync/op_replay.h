#pragma once

// The replay of one operation-log row: the server call of its domain and the fold-back
// of the answer into the local data. Used by the sync engine only.

#include "core/data/app_data.h"
#include "core/db/records.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/auth_token_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace corvela::sync {

// Operation verbs the replays tell apart.
inline const QString kDelete = QStringLiteral("delete");
inline const QString kCreate = QStringLiteral("create");

struct ReplayContext {
    ApiClient client;
    AuthTokenStore tokens;
    // The account the drain started on; an answer for another one is dropped.
    AppData::Generation generation;
    std::function<void(const QString &)> recordError;
    // What an answer leaves for the trip that removes its row: `foldBack` runs on the
    // worker within it, before the removal; `afterFoldBack` here once it is stored.
    std::function<void(DbConnection &)> foldBack;
    std::function<void()> afterFoldBack;
    // Runs here in the turn that queues the trip, with no wait before it: what it reads
    // from the lists is exactly what the writes queued ahead of the trip store.
    std::function<void()> beforeTrip;
    // Whether the fold-back leaves a queued row as it is (empty: it may change any): the
    // next row it leaves may be read before it and sent while it is stored.
    std::function<bool(const OpLogEntry &)> foldBackLeaves;
    // How fresh the server copies the answer brings are: from when it came, as a copy
    // read meanwhile may or may not count the row. A repeated attempt may get the first
    // one's answer, only known to be no older than the row.
    HeardAt copiesAt;
    // When the answer came: the row counts in the server's figures from then on.
    HeardAt answeredAt;
    bool repeat = false;
    QDateTime rowMade;

    // Called as the answer comes, before its copies are taken.
    void answered() {
        answeredAt = HeardAt::now();
        copiesAt = repeat ? HeardAt::notLaterThan(rowMade) : answeredAt;
    }

    bool current() const { return AppData::isCurrent(generation); }
};

// Completes when the operation is done; throws ApiError or another error otherwise.
QCoro::Task<void> replayOne(OpLogEntry entry, std::shared_ptr<ReplayContext> context);

// Per domain, called by replayOne.
QCoro::Task<void> replayOrder(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);
QCoro::Task<void> replayCustomer(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);
QCoro::Task<void> replayBranch(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);
QCoro::Task<void> replayStaff(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);
QCoro::Task<void> replayAttendance(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);
QCoro::Task<void> replayAppearance(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);
QCoro::Task<void> replayAttendanceSettings(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);
QCoro::Task<void> replayShop(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);
QCoro::Task<void> replayNotifications(OpLogEntry entry, Json payload, std::shared_ptr<ReplayContext> context);

// Restores the server's copy of the record of a discarded operation (nothing for
// domains without a fetch). Applied only while the account is unchanged and nothing of
// that record is queued.
QCoro::Task<void> refreshDiscarded(OpLogEntry entry, ApiClient client);

// A refusal made here as the server would make it: permanent, so the row turns failed.
ApiError refusal(const QString &message);
// Whether an ApiError turns its row "failed". A 400 without an HTTP status is a
// transport failure (a refused certificate, a cancelled request) and is retried.
bool isPermanent(const ApiError &error);
// The JSON text a record's operation payload was stored as.
QString jsonText(const Json &value);
// The row's record identifier for deletes and payments: the public identifier, else
// the payload's "id", else empty.
QString recordId(const OpLogEntry &entry, const Json &payload);

} // namespace corvela::sync
