/*
 * Keeps the durations in one shared object that is replaced as a whole. A reference from current()
 * therefore sees later changes.
 */
#include "phone_widgets/phone_timings.h"

#include <algorithm>
#include <cmath>

namespace corvela {

namespace {
PhoneTimings &store() {
    static PhoneTimings timings;
    return timings;
}
} // namespace

// Rounds to the nearest millisecond with a floor of 1: at factor 0.001, 1200 ms becomes 1, and so
// does 300 ms instead of 0.
PhoneTimings PhoneTimings::scaled(double factor) const {
    const auto scale = [factor](ms value) { return ms(std::max<long long>(1, std::llround(value.count() * factor))); };
    PhoneTimings t;
    // A duration left out of this list would keep its default, unscaled.
    for (auto [out, in] : {std::pair{&t.pageTransition, pageTransition}, {&t.themeChange, themeChange},
                           {&t.syncTurn, syncTurn}, {&t.syncBackground, syncBackground},
                           {&t.wheelSelection, wheelSelection}, {&t.searchDebounce, searchDebounce},
                           {&t.closePause, closePause}, {&t.ticker, ticker},
                           {&t.attendanceRefresh, attendanceRefresh}, {&t.snackBar, snackBar},
                           {&t.clockLabelFade, clockLabelFade}})
        *out = scale(in);
    return t;
}

const PhoneTimings &PhoneTimings::current() { return store(); }
void PhoneTimings::set(const PhoneTimings &timings) { store() = timings; }
void PhoneTimings::reset() { store() = PhoneTimings{}; }

} // namespace corvela
