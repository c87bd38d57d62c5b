// A counting semaphore that two threads share: the one waiting for a launch and the launch's
// completion. Shared ownership lets either side let go first.
#pragma once

#include <memory>

namespace platform {

struct Semaphore;
using SemaphoreRef = std::shared_ptr<Semaphore>;

SemaphoreRef createSemaphore(long count);
// Callable from any thread.
void signalSemaphore(Semaphore& semaphore);
// Returns when the count can be taken or when the deadline passes, whichever comes first.
void waitSemaphore(Semaphore& semaphore, double seconds);

}  // namespace platform
