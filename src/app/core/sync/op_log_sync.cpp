#include "core/sync/op_log_sync.h"

#include "core/sync/op_log_sync_notifier.h"

namespace corvela {

void OpLogSync::start() {}

void OpLogSync::stop() {}

QCoro::Task<void> OpLogSync::withPaused(std::function<QCoro::Task<void>()> step) {
    // The step object lives in this frame until its task has finished.
    co_await step();
}

bool OpLogSync::isSyncing() { return false; }

const std::optional<QString> &OpLogSync::lastError() {
    static const std::optional<QString> none;
    return none;
}

int OpLogSync::completedRevision() { return 0; }

OpLogSyncNotifier *OpLogSync::notifier() {
    static OpLogSyncNotifier notifier;
    return &notifier;
}

void OpLogSync::requestDrain() {}

} // namespace corvela
