// Fake semaphores never block: a wait takes the count when a signal came first and otherwise
// stands for a wait that ran to its deadline. The log says which.
#include "fake.h"
#include "platform/semaphore.h"

namespace platform {

struct Semaphore {
    int number;
    long count;
};

SemaphoreRef createSemaphore(long count) {
    fake.log.push_back("createSemaphore " + std::to_string(count));
    return std::make_shared<Semaphore>(Semaphore{++fake.workspace.semaphoresMade, count});
}

void signalSemaphore(Semaphore& semaphore) {
    fake.log.push_back("signalSemaphore " + std::to_string(semaphore.number));
    ++semaphore.count;
}

void waitSemaphore(Semaphore& semaphore, double seconds) {
    const bool signalled = semaphore.count > 0;
    if (signalled) --semaphore.count;
    fake.log.push_back("waitSemaphore " + std::to_string(semaphore.number) + " " + exact(seconds) +
                       (signalled ? " signalled" : " deadline passed"));
}

}  // namespace platform
