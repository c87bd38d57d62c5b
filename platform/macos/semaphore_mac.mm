// The launch semaphore on macOS: a Dispatch semaphore, an Objective-C object under ARC.
//
// Availability, for the macOS 12 deployment target: dispatch_semaphore_create,
// dispatch_semaphore_signal, dispatch_semaphore_wait and dispatch_time need 10.6.
#include "platform/semaphore.h"

#include <dispatch/dispatch.h>

#include <algorithm>
#include <cstdint>

namespace platform {

// Dispatch stops the process when a semaphore goes away with its count below the one it was made
// with. Made with 0, as each launch makes it, the count never falls below that: a wait that
// gives up takes nothing, and a late signal only raises it.
struct Semaphore {
    dispatch_semaphore_t semaphore;
};

SemaphoreRef createSemaphore(long count) {
    return std::make_shared<Semaphore>(Semaphore{dispatch_semaphore_create(count)});
}

void signalSemaphore(Semaphore& semaphore) { dispatch_semaphore_signal(semaphore.semaphore); }

// A day at most, and nothing for NaN or a negative wait, so that the nanoseconds always fit.
void waitSemaphore(Semaphore& semaphore, double seconds) {
    const double bounded = seconds > 0 ? std::min(seconds, 24.0 * 60 * 60) : 0.0;
    dispatch_semaphore_wait(
        semaphore.semaphore,
        dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(bounded * NSEC_PER_SEC)));
}

}  // namespace platform
