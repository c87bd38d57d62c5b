// Launching a bundle and waiting, for a bounded time, until the system reports the launch done.
#pragma once

#include "platform/workspace.h"

namespace apps {

constexpr double launchWaitSeconds = 10.0;

// What was known of a launch when the wait ended.
enum class LaunchOutcome {
    started,     // the completion ran without an error
    failed,      // the completion ran with the system's error
    unfinished,  // the completion had not run: the launch may still come up
};

// Asks for the launch with activation, then waits until its completion has run or `seconds` have
// passed, whichever comes first.
LaunchOutcome launchAndWait(const platform::Url& url, double seconds);

}  // namespace apps
