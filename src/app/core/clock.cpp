/*
 * Reads the time from a replaceable function when one is set and from the system clock otherwise;
 * both readers consult the same override.
 */
#include "core/clock.h"

namespace corvela {

namespace {
std::function<QDateTime()> &override() {
    static std::function<QDateTime()> f;
    return f;
}
} // namespace

QDateTime Clock::now() { return override() ? override()() : QDateTime::currentDateTime(); }

QDateTime Clock::nowUtc() { return override() ? override()().toUTC() : QDateTime::currentDateTimeUtc(); }

void Clock::setForTesting(std::function<QDateTime()> now) { override() = std::move(now); }

} // namespace corvela
