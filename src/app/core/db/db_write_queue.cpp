#include "core/db/db_write_queue.h"

#include "core/db/app_database.h"
#include "core/errors.h"

#include <QScopeGuard>

#include <atomic>
#include <optional>

namespace corvela {

namespace {
bool isArgumentError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

struct DbWriteQueue::Tail {
    QPointer<AppDatabase> database;
    quint64 queued = 0;
    quint64 finished = 0;
    std::exception_ptr kept;
    // Failures that count for flush: counted on the worker as they happen, seen here as
    // their actions finish, and taken by the flush that rethrows them.
    std::shared_ptr<std::atomic<quint64>> workerFailures = std::make_shared<std::atomic<quint64>>(0);
    quint64 failuresSeen = 0;
    quint64 failuresTaken = 0;
    struct Waiter {
        quint64 target;
        std::coroutine_handle<> handle;
    };
    std::vector<Waiter> waiters;
    // Actions waiting behind one whose first step has not completed yet.
    struct Held {
        Action action;
        std::shared_ptr<detail::CallState<void>> state;
        std::optional<QCoro::Task<void>> first;
        bool relaxed = false; // as it was when the action was queued
    };
    std::deque<Held> held;
    bool gated = false;
    std::vector<std::coroutine_handle<>> submitWaiters;
    // Actions gathered while a Joined lives.
    int joining = 0;
    std::vector<Held> joined;

    void onFinished(std::exception_ptr error) {
        if (error && !isArgumentError(error)) {
            kept = error;
            ++failuresSeen;
        }
        ++finished;
        std::vector<std::coroutine_handle<>> ready;
        for (auto it = waiters.begin(); it != waiters.end();) {
            if (it->target <= finished) {
                ready.push_back(it->handle);
                it = waiters.erase(it);
            } else {
                ++it;
            }
        }
        for (auto h : ready) h.resume();
    }

    std::exception_ptr takeKept() {
        failuresTaken = failuresSeen;
        return std::exchange(kept, nullptr);
    }

    std::shared_ptr<detail::CallState<void>> newState(const std::shared_ptr<Tail> &self) {
        ++queued;
        auto state = std::make_shared<detail::CallState<void>>();
        state->onComplete = [self](std::exception_ptr error) { self->onFinished(std::move(error)); };
        return state;
    }

    // The action as the worker runs it: its failures count for runIfClean.
    Action counted(Action action) const {
        return [failures = workerFailures, action = std::move(action)](DbConnection &c) {
            try {
                action(c);
            } catch (...) {
                if (!isArgumentError(std::current_exception())) ++*failures;
                throw;
            }
        };
    }

    // Sends the action (counted already) to the worker; its outcome completes `state`.
    void submit(Action action, const std::shared_ptr<detail::CallState<void>> &state) {
        if (!database) {
            state->error = std::make_exception_ptr(StateError(QStringLiteral("The database is closed.")));
            state->complete();
            return;
        }
        database->submit(std::move(action), true, [state](std::exception_ptr error) {
            state->error = std::move(error);
            state->complete();
        });
    }

    // Queues an action (counted already) as run() does, gated or not.
    void enqueue(Action action, const std::shared_ptr<detail::CallState<void>> &state, bool relaxed) {
        if (gated) {
            held.push_back({std::move(action), state, std::nullopt, relaxed});
        } else {
            const RelaxedDurability scope(relaxed);
            submit(std::move(action), state);
        }
    }

    // Queues the gathered actions as one: each in its savepoint, so that one failing
    // leaves the others stored; a failure that ends the whole transaction fails them all.
    void sendJoined() {
        std::vector<Held> parts = std::exchange(joined, {});
        if (parts.empty()) return;
        if (parts.size() == 1) return enqueue(counted(std::move(parts.front().action)), parts.front().state, parts.front().relaxed);
        auto actions = std::make_shared<std::vector<Action>>();
        auto states = std::make_shared<std::vector<std::shared_ptr<detail::CallState<void>>>>();
        auto errors = std::make_shared<std::vector<std::exception_ptr>>(parts.size());
        bool relaxed = true;
        for (Held &part : parts) {
            actions->push_back(std::move(part.action));
            states->push_back(std::move(part.state));
            relaxed = relaxed && part.relaxed;
        }
        // Failures count per part, as each part's task reports its own.
        Action all = [actions, errors, failures = workerFailures](DbConnection &c) {
            const auto clear = qScopeGuard([&] { actions->clear(); }); // captured values die on the worker
            for (size_t i = 0; i < actions->size(); ++i) {
                try {
                    c.inSavepoint([&] { (*actions)[i](c); });
                } catch (...) {
                    if (!c.inTransaction()) {
                        // SQLite gave the whole transaction up: every part fails with it.
                        if (!isArgumentError(std::current_exception())) *failures += actions->size();
                        throw;
                    }
                    (*errors)[i] = std::current_exception();
                    if (!isArgumentError((*errors)[i])) ++*failures;
                }
            }
        };
        auto together = std::make_shared<detail::CallState<void>>();
        together->onComplete = [states, errors](std::exception_ptr error) {
            for (size_t i = 0; i < states->size(); ++i) {
                (*states)[i]->error = error ? error : (*errors)[i];
                (*states)[i]->complete();
            }
        };
        enqueue(std::move(all), together, relaxed);
    }

