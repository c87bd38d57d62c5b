#include "platform/posix/sleep_posix.h"

#include <cerrno>

namespace platform {

namespace {

// A sleeping thread wakes a good 100 microseconds late on a virtual machine, which over the 21
// pauses of a drag would cost more than the whole command's own work; the last stretch of each
// pause is waited out awake instead.
constexpr long wakeEarlyNanoseconds = 300000;
constexpr long nanosecondsPerSecond = 1000000000;

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

timespec monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

timespec later(timespec at, long nanoseconds) {
    at.tv_sec += static_cast<time_t>(nanoseconds / nanosecondsPerSecond);
    at.tv_nsec += nanoseconds % nanosecondsPerSecond;
    if (at.tv_nsec >= nanosecondsPerSecond) {
        at.tv_nsec -= nanosecondsPerSecond;
        ++at.tv_sec;
    } else if (at.tv_nsec < 0) {
        at.tv_nsec += nanosecondsPerSecond;
        --at.tv_sec;
    }
    return at;
}

void sleepUntil(const timespec& deadline) {
    const timespec wake = later(deadline, -wakeEarlyNanoseconds);
    if (before(monotonicNow(), wake)) {
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
    }
    while (before(monotonicNow(), deadline)) {
    }
}

}  // namespace platform
