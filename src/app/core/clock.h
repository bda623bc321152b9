#pragma once

#include <QDateTime>

#include <functional>

namespace corvela {

// The one source of "now" for code that depends on it; tests set a fixed time.
class Clock {
public:
    static QDateTime now();
    // The same instant in UTC, with no look at the local zone (which costs a check of
    // the zone file each time): for times that are only stored or compared.
    static QDateTime nowUtc();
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
