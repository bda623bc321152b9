#pragma once

#include "core/network/api_client.h"
#include "core/network/auth_token_store.h"
#include "core/sync/sync_timings.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class OpLogSyncNotifier;

// The sync engine: sends the operation log to the shop's server, oldest first, one
// operation at a time, with idempotency keys, and folds the answers back. Static
// members only; one engine per process.
class OpLogSync {
public:
    // Starts (or restarts) the engine with the given token store, or a new one.
    static void start(std::optional<AuthTokenStore> tokens = std::nullopt);
    // A drain in progress finishes its current operation.
    static void stop();
    // A drain 100 ms from now, unless one runs or a back-off wait is pending.
    static void requestDrain();
    // Runs a drain now, or joins the running one; completes when a drain that read the
    // queue after this call has ended (or a drain ended without reading it).
    static QCoro::Task<void> drainAll();
    // Runs the action while no drain can run; the engine restarts after the last of
    // overlapping pauses when it was running before the first. The action's error
    // reaches the caller after the restart.
    static QCoro::Task<void> withPaused(std::function<QCoro::Task<void>()> action);
    template <typename T> static QCoro::Task<T> withPaused(std::function<QCoro::Task<T>()> action);

    // Sets a failed operation back to "pending" and drains again.
    static QCoro::Task<void> retryFailed(QString opId);
    // Deletes a failed operation and restores the server's copy of its record when
    // nothing else of that record is queued.
    static QCoro::Task<void> discardFailed(QString opId);

    static bool isSyncing();
    static const std::optional<QString> &lastError();
    static int completedRevision();
    static OpLogSyncNotifier *notifier();

    // Test seams.
    static void setTimings(SyncTimings timings);
    static const SyncTimings &timings();
    // Each replay builds its client with this; an empty factory restores the default.
    static void setClientFactory(std::function<ApiClient()> factory);
    static bool isRunning();
    static bool isBackingOff();
    // The interval of the engine's timer while it is armed.
    static std::optional<std::chrono::milliseconds> armedDelay();
    // Stops the engine and forgets every value, as a new process would start.
    static void resetForTesting();

    // Inside the engine: the replay's own errors go through here.
    static void recordError(const QString &text);
    // The user dismissed the error; the next failure sets it again.
    static void clearLastError();

private:
    static QCoro::Task<void> drain();
};

template <typename T> QCoro::Task<T> OpLogSync::withPaused(std::function<QCoro::Task<T>()> action) {
    auto result = std::make_shared<std::optional<T>>();
    std::function<QCoro::Task<void>()> step = [action = std::move(action), result]() -> QCoro::Task<void> {
        return [](std::function<QCoro::Task<T>()> run, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
            out->emplace(co_await run());
        }(action, result);
    };
    auto paused = withPaused(std::move(step));
    co_await paused;
    co_return std::move(**result);
}

} // namespace corvela
