#include "core/db/prefs_migration.h"

namespace corvela {

// Placeholder until the import lands.
QCoro::Task<bool> PrefsMigration::run(AppDatabase &, LocalStore &) { co_return false; }

} // namespace corvela
