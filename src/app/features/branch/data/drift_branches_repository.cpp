#include "features/branch/data/drift_branches_repository.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/db/branch_row_mappers.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/errors.h"

namespace corvela {

namespace {

const QString kDomain = QStringLiteral("branches");

QCoro::Task<void> awaitWrite(QCoro::Task<void> write) {
    // A failure is kept by the write queue for the next flush.
    try {
        co_await write;
    } catch (...) {
    }
}

const BranchesTable &table() {
    static const BranchesTable t;
    return t;
}

} // namespace

DriftBranchesRepository::DriftBranchesRepository(AppDatabase &database, DbWriteQueue &queue,
                                                 ChangeCallback onChanged, std::shared_ptr<KeyMap> keys,
                                                 Loaded loaded)
    : database_(&database), queue_(queue), onChanged_(std::move(onChanged)), keys_(std::move(keys)),
      branches_(std::move(loaded.branches)), rowKeys_(std::move(loaded.rowKeys)) {}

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
            if (row.publicId && !row.publicId->isEmpty()) keys->insert(*row.publicId, row.uuid);
        }
        return out;
    };
    auto task = database->read(std::move(read));
    co_return co_await task;
}

QCoro::Task<std::unique_ptr<DriftBranchesRepository>>
DriftBranchesRepository::load(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged) {
    auto keys = std::make_shared<KeyMap>();
    Loaded loaded = co_await readAll(QPointer<AppDatabase>(&database), keys);
    co_return std::unique_ptr<DriftBranchesRepository>(
        new DriftBranchesRepository(database, queue, std::move(onChanged), keys, std::move(loaded)));
}

QCoro::Task<void> DriftBranchesRepository::reload() {
    std::weak_ptr<char> alive = life_;
    Loaded loaded = co_await readAll(database_, keys_);
    if (alive.expired()) co_return;
    branches_ = std::move(loaded.branches);
    rowKeys_ = std::move(loaded.rowKeys);
    changed();
}

std::optional<Branch> DriftBranchesRepository::byId(const QString &id) const {
    for (const Branch &b : branches_)
        if (b.id == id) return b;
    return std::nullopt;
}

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
    const QString drawnKey = rowUuid();
    branches_.push_back(branch);
    rowKeys_.push_back(branch.id.isEmpty() ? drawnKey : QString());
    const BranchesCompanion row = BranchRowMapper::toCompanion(branch, drawnKey, Clock::now());
    const Json payload = branch.toJson();
    auto write = [keys = keys_, row, payload, drawnKey, id = branch.id, enqueueSync](DbConnection &c) {
        QString key = drawnKey;
        if (!id.isEmpty()) {
            // A soft-deleted row with this identifier comes back instead of a second row.
            const auto existing = c.selectRows<BranchRow>(
                QStringLiteral("SELECT * FROM \"branches\" WHERE \"public_id\" = ?"), {id});
            if (!existing.empty()) key = existing.front().uuid;
            keys->insert(id, key);
        }
        BranchesCompanion keyed = row.copyWith(enqueueSync, ColumnValue<bool>(false));
        keyed.uuid = key;
        c.upsert(table(), keyed);
        if (enqueueSync) logOp(c, kDomain, payload, nullIfEmpty(id), QStringLiteral("create"));
    };
    queueWrite(std::move(write), QStringLiteral("Adding a branch"));
    changed();
}

void DriftBranchesRepository::update(Branch branch, bool enqueueSync, const std::optional<QString> &rowKey) {
    const qsizetype i = indexOf(branch.id, rowKey);
    if (i < 0) return;
    branches_[i] = branch;
    const QString knownKey = rowKeys_[i];
    const BranchesCompanion row = BranchRowMapper::toCompanion(branch, knownKey, Clock::now()).copyWith(enqueueSync);
    const Json payload = branch.toJson();
    auto write = [keys = keys_, row, payload, knownKey, id = branch.id, enqueueSync](DbConnection &c) {
        const QString key = !knownKey.isEmpty() ? knownKey : (id.isEmpty() ? QString() : keys->value(id));
        if (key.isEmpty()) return;
        BranchesCompanion keyed = row;
        keyed.uuid = key;
        c.update(table(), keyed, QStringLiteral("\"uuid\" = ?"), {key});
        if (enqueueSync) logOp(c, kDomain, payload, id, QStringLiteral("update"));
    };
    queueWrite(std::move(write), QStringLiteral("Updating a branch"));
    changed();
}

void DriftBranchesRepository::remove(const QString &id, bool enqueueSync, const std::optional<QString> &rowKey) {
    QList<QString> knownKeys;
    if (rowKey) {
        const qsizetype i = indexOf(id, rowKey);
        if (i >= 0) {
            branches_.removeAt(i);
            rowKeys_.removeAt(i);
        }
        if (!rowKey->isEmpty()) knownKeys.push_back(*rowKey);
    } else {
        for (qsizetype i = branches_.size() - 1; i >= 0; --i) {
            if (branches_[i].id != id) continue;
            if (id.isEmpty() && !rowKeys_[i].isEmpty()) knownKeys.push_front(rowKeys_[i]);
            branches_.removeAt(i);
            rowKeys_.removeAt(i);
        }
    }
    const QDateTime now = Clock::now();
    auto write = [keys = keys_, knownKeys, id, enqueueSync, now](DbConnection &c) {
        QList<QString> targets = knownKeys;
        if (targets.isEmpty() && !id.isEmpty() && keys->contains(id)) targets.push_back(keys->value(id));
        for (const QString &key : targets) {
            BranchesCompanion row;
            row.deleted = true;
            row.dirty = enqueueSync;
            row.updatedAt = now;
            c.update(table(), row, QStringLiteral("\"uuid\" = ?"), {key});
            if (enqueueSync) {
                Json payload = Json::object();
                payload["id"] = json::str(id);
                logOp(c, kDomain, payload, id, QStringLiteral("delete"));
            }
        }
    };
    queueWrite(std::move(write), QStringLiteral("Deleting a branch"));
    changed();
}

QCoro::Task<void> DriftBranchesRepository::flush() { return queue_.flush(); }

void DriftBranchesRepository::queueWrite(std::function<void(DbConnection &)> write, const QString &what) {
    fireAndForget(awaitWrite(queue_.run(std::move(write))), what);
}

void DriftBranchesRepository::changed() const {
    if (onChanged_) onChanged_();
}

} // namespace corvela