    // Sends the held actions in order up to the next one that must wait.
    static void release(std::shared_ptr<Tail> self) {
        self->gated = false;
        while (!self->held.empty()) {
            Held next = std::move(self->held.front());
            self->held.pop_front();
            if (next.first) {
                self->gated = true;
                openGate(self, std::move(*next.first), std::move(next.action), std::move(next.state), next.relaxed);
                return;
            }
            const RelaxedDurability relaxed(next.relaxed);
            self->submit(std::move(next.action), next.state);
        }
        self->wakeSubmitted();
    }

    // Whether every action queued so far has reached the worker: none held behind a gate
    // nor gathered by a live Joined.
    bool allSubmitted() const { return !gated && joined.empty(); }
    void wakeSubmitted() {
        if (!allSubmitted()) return;
        for (auto h : std::exchange(submitWaiters, {})) h.resume();
    }

    static QCoro::Task<void> openGate(std::shared_ptr<Tail> self, QCoro::Task<void> first, Action action,
                                      std::shared_ptr<detail::CallState<void>> state, bool relaxedWrite) {
        std::exception_ptr failure;
        try {
            co_await first;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            state->error = failure;
            state->complete();
        } else {
            const RelaxedDurability relaxed(relaxedWrite);
            self->submit(std::move(action), state);
        }
        release(self);
    }
};

struct DbWriteQueue::FlushAwaiter {
    std::shared_ptr<Tail> tail;
    quint64 target;
    bool await_ready() const noexcept { return tail->finished >= target; }
    void await_suspend(std::coroutine_handle<> h) { tail->waiters.push_back({target, h}); }
    void await_resume() const noexcept {}
};

struct DbWriteQueue::SubmitAwaiter {
    std::shared_ptr<Tail> tail;
    bool await_ready() const noexcept { return tail->allSubmitted(); }
    void await_suspend(std::coroutine_handle<> h) { tail->submitWaiters.push_back(h); }
    void await_resume() const noexcept {}
};

DbWriteQueue::DbWriteQueue(AppDatabase &database) : tail_(std::make_shared<Tail>()) { tail_->database = &database; }

QCoro::Task<void> DbWriteQueue::run(Action action) {
    auto state = tail_->newState(tail_);
    if (tail_->joining > 0) tail_->joined.push_back({std::move(action), state, std::nullopt, RelaxedDurability::active()});
    else tail_->enqueue(tail_->counted(std::move(action)), state, RelaxedDurability::active());
    return AppDatabase::awaitCall<void>(std::move(state));
}

DbWriteQueue::Joined::Joined(DbWriteQueue &queue) : tail_(queue.tail_) { ++tail_->joining; }

DbWriteQueue::Joined::~Joined() {
    if (--tail_->joining > 0) return;
    tail_->sendJoined();
    tail_->wakeSubmitted();
}

QCoro::Task<void> DbWriteQueue::runAfter(QCoro::Task<void> first, Action action) {
    // What a Joined gathered goes ahead of it, to keep the order.
    tail_->sendJoined();
    action = tail_->counted(std::move(action));
    auto state = tail_->newState(tail_);
    if (tail_->gated) {
        tail_->held.push_back({std::move(action), state, std::move(first), RelaxedDurability::active()});
    } else {
        tail_->gated = true;
        Tail::openGate(tail_, std::move(first), std::move(action), state, RelaxedDurability::active());
    }
    return AppDatabase::awaitCall<void>(std::move(state));
}

QCoro::Task<void> DbWriteQueue::flush() {
    auto tail = tail_;
    FlushAwaiter waitForTail{tail, tail->queued};
    co_await waitForTail;
    if (auto kept = tail->takeKept()) std::rethrow_exception(kept);
}

QCoro::Task<void> DbWriteQueue::runIfClean(Action action) {
    auto tail = tail_;
    const quint64 since = tail->failuresTaken;
    auto guarded = [failures = tail->workerFailures, since, action = std::move(action)](DbConnection &c) {
        if (failures->load() == since) action(c);
    };
    std::exception_ptr failure;
    try {
        auto write = run(std::move(guarded));
        co_await write;
    } catch (...) {
        failure = std::current_exception();
    }
    // The action's own failure was kept as well: it is reported once.
    if (auto kept = tail->takeKept(); kept && !failure) failure = kept;
    if (failure) std::rethrow_exception(failure);
}

quint64 DbWriteQueue::queuedCount() const { return tail_->queued; }

QCoro::Task<void> DbWriteQueue::submitted() {
    auto tail = tail_;
    SubmitAwaiter waitForSubmission{tail};
    co_await waitForSubmission;
}

} // namespace corvela
