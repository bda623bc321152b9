#pragma once

// Seeded load on a database worker, from the test's side: while one lives, the worker
// sleeps a seeded time between the jobs the code under test sends, so that each seed
// gives the worker's and the GUI thread's work another interleaving.

#include "core/db/app_database.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>

namespace corvela::test {

class WorkerLoad {
public:
    WorkerLoad(AppDatabase &db, std::uint32_t seed, std::chrono::microseconds longest)
        : db_(&db), random_(seed), pause_(0, longest.count()) {
        QObject::connect(&tick_, &QTimer::timeout, [this] { feed(); });
        tick_.start(1);
        feed();
    }
    ~WorkerLoad() { tick_.stop(); }
    WorkerLoad(const WorkerLoad &) = delete;
    WorkerLoad &operator=(const WorkerLoad &) = delete;

private:
    // One sleep queued at a time: the jobs sent meanwhile wait behind at most one.
    void feed() {
        if (*queued_ > 0 || !db_ || db_->isClosed()) return;
        const auto pause = static_cast<unsigned long>(pause_(random_));
        ++*queued_;
        db_->submit([pause](DbConnection &) { QThread::usleep(pause); }, false,
                    [queued = queued_](std::exception_ptr) { --*queued; });
    }

    QPointer<AppDatabase> db_;
    std::mt19937 random_;
    std::uniform_int_distribution<std::int64_t> pause_;
    std::shared_ptr<int> queued_ = std::make_shared<int>(0);
    QTimer tick_;
};

} // namespace corvela::test
