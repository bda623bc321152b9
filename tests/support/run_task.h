#pragma once

// Runs a task to completion on the event loop and returns its value or rethrows its
// exception. QCoro's waitFor hangs when the task throws; this wraps it and adds a
// time-out, after which the test fails instead of hanging.

#include "deadlines.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace corvela::test {

class TaskTimeout : public std::runtime_error {
public:
    TaskTimeout() : std::runtime_error("task did not finish before the time-out") {}
};

namespace detail {

template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value.emplace(true);
        } else {
            out->value.emplace(co_await task);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    if (out->loop) out->loop->quit();
}

} // namespace detail

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = kHangDeadline) {
    auto out = std::make_shared<detail::Outcome<T>>();
    auto wrapper = detail::capture<T>(std::move(task), out);
    if (!out->done) {
        QEventLoop loop;
        out->loop = &loop;
        QTimer::singleShot(timeout, &loop, [&loop] { loop.exit(1); });
        loop.exec();
        out->loop = nullptr;
    }
    if (!out->done) throw TaskTimeout();
    if (out->error) std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

// Keeps the event loop running until pred() holds or the time-out passes. The loop may
// run on a little after pred() held (other events of the same pass), and pred() may have
// stopped holding by then, as when a screen starts another refresh: it then waits on.
template <typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds timeout = kHangDeadline) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        const qint64 left = timeout.count() - clock.elapsed();
        if (left <= 0) return false;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (pred()) loop.quit();
        });
        QTimer::singleShot(std::chrono::milliseconds(left), &loop, [&loop] { loop.quit(); });
        poll.start(1);
        loop.exec();
    }
    return true;
}

} // namespace corvela::test
