#pragma once

#include "core/db/db_connection.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace corvela {

class AppDatabase;

// Every write of the repositories: one transaction per action, strictly in the order
// of the run() calls. Actions stream to the database worker at once; its queue keeps
// them in order, so a write queued while another runs goes after it.
class DbWriteQueue {
public:
    using Action = std::function<void(DbConnection &)>;

    explicit DbWriteQueue(AppDatabase &database);

    // Queues the action and returns at once; the task completes after the commit, or
    // fails with the action's failure after the rollback. A failure other than an
    // ArgumentError is also kept for the next flush (only the latest one).
    QCoro::Task<void> run(Action action);
    // Completes when every action queued before it has finished; fails once with the
    // kept failure, if there is one.
    QCoro::Task<void> flush();

private:
    struct Tail {
        quint64 queued = 0;
        quint64 finished = 0;
        std::exception_ptr kept;
        struct Waiter {
            quint64 target;
            std::coroutine_handle<> handle;
        };
        std::vector<Waiter> waiters;
        void onFinished(std::exception_ptr error);
    };
    struct FlushAwaiter;

    QPointer<AppDatabase> database_;
    std::shared_ptr<Tail> tail_;
};

} // namespace corvela
