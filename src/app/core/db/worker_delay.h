#pragma once

#include <chrono>
#include <functional>

namespace corvela {

// Test seam: every job of every database worker first waits as long as `delay` answers
// (called on the worker, one job at a time per database); an empty function ends the
// waits. Lets tests try many orders of the worker's and the GUI thread's work.
void setWorkerJobDelayForTesting(std::function<std::chrono::microseconds()> delay);

} // namespace corvela
