/*
 * Holds the live branches in two parallel lists, the branches and their row keys, and carries each
 * change over to the database. Adding, updating and removing change the lists through replay_,
 * then queue a write, then tell the callback. The write runs later on the worker and, when the
 * change is to be synced, also logs an operation. Loading and reloading read the whole table and
 * rebuild the map from identifier to row key, which the queued writes consult when the caller's
 * side did not yet know a key.
 */
#include "features/branch/data/drift_branches_repository.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/db/branch_row_mappers.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/keyed_list.h"
#include "core/db/reload_snapshot.h"
#include "core/errors.h"

namespace corvela {

namespace {

const QString kBranchesDomain = QStringLiteral("branches");

// Built on first use; C++ guarantees a single initialisation even when threads arrive together.
const BranchesTable &table() {
    static const BranchesTable t;
    return t;
}

} // namespace

// The queue is kept as a plain reference and must outlive the repository, while the database is
// held by a QPointer that turns null when it is destroyed.
DriftBranchesRepository::DriftBranchesRepository(AppDatabase &database, DbWriteQueue &queue,
                                                 ChangeCallback onChanged, std::shared_ptr<KeyMap> keys,
                                                 Loaded loaded)
    : database_(&database), queue_(queue), onChanged_(std::move(onChanged)), keys_(std::move(keys)),
      branches_(std::move(loaded.branches)), rowKeys_(std::move(loaded.rowKeys)) {}

// Static, with its arguments taken by value, so a read in progress depends on no member of the
// repository.
QCoro::Task<DriftBranchesRepository::Loaded> DriftBranchesRepository::readAll(QPointer<AppDatabase> database,
                                                                               std::shared_ptr<KeyMap> keys) {
    if (!database) throw StateError(QStringLiteral("The database is closed."));
    // The key map is rebuilt on the worker, in order with the queued writes that use it.
    auto read = [keys](DbConnection &c) {
        Loaded out;
        keys->clear();
        for (const BranchRow &row : queries::allBranches(c)) {
            out.branches.push_back(BranchRowMapper::toModel(row));
            out.rowKeys.push_back(row.uuid);
            // Rows without an identifier stay out of the map, where they would all share one
            // entry; they are reached by the row key in the list.
            if (row.publicId && !row.publicId->isEmpty()) keys->insert(*row.publicId, row.uuid);
        }
        return out;
    };
    auto task = database->read(std::move(read));
    co_return co_await task;
}

// The repository is constructed only once the read has succeeded, and it shares the key map that
// this read filled. A failed read reaches the caller and leaves no repository behind.
QCoro::Task<std::unique_ptr<DriftBranchesRepository>>
DriftBranchesRepository::load(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged) {
    auto keys = std::make_shared<KeyMap>();
    Loaded loaded = co_await readAll(QPointer<AppDatabase>(&database), keys);
    co_return std::unique_ptr<DriftBranchesRepository>(
        new DriftBranchesRepository(database, queue, std::move(onChanged), keys, std::move(loaded)));
}

QCoro::Task<void> DriftBranchesRepository::reload() {
    auto read = [database = database_, keys = keys_] { return readAll(database, keys); };
    // Both lists are replaced in one step, because the same index must name a branch and its key.
    auto swap = [this](Loaded loaded) {
        branches_ = std::move(loaded.branches);
        rowKeys_ = std::move(loaded.rowKeys);
    };
    auto reloaded = reloadSnapshot(&queue_, replay_, life_, std::move(read), std::move(swap));
    // The empty identifier tells listeners that any branch may have changed.
    if (co_await reloaded) changed();
}

std::optional<Branch> DriftBranchesRepository::byId(const QString &id) const {
    for (const Branch &b : branches_)
        if (b.id == id) return b;
    return std::nullopt;
}

// An empty row key finds nothing. Searching for it would hit the first just-added branch, whose
// key is still empty in the list.
qsizetype DriftBranchesRepository::indexOf(const QString &id, const std::optional<QString> &rowKey) const {
    if (rowKey) return rowKey->isEmpty() ? -1 : rowKeys_.indexOf(*rowKey);
    for (qsizetype i = 0; i < branches_.size(); ++i)
        if (branches_[i].id == id) return i;
    return -1;
}

void DriftBranchesRepository::add(Branch branch, bool enqueueSync) {
    // Branches without an identifier are all distinct; only an identified one can
    // already be here.
    if (!branch.id.isEmpty() && byId(branch.id)) {
        update(std::move(branch), enqueueSync);
        return;
    }
    // Drawn once, before the list change and the write, so that a branch without an identifier has
    // the same key in memory and in the table.
    const QString drawnKey = rowUuid();
    replay_.apply([this, branch, drawnKey] {
        if (!branch.id.isEmpty()) {
            // Looked up again inside the step, so running it on a list that already holds the
            // identifier replaces the entry and does not add a second one.
            if (const qsizetype i = indexOf(branch.id, std::nullopt); i >= 0) {
                branches_[i] = branch;
                return;
            }
        }
        branches_.push_back(branch);
        // An identified branch gets an empty key for now, since the write may find an existing row
        // and use that row's key in place of the drawn one.
        rowKeys_.push_back(branch.id.isEmpty() ? drawnKey : QString());
    });
    // Row, time and payload are fixed at the time of the call, so later changes to the list cannot
    // alter what this write stores.
    const BranchesCompanion row = BranchRowMapper::toCompanion(branch, drawnKey, Clock::now());
    const Json payload = branch.toJson();
    auto write = [keys = keys_, row, payload, drawnKey, id = branch.id, enqueueSync](DbConnection &c) {
        QString key = drawnKey;
        if (!id.isEmpty()) {
            // A soft-deleted row with this identifier comes back instead of a second row.
            const auto existing = c.selectRows<BranchRow>(
                QStringLiteral("SELECT * FROM \"branches\" WHERE \"public_id\" = ?"), {id});
            if (!existing.empty()) key = existing.front().uuid;
            // Later queued writes for this identifier find the row through this entry, as the list
            // still holds an empty key for it.
            keys->insert(id, key);
        }
        BranchesCompanion keyed = row.copyWith(enqueueSync, ColumnValue<bool>(false));
        keyed.uuid = key;
        c.upsert(table(), keyed);
        if (enqueueSync) logOp(c, kBranchesDomain, payload, nullIfEmpty(id), QStringLiteral("create"));
    };
    queueWrite(std::move(write), QStringLiteral("Adding a branch"));
    changed(branch.id);
}

void DriftBranchesRepository::update(Branch branch, bool enqueueSync, const std::optional<QString> &rowKey) {
    const qsizetype i = indexOf(branch.id, rowKey);
    // An unknown branch ends here, with no write, no logged operation and no callback.
    if (i < 0) return;
    const QString knownKey = rowKeys_[i];
    replay_.apply([this, branch, knownKey, rowKey] {
        // A key read back by a reload is found by the identifier instead.
        qsizetype at = knownKey.isEmpty() ? -1 : rowKeys_.indexOf(knownKey);
        // With a row key given, there is no fallback to the identifier, which could replace a
        // different branch that shares it.
        if (at < 0 && !rowKey) at = indexOf(branch.id, std::nullopt);
        if (at >= 0) branches_[at] = branch;
    });
    const BranchesCompanion row = BranchRowMapper::toCompanion(branch, knownKey, Clock::now()).copyWith(enqueueSync);
    const Json payload = branch.toJson();
    auto write = [keys = keys_, row, payload, knownKey, id = branch.id, enqueueSync](DbConnection &c) {
        // Adding BR-009 and updating it straight away leaves knownKey empty here. The write of the
        // add was queued first and has put BR-009 in the map, so the key is found now; looking it
        // up at the time of the call would have been too early.
        const QString key = !knownKey.isEmpty() ? knownKey : (id.isEmpty() ? QString() : keys->value(id));
        if (key.isEmpty()) return;
        BranchesCompanion keyed = row;
        keyed.uuid = key;
        c.update(table(), keyed, QStringLiteral("\"uuid\" = ?"), {key});
        if (enqueueSync) logOp(c, kBranchesDomain, payload, id, QStringLiteral("update"));
    };
    queueWrite(std::move(write), QStringLiteral("Updating a branch"));
    changed(branch.id);
}

void DriftBranchesRepository::remove(const QString &id, bool enqueueSync, const std::optional<QString> &rowKey) {
    QList<QString> knownKeys;
    if (rowKey) {
        if (!rowKey->isEmpty()) knownKeys.push_back(*rowKey);
    } else if (id.isEmpty()) {
        // The keys must be collected before the list change below, which drops these entries
        // together with their keys.
        for (qsizetype i = 0; i < branches_.size(); ++i)
            if (branches_[i].id.isEmpty() && !rowKeys_[i].isEmpty()) knownKeys.push_back(rowKeys_[i]);
    }
    replay_.apply([this, id, rowKey] { listRemove(id, rowKey); });
    const QDateTime now = Clock::now();
    auto write = [keys = keys_, knownKeys, id, enqueueSync, now](DbConnection &c) {
        QList<QString> targets = knownKeys;
        // For an identifier without a row key, the row is resolved only here, after earlier queued
        // adds have filled the map.
        if (targets.isEmpty() && !id.isEmpty() && keys->contains(id)) targets.push_back(keys->value(id));
        for (const QString &key : targets) {
            BranchesCompanion row;
            row.deleted = true;
            // A removal that is not to be synced leaves the row clean and logs no operation.
            row.dirty = enqueueSync;
            row.updatedAt = now;
            c.update(table(), row, QStringLiteral("\"uuid\" = ?"), {key});
            if (enqueueSync) {
                Json payload = Json::object();
                payload["id"] = json::str(id);
                logOp(c, kBranchesDomain, payload, id, QStringLiteral("delete"));
            }
        }
    };
    queueWrite(std::move(write), QStringLiteral("Deleting a branch"));
    changed(id);
}

// The position is worked out when the step runs, not when the removal was requested, because
// indexes shift as the lists change.
void DriftBranchesRepository::listRemove(const QString &id, const std::optional<QString> &rowKey) {
    if (rowKey) removeListedAt(branches_, rowKeys_, indexOf(id, rowKey));
    else removeListed(branches_, rowKeys_, id);
}

QCoro::Task<void> DriftBranchesRepository::flush() { return queue_.flush(); }

void DriftBranchesRepository::queueWrite(std::function<void(DbConnection &)> write, const QString &what) {
    // The qualification is needed: inside the class the bare name finds this member, which hides
    // the free function.
    corvela::queueWrite(queue_, std::move(write), what);
}

void DriftBranchesRepository::changed(const QString &id) const {
    if (onChanged_) onChanged_(id);
}

} // namespace corvela
