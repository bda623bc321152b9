#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace corvela {

// An answer that one task awaits and a control gives later (a closed sheet, a popped
// route). The awaiting task resumes from the event loop, never inside the control's own
// event handler, and no nested loop runs. The first answer counts.
template <typename T> class PendingResult {
public:
    PendingResult() : state_(std::make_shared<State>()) {}

    void resolve(T value) const {
        if (state_->value) return;
        state_->value.emplace(std::move(value));
        if (!state_->waiter) return;
        const std::coroutine_handle<> waiter = std::exchange(state_->waiter, {});
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    bool resolved() const { return state_->value.has_value(); }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<typename PendingResult::State> state;
            bool await_ready() const noexcept { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
            T await_resume() { return std::move(*state->value); }
        };
        return Awaiter{state_};
    }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state_;
};

} // namespace corvela
