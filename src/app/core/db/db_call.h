#pragma once

// The hand-off between the GUI thread and a database worker: a job's outcome is kept
// in a shared state that the worker fills and the GUI thread completes, resuming the
// coroutine that awaits it.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvela::detail {

struct CallStateBase {
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
    // Runs on the GUI thread when the call completes, before the waiter resumes.
    std::function<void(std::exception_ptr)> onComplete;

    void complete() {
        done = true;
        if (onComplete) onComplete(error);
        for (auto h : std::exchange(waiters, {})) h.resume();
    }
};

template <typename R> struct CallState : CallStateBase {
    std::optional<R> value;
};
template <> struct CallState<void> : CallStateBase {};

template <typename R> class CallAwaiter {
public:
    explicit CallAwaiter(std::shared_ptr<CallState<R>> state) : state_(std::move(state)) {}
    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> h) { state_->waiters.push_back(h); }
    R await_resume() {
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<R>) return std::move(*state_->value);
    }

private:
    std::shared_ptr<CallState<R>> state_;
};

} // namespace corvela::detail
