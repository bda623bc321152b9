#pragma once

#include "core/db/db_repository.h"
#include "core/db/reload_replay.h"
#include "features/branch/data/branches_repository.h"
#include "features/branch/models/branch.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// Every live branch, in memory and in the branches table. Changes apply to memory at
// once and are written in the background; deletion is soft.
//
// A branch without an identifier is addressed by its row key (rowKeyAt), since any
// number of them share the empty identifier.
class DriftBranchesRepository : public BranchesRepository {
public:
    using ChangeCallback = RecordChanged;

    static QCoro::Task<std::unique_ptr<DriftBranchesRepository>> load(AppDatabase &database, DbWriteQueue &queue,
                                                                      ChangeCallback onChanged = {});

    const QList<Branch> &branches() const override { return branches_; }
    // The row key of branches()[index]; empty while a just-added branch with an
    // identifier has not been read back.
    QString rowKeyAt(qsizetype index) const { return rowKeys_.value(index); }
    std::optional<Branch> byId(const QString &id) const override;

    QCoro::Task<void> reload() override;
    void add(Branch branch, bool enqueueSync = true) override;
    // With a row key, the branch with that key is replaced; otherwise the first with
    // the same identifier.
    void update(Branch branch, bool enqueueSync = true, const std::optional<QString> &rowKey = std::nullopt) override;
    // With a row key, only the branch with that key goes; otherwise every branch with
    // the identifier.
    void remove(const QString &id, bool enqueueSync = true,
                const std::optional<QString> &rowKey = std::nullopt) override;
    QCoro::Task<void> flush() override;

private:
    struct Loaded {
        QList<Branch> branches;
        QList<QString> rowKeys;
    };
    // Row keys of the identified branches, touched only by work on the database worker.
    using KeyMap = QHash<QString, QString>;

    DriftBranchesRepository(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged,
                            std::shared_ptr<KeyMap> keys, Loaded loaded);
    static QCoro::Task<Loaded> readAll(QPointer<AppDatabase> database, std::shared_ptr<KeyMap> keys);
    qsizetype indexOf(const QString &id, const std::optional<QString> &rowKey) const;
    void queueWrite(std::function<void(DbConnection &)> write, const QString &what);
    // Empty: every branch, or one without an identifier.
    void changed(const QString &id = {}) const;
    void listRemove(const QString &id, const std::optional<QString> &rowKey);

    QPointer<AppDatabase> database_;
    DbWriteQueue &queue_;
    ChangeCallback onChanged_;
    std::shared_ptr<KeyMap> keys_;
    QList<Branch> branches_;
    QList<QString> rowKeys_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
    ReloadReplay replay_;
};

} // namespace corvela
