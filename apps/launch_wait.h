// Launching a bundle and waiting, for a bounded time, until the system reports the launch done.
#pragma once

#include "platform/workspace.h"

namespace apps {

constexpr double launchWaitSeconds = 10.0;

// Asks for the launch with activation, then waits until its completion has run or `seconds` have
// passed, whichever comes first. The outcome of the launch is not reported.
void launchAndWait(const platform::Url& url, double seconds);

}  // namespace apps
