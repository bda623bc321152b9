#pragma once

#include "features/branch/models/branch.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// The branch store as screens, services and tests use it. Changes apply to the live
// list at once; flush() waits until they are stored.
class BranchesRepository {
public:
    virtual ~BranchesRepository() = default;

    // The live branches, changed in place and never replaced.
    virtual const QList<Branch> &branches() const = 0;
    virtual std::optional<Branch> byId(const QString &id) const = 0;
    virtual QCoro::Task<void> reload() = 0;
    virtual void add(Branch branch, bool enqueueSync = true) = 0;
    // With a row key, the branch with that key is replaced; otherwise the first with
    // the same identifier.
    virtual void update(Branch branch, bool enqueueSync = true, const std::optional<QString> &rowKey = std::nullopt) = 0;
    // With a row key, only the branch with that key goes; otherwise every branch with
    // the identifier.
    virtual void remove(const QString &id, bool enqueueSync = true,
                        const std::optional<QString> &rowKey = std::nullopt) = 0;
    virtual QCoro::Task<void> flush() = 0;

protected:
    BranchesRepository() = default;
    BranchesRepository(const BranchesRepository &) = default;
    BranchesRepository &operator=(const BranchesRepository &) = default;
};

} // namespace corvela
