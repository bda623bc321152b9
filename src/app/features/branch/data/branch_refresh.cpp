/*
 * Brings the local branches in line with the server's list: listed ones are updated or added, the
 * others removed, and those with queued local operations left alone. The fetch and the queue read
 * are waits during which local data can change, so each is followed by a test against a snapshot,
 * and a mismatch returns false before anything is merged.
 */
#include "features/branch/data/branch_refresh.h"

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/sync/op_log_sync.h"
#include "features/branch/data/drift_branches_repository.h"

#include <QSet>

namespace corvela {

namespace {

struct Started {
    AppData::Generation generation;
    int completedRevision = 0;

    static Started now() { return {AppData::generation(), OpLogSync::completedRevision()}; }
    // A local change counts as much as an account switch: the list may no longer hold.
    bool current() const {
        return AppData::isCurrent(generation) && AppData::revision() == generation.revision &&
               OpLogSync::completedRevision() == completedRevision;
    }
};

QCoro::Task<bool> refreshBranches(RemoteBranchesService remote) {
    // Flushed before the snapshot, so that its effects are not taken for a later change.
    co_await AppData::flush();
    const Started started = Started::now();
    const QList<Branch> server = co_await remote.list();
    if (!started.current()) co_return false;
    const std::vector<OpLogEntry> queued = co_await AppData::db().pendingOps();
    if (!started.current()) co_return false;

    // A queued branch keeps its local state, which the server's copy may not contain yet.
    QSet<QString> isProtected;
    for (const OpLogEntry &row : queued)
        if (row.domain == QLatin1String("branches") && row.publicId) isProtected.insert(*row.publicId);
    QSet<QString> listed;
    DriftBranchesRepository &branches = AppData::branches();
    for (const Branch &branch : server) {
        listed.insert(branch.id);
        if (isProtected.contains(branch.id)) continue;
        if (branches.byId(branch.id)) branches.update(branch, false);
        else branches.add(branch, false);
    }
    // List and row keys are copied before the first removal, since rowKeyAt() goes by position and
    // removals shift positions.
    const QList<Branch> local = branches.branches();
    QStringList keys;
    for (qsizetype i = 0; i < local.size(); ++i) keys << branches.rowKeyAt(i);
    for (qsizetype i = 0; i < local.size(); ++i) {
        const QString &id = local[i].id;
        if (listed.contains(id) || isProtected.contains(id)) continue;
        branches.remove(id, false, keys[i].isEmpty() ? std::nullopt : std::optional<QString>(keys[i]));
    }
    co_await branches.flush();
    co_return true;
}

} // namespace

QCoro::Task<bool> BranchRefresh::refresh() { return refreshBranches(remote_); }

} // namespace corvela
