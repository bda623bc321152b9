#pragma once

#include <QCoro/QCoroTask>

namespace corvela {

class AppDatabase;

// Removes the demo rows an older version seeded, where nobody has changed them.
QCoro::Task<void> removeUnchangedDemoData(AppDatabase &db);

} // namespace corvela
