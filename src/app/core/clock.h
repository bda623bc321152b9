#pragma once

#include <QDateTime>

#include <functional>

namespace corvela {

// The one source of "now" for code that depends on it; tests set a fixed time.
class Clock {
public:
    static QDateTime now();
    // Replaces the clock until reset (pass nullptr to restore the system clock).
    static void setForTesting(std::function<QDateTime()> now);
};

// Sets a fixed "now" for the lifetime of the object (tests).
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(const QDateTime &at) { Clock::setForTesting([at] { return at; }); }
    ~ScopedFixedClock() { Clock::setForTesting(nullptr); }
    ScopedFixedClock(const ScopedFixedClock &) = delete;
    ScopedFixedClock &operator=(const ScopedFixedClock &) = delete;
};

} // namespace corvela
