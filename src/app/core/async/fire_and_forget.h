#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace corvela {

// Runs a task that nobody awaits; whatever escapes it is logged, never lost silently.
void fireAndForget(QCoro::Task<void> task, QString what);

} // namespace corvela
