#pragma once

// Seeded load on the database workers: while one lives, every job waits a seeded random
// time first, so that each seed gives the worker's and the GUI thread's work another
// interleaving.

#include "core/db/worker_delay.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace corvela::test {

class WorkerLoad {
public:
    WorkerLoad(std::uint32_t seed, std::chrono::microseconds longest) {
        auto draws = std::make_shared<Draws>(seed, longest);
        setWorkerJobDelayForTesting([draws] { return draws->next(); });
    }
    ~WorkerLoad() { setWorkerJobDelayForTesting({}); }
    WorkerLoad(const WorkerLoad &) = delete;
    WorkerLoad &operator=(const WorkerLoad &) = delete;

private:
    // Workers of two databases may draw at once.
    struct Draws {
        Draws(std::uint32_t seed, std::chrono::microseconds longest) : random(seed), pause(0, longest.count()) {}
        std::chrono::microseconds next() {
            std::lock_guard lock(mutex);
            return std::chrono::microseconds(pause(random));
        }
        std::mutex mutex;
        std::mt19937 random;
        std::uniform_int_distribution<std::int64_t> pause;
    };
};

} // namespace corvela::test
