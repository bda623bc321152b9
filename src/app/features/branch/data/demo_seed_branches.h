#pragma once

#include "features/branch/models/branch.h"

#include <QList>

namespace corvela {

// The sample branches that older versions placed on a device, as the reference that
// the clean-up of unchanged demo data compares stored branches with.
QList<Branch> demoSeedBranches();

} // namespace corvela
