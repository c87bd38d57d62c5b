#include "apps/launch_wait.h"

#include "platform/semaphore.h"
#include "platform/trace.h"

namespace apps {

void launchAndWait(const platform::Url& url, double seconds) {
    // Each launch gets its own semaphore, held by the completion as well as here: a completion
    // that comes after the wait has given up signals a semaphore nobody waits on any more, never
    // the one of a later launch, and the last of the two holds frees it. The completion runs on
    // another thread, so it touches nothing else but the trace, which any thread may write.
    const platform::SemaphoreRef finished = platform::createSemaphore(0);
    auto done = [finished, path = url.path](platform::RunningApp,
                                            std::optional<std::string> error) {
        if (error && platform::tracing()) {
            platform::trace("launch failed app=" + platform::traceWord(path) + ": " +
                            platform::traceWord(*error));
        }
        platform::signalSemaphore(*finished);
    };
    platform::openApplication(url, platform::OpenConfiguration{.activates = true}, std::move(done));
    platform::waitSemaphore(*finished, seconds);
}

}  // namespace apps
