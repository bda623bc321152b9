#pragma once

#include <chrono>

namespace corvela::test {

// How long a wait for something that must happen may take before the test calls it a
// hang. A loaded two-core machine is slow, not broken: waits end on their condition, and
// this only keeps a hang from lasting for ever.
inline constexpr std::chrono::seconds kHangDeadline{60};
// The same in whole milliseconds, for Qt's waits that take an int.
inline constexpr int kHangDeadlineMs = int(std::chrono::milliseconds(kHangDeadline).count());

} // namespace corvela::test
