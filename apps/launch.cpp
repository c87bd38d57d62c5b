#include "apps/launch.h"

#include "apps/launch_wait.h"
#include "apps/lookup.h"
#include "apps/records.h"

namespace apps {

namespace {

// Neither "all windows" nor "ignoring other apps": the plain request to come forward.
constexpr uint64_t noActivationOptions = 0;

}  // namespace

std::optional<Opening> openApp(const std::string& name) {
    const LookupResult found = findApp(name);
    if (found.running) {
        // Answered at once, without waiting for the activation to take effect; a running
        // application is never launched again, even when its bundle URL is known.
        platform::activate(*found.running, noActivationOptions);
        return Opening{appInfo(found.running)};
    }
    if (!found.url) return std::nullopt;
    const LaunchOutcome outcome = launchAndWait(*found.url, launchWaitSeconds);
    return Opening{describe(found.url), outcome == LaunchOutcome::failed};
}

}  // namespace apps
