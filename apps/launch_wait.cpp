#include "apps/launch_wait.h"

#include "platform/semaphore.h"

namespace apps {

void launchAndWait(const platform::Url& url, double seconds) {
    // Each launch gets its own semaphore, held by the completion as well as here: a completion
    // that comes after the wait has given up signals a semaphore nobody waits on any more, never
    // the one of a later launch, and the last of the two holds frees it. The completion runs on
    // another thread, so it touches nothing else.
    const platform::SemaphoreRef finished = platform::createSemaphore(0);
    platform::openApplication(url, platform::OpenConfiguration{.activates = true},
                              [finished](platform::RunningApp, std::optional<std::string>) {
                                  platform::signalSemaphore(*finished);
                              });
    platform::waitSemaphore(*finished, seconds);
}

}  // namespace apps
