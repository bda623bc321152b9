#pragma once

#include "features/branch/models/branch.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace corvela::desk {

// The add/edit dialog for a branch (none: a new one). Yields the branch to save, or
// nothing when the user cancels.
QCoro::Task<std::optional<Branch>> showBranchDialog(QWidget *context, std::optional<Branch> branch);

} // namespace corvela::desk
