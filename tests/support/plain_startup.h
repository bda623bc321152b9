#pragma once

#include "core/data/app_data.h"

namespace corvela::test {

namespace plain_startup {
inline QCoro::Task<bool> noImport(AppDatabase &, LocalStore &) { co_return true; }
inline QCoro::Task<void> noCleanup(AppDatabase &) { co_return; }
} // namespace plain_startup

// The default database opens as on a device that never had the old app nor the demo
// data: no import, no clean-up.
inline void skipStartupChores() { AppData::setStartupChores(plain_startup::noImport, plain_startup::noCleanup); }

} // namespace corvela::test
