#include "core/async/fire_and_forget.h"
#include "core/async/forgotten_tasks.h"

#include <QLoggingCategory>

#include <exception>

namespace corvela {

Q_LOGGING_CATEGORY(lcAsync, "corvela.async")

namespace {
int &running() {
    static int count = 0;
    return count;
}

// Counts a task from its start to its end, however it ends.
struct Running {
    Running() { ++running(); }
    ~Running() { --running(); }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
};

QCoro::Task<void> guarded(QCoro::Task<void> task, QString what) {
    const Running counted;
    try {
        co_await task;
    } catch (const std::exception &e) {
        qCWarning(lcAsync).noquote() << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcAsync).noquote() << what << "failed with an unknown error";
    }
}
} // namespace

int forgottenTasksRunning() { return running(); }

QCoro::Task<TaskFailure> failureOf(QCoro::Task<void> task) {
    TaskFailure out;
    try {
        co_await task;
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

void fireAndForget(QCoro::Task<void> task, QString what) {
    // The frame outlives the dropped handle and frees itself when it finishes.
    auto running = guarded(std::move(task), std::move(what));
    Q_UNUSED(running);
}

} // namespace corvela
