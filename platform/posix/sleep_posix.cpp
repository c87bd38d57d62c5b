#include "platform/posix/sleep_posix.h"

#include <algorithm>
#include <thread>

namespace platform::posix {

// A sleeping thread wakes a good 100 microseconds late on a virtual machine, which over the 21
// pauses of a drag would cost more than the whole command's own work; the last stretch of each
// pause is waited out awake instead. sleep_until resumes after a signal by itself.
void sleepUntil(MonotonicClock::time_point deadline) {
    constexpr auto wakeEarly = std::chrono::microseconds(300);
    const MonotonicClock::time_point wake = deadline - wakeEarly;
    if (MonotonicClock::now() < wake) std::this_thread::sleep_until(wake);
    while (MonotonicClock::now() < deadline) {
    }
}

void pauseAfterPosting(std::optional<MonotonicClock::time_point>& postStarted,
                       uint32_t microseconds) {
    constexpr MonotonicClock::duration mostAbsorbed = std::chrono::milliseconds(2);
    const MonotonicClock::duration pause = std::chrono::microseconds(microseconds);
    const MonotonicClock::time_point now = MonotonicClock::now();
    MonotonicClock::time_point start = now;
    if (postStarted) {
        start = std::max(*postStarted, now - std::min(pause, mostAbsorbed));
        postStarted.reset();
    }
    sleepUntil(start + pause);
}

}  // namespace platform::posix
