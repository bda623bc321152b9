#include "core/db/db_write_queue.h"

#include "core/db/app_database.h"
#include "core/errors.h"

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

struct DbWriteQueue::FlushAwaiter {
    std::shared_ptr<Tail> tail;
    quint64 target;
    bool await_ready() const noexcept { return tail->finished >= target; }
    void await_suspend(std::coroutine_handle<> h) { tail->waiters.push_back({target, h}); }
    void await_resume() const noexcept {}
};

void DbWriteQueue::Tail::onFinished(std::exception_ptr error) {
    if (error && !isArgumentError(error)) kept = error;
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

DbWriteQueue::DbWriteQueue(AppDatabase &database) : database_(&database), tail_(std::make_shared<Tail>()) {}

QCoro::Task<void> DbWriteQueue::run(Action action) {
    auto tail = tail_;
    ++tail->queued;
    auto onDone = [tail](std::exception_ptr error) { tail->onFinished(std::move(error)); };
    if (!database_) {
        auto state = std::make_shared<detail::CallState<void>>();
        state->onComplete = std::move(onDone);
        state->error = std::make_exception_ptr(StateError(QStringLiteral("The database is closed.")));
        state->complete();
        return AppDatabase::awaitCall<void>(std::move(state));
    }
    auto state = database_->submit(std::move(action), true, std::move(onDone));
    return AppDatabase::awaitCall<void>(std::move(state));
}

QCoro::Task<void> DbWriteQueue::flush() {
    auto tail = tail_;
    FlushAwaiter waitForTail{tail, tail->queued};
    co_await waitForTail;
    if (auto kept = std::exchange(tail->kept, nullptr)) std::rethrow_exception(kept);
}

} // namespace corvela
