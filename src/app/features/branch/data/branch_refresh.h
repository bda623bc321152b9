#pragma once

#include "features/branch/data/remote_branches_service.h"

#include <QCoro/QCoroTask>

namespace corvela {

// Mirrors the server's branch list into the local database, leaving alone every branch
// with a queued operation. Created with a new client and run once.
class BranchRefresh {
public:
    explicit BranchRefresh(RemoteBranchesService remote = RemoteBranchesService()) : remote_(std::move(remote)) {}

    // True when the server's list was applied; false when the account, a local change or
    // a replayed operation moved on while the list was fetched. Errors reach the caller.
    QCoro::Task<bool> refresh();

private:
    RemoteBranchesService remote_;
};

} // namespace corvela
