#pragma once

#include <chrono>

namespace corvela {

// Every timer of the phone interface in one place, so that tests run them at a small
// scale instead of waiting for the real durations.
struct PhoneTimings {
    using ms = std::chrono::milliseconds;
    ms pageTransition{300};
    ms themeChange{200};
    ms syncTurn{1200};
    ms syncBackground{250};
    ms wheelSelection{200};
    ms searchDebounce{500};
    ms closePause{900};
    ms ticker{1000};
    ms attendanceRefresh{300};
    ms snackBar{4000};
    ms clockLabelFade{250};

    // Every duration times factor (at least 1 ms).
    PhoneTimings scaled(double factor) const;

    static const PhoneTimings &current();
    static void set(const PhoneTimings &timings);
    static void reset();
};

} // namespace corvela
