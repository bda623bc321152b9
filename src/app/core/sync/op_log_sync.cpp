#include "core/sync/op_log_sync.h"

namespace corvela {

void OpLogSync::start() {}

void OpLogSync::stop() {}

QCoro::Task<void> OpLogSync::withPaused(std::function<QCoro::Task<void>()> step) {
    // The step object lives in this frame until its task has finished.
    co_await step();
}

} // namespace corvela
