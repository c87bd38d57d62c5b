// The launch semaphore on macOS: a Dispatch semaphore, an Objective-C object under ARC.
//
// Availability, for the macOS 12 deployment target: dispatch_semaphore_create,
// dispatch_semaphore_signal, dispatch_semaphore_wait and dispatch_time need 10.6.
#include "apps/semaphore.h"

#include <dispatch/dispatch.h>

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

void waitSemaphore(Semaphore& semaphore, double seconds) {
    dispatch_semaphore_wait(
        semaphore.semaphore,
        dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(seconds * NSEC_PER_SEC)));
}

}  // namespace platform
