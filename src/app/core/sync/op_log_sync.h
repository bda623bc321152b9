#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvela {

class OpLogSyncNotifier;

// The sync engine. Until its drain lands it never runs, so pausing it is a plain call
// of the step; callers already go through withPaused so that nothing changes for them
// when it does.
class OpLogSync {
public:
    static void start();
    static void stop();
    // Stops the engine, runs the step, and restarts the engine when it was running,
    // also when the step throws.
    static QCoro::Task<void> withPaused(std::function<QCoro::Task<void>()> step);

    static bool isSyncing();
    static const std::optional<QString> &lastError();
    static int completedRevision();
    static OpLogSyncNotifier *notifier();
    static void requestDrain();
};

} // namespace corvela
