#include "platform/posix/sleep_posix.h"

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

}  // namespace platform::posix
