#include "features/auth/data/expiry_timer.h"

#include <algorithm>
#include <limits>

namespace corvela {

QtExpiryTimer::QtExpiryTimer() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (remaining_.count() > 0) {
            armNext();
            return;
        }
        // The callback may start or cancel the timer again.
        auto fire = std::move(fire_);
        fire_ = nullptr;
        if (fire) fire();
    });
}

void QtExpiryTimer::start(std::chrono::milliseconds left, std::function<void()> fire) {
    fire_ = std::move(fire);
    remaining_ = std::max(left, std::chrono::milliseconds(0));
    armNext();
}

// A QTimer takes at most about 24 days; a longer wait goes in steps.
void QtExpiryTimer::armNext() {
    const std::chrono::milliseconds step =
        std::min(remaining_, std::chrono::milliseconds(std::numeric_limits<int>::max()));
    remaining_ -= step;
    timer_.start(step);
}

void QtExpiryTimer::cancel() {
    timer_.stop();
    remaining_ = std::chrono::milliseconds(0);
    fire_ = nullptr;
}

bool QtExpiryTimer::isActive() const { return timer_.isActive(); }

} // namespace corvela
