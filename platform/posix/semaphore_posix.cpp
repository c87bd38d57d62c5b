#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/semaphore.h"

namespace platform {

struct Semaphore {
    std::mutex mutex;
    std::condition_variable raised;
    long count = 0;
};

namespace {

// Far beyond any wait the program asks for, and small enough that adding it to the clock cannot
// overflow.
constexpr double longestWait = 24 * 60 * 60;

}  // namespace

SemaphoreRef createSemaphore(long count) {
    auto semaphore = std::make_shared<Semaphore>();
    semaphore->count = count;
    return semaphore;
}

void signalSemaphore(Semaphore& semaphore) {
    // Notified under the lock: the waiter cannot return and let go of its hold between the
    // raise and the notify. (The signaller keeps its own hold, so the semaphore outlives both.)
    const std::lock_guard lock{semaphore.mutex};
    ++semaphore.count;
    semaphore.raised.notify_one();
}

void waitSemaphore(Semaphore& semaphore, double seconds) {
    // A steady clock, so that a change of the wall clock neither cuts the wait short nor stretches
    // it; NaN and negative waits take the count only if it is there now.
    const double bounded = seconds > 0 ? std::min(seconds, longestWait) : 0.0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(bounded));
    std::unique_lock lock{semaphore.mutex};
    if (semaphore.raised.wait_until(lock, deadline, [&] { return semaphore.count > 0; })) {
        --semaphore.count;
    }
}

}  // namespace platform
