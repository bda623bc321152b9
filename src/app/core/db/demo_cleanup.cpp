#include "core/db/demo_cleanup.h"

namespace corvela {

// Placeholder until the clean-up lands.
QCoro::Task<void> removeUnchangedDemoData(AppDatabase &) { co_return; }

} // namespace corvela
