#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

namespace corvela {

// Runs a task that nobody awaits; whatever escapes it is logged, never lost silently.
void fireAndForget(QCoro::Task<void> task, QString what);

// What a task threw, or null when it finished. (A task cannot yield an exception_ptr
// itself: QCoro keeps its own failure in the same slot.)
struct TaskFailure {
    std::exception_ptr error;
};

// Awaits the task and hands back what it threw, so that the caller can tidy up before
// it passes the failure on.
QCoro::Task<TaskFailure> failureOf(QCoro::Task<void> task);

} // namespace corvela
