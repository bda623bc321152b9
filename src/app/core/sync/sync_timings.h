#pragma once

#include <chrono>

namespace corvela {

// Every wait of the sync engine; tests run the real timers with smaller values.
struct SyncTimings {
    // Folds a burst of local writes into one drain.
    std::chrono::milliseconds debounce{100};
    // The idle re-drain and the first back-off wait; each further transient failure
    // doubles the wait up to maxRetryDelay.
    std::chrono::milliseconds retryDelay{30'000};
    std::chrono::milliseconds maxRetryDelay{900'000};
    // How long a quit waits for the answer of a request that went out without a key,
    // before it cuts it off.
    std::chrono::milliseconds quitGrace{3'000};
};

} // namespace corvela
