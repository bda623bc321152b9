#pragma once

#include "core/db/db_write_queue.h"
#include "core/db/reload_replay.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace corvela {

// The one reload every repository does: wait until its held writes reached the worker
// (`queue`, or nullptr when `read` itself runs behind them on the queue), read the
// snapshot, swap it in and apply again what changed while it was read. `read` returns a
// QCoro::Task of the snapshot; `swap` takes it. Returns false when the repository went
// away (`alive` expired) meanwhile: then nothing of it is touched.
template <typename Read, typename Swap>
QCoro::Task<bool> reloadSnapshot(DbWriteQueue *queue, ReloadReplay &replay, std::weak_ptr<void> alive, Read read,
                                 Swap swap) {
    using Snapshot = typename std::invoke_result_t<Read &>::value_type;
    if (queue) {
        // A write held behind a PIN must reach the worker before the snapshot read.
        auto sent = queue->submitted();
        co_await sent;
        if (alive.expired()) co_return false;
    }
    const quint64 ticket = replay.begin();
    std::optional<Snapshot> snapshot;
    try {
        auto task = read();
        snapshot.emplace(co_await task);
    } catch (...) {
        if (!alive.expired()) replay.finish(ticket, false);
        throw;
    }
    if (alive.expired()) co_return false;
    swap(std::move(*snapshot));
    replay.finish(ticket);
    co_return true;
}

} // namespace corvela
