#include "apps/launch_wait.h"

#include <atomic>
#include <memory>

#include "platform/semaphore.h"
#include "platform/trace.h"

namespace apps {

LaunchOutcome launchAndWait(const platform::Url& url, double seconds) {
    // Each launch gets its own semaphore and outcome, held by the completion as well as here: a
    // completion that comes after the wait has given up signals a semaphore nobody waits on any
    // more, never the one of a later launch, and the last of the two holds frees them. The
    // completion runs on another thread, so it touches nothing else but the trace, which any
    // thread may write; the outcome is stored before the signal that ends the wait.
    const platform::SemaphoreRef finished = platform::createSemaphore(0);
    const auto outcome = std::make_shared<std::atomic<LaunchOutcome>>(LaunchOutcome::unfinished);
    auto done = [finished, outcome, path = url.path](platform::RunningApp,
                                                     std::optional<std::string> error) {
        if (error && platform::tracing()) {
            platform::trace("launch failed app=" + platform::traceWord(path) + ": " +
                            platform::traceWord(*error));
        }
        outcome->store(error ? LaunchOutcome::failed : LaunchOutcome::started);
        platform::signalSemaphore(*finished);
    };
    platform::openApplication(url, platform::OpenConfiguration{.activates = true}, std::move(done));
    platform::waitSemaphore(*finished, seconds);
    return outcome->load();
}

}  // namespace apps
