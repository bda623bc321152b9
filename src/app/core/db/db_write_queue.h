#pragma once

#include "core/db/db_connection.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <coroutine>
#include <deque>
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
    struct Tail;

public:
    using Action = std::function<void(DbConnection &)>;

    explicit DbWriteQueue(AppDatabase &database);

    // Queues the action and returns at once; the task completes after the commit, or
    // fails with the action's failure after the rollback. A failure other than an
    // ArgumentError is also kept for the next flush (only the latest one).
    QCoro::Task<void> run(Action action);
    // Like run, but the action reaches the worker only once `first` (work off the
    // database, already started) has completed; the actions queued after it wait
    // behind it, so the order holds and the worker never waits. When `first` fails the
    // action does not run and the failure is the action's.
    QCoro::Task<void> runAfter(QCoro::Task<void> first, Action action);
    // Completes when every action queued before it has finished; fails once with the
    // kept failure, if there is one.
    QCoro::Task<void> flush();
    // Like run, but the action runs only when no action queued before it failed since a
    // flush last took the kept failure; otherwise it is skipped and the task fails with
    // that failure, taken as flush would. Spares the separate wait for a flush.
    QCoro::Task<void> runIfClean(Action action);
    // Completes when every action queued before it has reached the worker, so that a
    // read sent next sees all of them.
    QCoro::Task<void> submitted();
    // How many actions were queued so far: a change of it tells that a write came in.
    quint64 queuedCount() const;

    // While one lives (on the GUI thread), the actions run() queues go to the worker
    // together when it ends, in one transaction: one commit, so one wait for the disk.
    // Each still stores or fails on its own, in a savepoint of its own. Hold one only
    // across code that queues without suspending.
    class Joined {
    public:
        explicit Joined(DbWriteQueue &queue);
        ~Joined();
        Joined(const Joined &) = delete;
        Joined &operator=(const Joined &) = delete;

    private:
        std::shared_ptr<Tail> tail_;
    };

private:
    struct FlushAwaiter;
    struct SubmitAwaiter;

    std::shared_ptr<Tail> tail_;
};

} // namespace corvela
