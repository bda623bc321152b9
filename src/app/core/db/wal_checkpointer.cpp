#include <sqlite3.h>

#include "core/db/wal_checkpointer.h"

#include <QLoggingCategory>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace corvela {

namespace {
Q_LOGGING_CATEGORY(lcCheckpoint, "corvela.db.checkpoint")
std::atomic<int> copies{0};
} // namespace

struct WalCheckpointer::State {
    QString path;
    std::mutex mutex; // held while a checkpoint runs and while shutting
    sqlite3 *own = nullptr;
    bool shut = false;
    bool queued = false; // guarded by the thread's mutex

    ~State() {
        if (own) sqlite3_close(own);
    }
};

namespace {

// One thread for every database of the process: checkpoints are rare and short.
class CheckpointThread {
public:
    ~CheckpointThread() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void queue(const std::shared_ptr<WalCheckpointer::State> &state) {
        {
            const std::lock_guard lock(mutex_);
            if (state->queued || stopping_) return;
            state->queued = true;
            jobs_.push_back(state);
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            busy_ = true;
            // Still queued meanwhile: the commits of the wait ask for nothing more.
            if (wake_.wait_for(lock, WalCheckpointer::kGather, [this] { return stopping_; })) return;
            std::shared_ptr<WalCheckpointer::State> state = std::move(jobs_.front());
            jobs_.pop_front();
            // Unqueued first: a commit during the checkpoint queues the next one.
            state->queued = false;
            lock.unlock();
            checkpoint(*state);
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }

    static void checkpoint(WalCheckpointer::State &state) {
        const std::lock_guard lock(state.mutex);
        if (state.shut) return;
        if (!state.own) {
            // Never creates the file: it exists while the writing connection is open.
            const QByteArray path = state.path.toUtf8();
            // A first read finds the file in write-ahead mode: before it, a checkpoint does nothing.
            if (sqlite3_open_v2(path.constData(), &state.own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                sqlite3_exec(state.own, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
                qCWarning(lcCheckpoint) << "could not open" << state.path << sqlite3_errmsg(state.own);
                sqlite3_close(state.own);
                state.own = nullptr;
                return;
            }
        }
        // Passive: the writer goes on meanwhile, and what it adds is copied next time.
        ++copies;
        const int rc = sqlite3_wal_checkpoint_v2(state.own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            qCWarning(lcCheckpoint) << "checkpoint failed" << state.path << sqlite3_errmsg(state.own);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::shared_ptr<WalCheckpointer::State>> jobs_;
    std::thread thread_;
    bool busy_ = false;
    bool stopping_ = false;
};

CheckpointThread &checkpointThread() {
    static CheckpointThread thread;
    return thread;
}

} // namespace

WalCheckpointer::WalCheckpointer(QString path) : state_(std::make_shared<State>()) { state_->path = std::move(path); }

WalCheckpointer::~WalCheckpointer() { shut(); }

void WalCheckpointer::attach(sqlite3 *db) {
    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_wal_hook(
        db,
        [](void *self, sqlite3 *db, const char *name, int pages) {
            if (pages >= kPages) checkpointThread().queue(static_cast<WalCheckpointer *>(self)->state_);
            // The log starts afresh only at a write that begins after a full copy; one that
            // keeps beginning while a copy runs would grow it for ever. The writer copies it
            // itself then, as SQLite would.
            if (pages >= kMostPages) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            return SQLITE_OK;
        },
        this);
}

void WalCheckpointer::shut() {
    const std::lock_guard lock(state_->mutex);
    state_->shut = true;
    if (state_->own) sqlite3_close(state_->own);
    state_->own = nullptr;
}

void WalCheckpointer::waitIdleForTesting() { checkpointThread().waitIdle(); }

int WalCheckpointer::copiesForTesting() { return copies.load(); }

} // namespace corvela
